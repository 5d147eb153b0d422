// The command line: its arguments split as a program's main gets them, the
// usage text as the only answer to "/?", every other argument ignored and
// named in the report.
#include "report/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_text.h"
#include "support.h"

namespace {

TEST(CommandLine, ArgumentsAreSplitAsTheRuntimeSplitsThem) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"UninstallAgent.exe", {}},
      {u"\"C:\\Program Files\\UninstallAgent.exe\"", {}},
      {u"\"C:\\Program Files\\UninstallAgent.exe\"   ", {}},
      {u"\"C:\\Program Files\\UninstallAgent.exe\" /?", {u"/?"}},
      {u"C:\\UninstallAgent.exe -? /quiet", {u"-?", u"/quiet"}},
      {u"a.exe \"two words\" x\ty", {u"two words", u"x", u"y"}},
      {u"a.exe \"\" next", {u"", u"next"}},
      {u"a.exe a\\\\\"b c\"", {u"a\\b c"}},
      {u"a.exe a\\\\\\\"b", {u"a\\\"b"}},
      {u"a.exe a\\b\\", {u"a\\b\\"}},
      {u"\"C:\\odd path\\a.exe\"/x", {u"/x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report::ArgumentsOf(c.line), c.arguments)
        << std::string(c.line.begin(), c.line.end());
  }
}

// Asked for its usage, the program shows it and does nothing else: no
// report, no service, no file, no key; it exits with 0, not the 1 of a run.
TEST(CommandLine, TheUsageTextIsAllAUsageRequestGets) {
  for (const char16_t* asked : {u"/?", u"-?", u"/help", u"/HELP", u"-Help"}) {
    SCOPED_TRACE(
        std::string(asked, asked + std::char_traits<char16_t>::length(asked)));
    auto machine = test::AgentMachine();
    machine->systemInfo().setCommandLine(
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + std::u16string(asked));
    const std::vector<std::string> registry = machine->registry().snapshot();
    const std::vector<std::string> files = machine->files().snapshot();
    EXPECT_EQ(test::RunProgram(*machine), 0);
    ASSERT_EQ(machine->desktop().messageBoxes().size(), 1u);
    const fake::MessageBoxRecord& box = machine->desktop().messageBoxes()[0];
    EXPECT_EQ(box.text.rfind("UninstallAgent.exe removes the Client Agent", 0),
              0u)
        << box.text;
    EXPECT_NE(box.text.find("Usage: UninstallAgent.exe\n"), std::string::npos);
    EXPECT_EQ(box.caption, "UninstallAgent");
    EXPECT_EQ(box.type, 0x40u);
    EXPECT_EQ(machine->log().count("CreateFileW"), 0u);
    EXPECT_EQ(machine->log().count("OpenSCManagerA"), 0u);
    EXPECT_EQ(machine->log().count("FindWindowA"), 0u);
    EXPECT_TRUE(machine->services().exists(test::kAgentService));
    EXPECT_EQ(machine->registry().snapshot(), registry);
    EXPECT_EQ(machine->files().snapshot(), files);
  }
}

// Any other argument changes nothing: the whole run, its report naming the
// command line and that its arguments are ignored.
TEST(CommandLine, OtherArgumentsAreIgnoredAndReported) {
  for (const char16_t* given : {u"/quiet", u"/?x", u"help", u"\"/?\"x"}) {
    auto machine = test::AgentMachine();
    const std::u16string line =
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + std::u16string(given);
    machine->systemInfo().setCommandLine(line);
    const std::vector<std::string> lines = test::RunLines(*machine);
    EXPECT_TRUE(machine->desktop().messageBoxes().empty());
    EXPECT_EQ(lines.back(), "Result: complete");
    const std::vector<std::string> header = test::ReportLines(*machine);
    EXPECT_TRUE(test::Has(header, "Command line: " + report::Utf8(line) +
                                      " (its arguments are ignored)"))
        << test::Joined(header);
  }
}

}  // namespace
