// The command line: its arguments split as a program's main gets them,
// read once into the switches the run uses, the usage text as the only
// answer to "/?" where someone can answer it, every other argument ignored
// and listed in the report.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_options.h"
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
    EXPECT_EQ(app::ArgumentsOf(c.line), c.arguments)
        << std::string(c.line.begin(), c.line.end());
  }
}

// The switches, read once into one value: "/" or "-", any case, a value
// after "=" or as the next argument; everything else ignored, as given.
TEST(CommandLine, TheSwitchesAreReadIntoOneValue) {
  struct Case {
    std::u16string arguments;
    bool usage;
    bool standard;
    std::optional<std::u16string> log;
    std::vector<std::u16string> ignored;
  };
  const Case cases[] = {
      {u"", false, false, {}, {}},
      {u"/?", true, false, {}, {}},
      {u"-HELP", true, false, {}, {}},
      {u"/StandardExitCodes", false, true, {}, {}},
      {u"-standardexitcodes /S", false, true, {}, {u"/S"}},
      {u"/LOG=C:\\logs\\u.log", false, false, u"C:\\logs\\u.log", {}},
      {u"/log \"C:\\my logs\\u.log\" /qn",
       false,
       false,
       u"C:\\my logs\\u.log",
       {u"/qn"}},
      {u"-Log=\"C:\\my logs\\u.log\"", false, false, u"C:\\my logs\\u.log", {}},
      // A switch that takes a value and has none is ignored; the next
      // argument is no value when it is itself a switch.
      {u"/LOG", false, false, {}, {u"/LOG"}},
      {u"/LOG=", false, false, {}, {u"/LOG="}},
      {u"/LOG /StandardExitCodes", false, true, {}, {u"/LOG"}},
      // The first of a switch counts; a flag given a value is ignored.
      {u"/LOG C:\\a.log /LOG C:\\b.log",
       false,
       false,
       u"C:\\a.log",
       {u"/LOG", u"C:\\b.log"}},
      {u"/StandardExitCodes=1", false, false, {}, {u"/StandardExitCodes=1"}},
      {u"/S /quiet /qn /VERYSILENT /SUPPRESSMSGBOXES /norestart",
       false,
       false,
       {},
       {u"/S", u"/quiet", u"/qn", u"/VERYSILENT", u"/SUPPRESSMSGBOXES",
        u"/norestart"}},
      {u"/l*v C:\\logs\\u.log",
       false,
       false,
       {},
       {u"/l*v", u"C:\\logs\\u.log"}},
      {u"/?x help \"/?\"x //LOG=C:\\x",
       false,
       false,
       {},
       {u"/?x", u"help", u"/?x", u"//LOG=C:\\x"}},
  };
  for (const Case& c : cases) {
    const std::u16string line =
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + c.arguments;
    SCOPED_TRACE(report::Utf8(line));
    const app::RunOptions options = app::ParseCommandLine(line);
    EXPECT_EQ(options.usage, c.usage);
    EXPECT_EQ(options.standardExitCodes, c.standard);
    EXPECT_EQ(options.logPath, c.log);
    EXPECT_EQ(options.ignored, c.ignored);
  }
}

// "/DeleteAtRestart" is a flag; "/Wait" takes whole minutes only after
// "=", from 1 to a day, 30 without; a value that does not fit leaves the
// switch ignored, and the next of it can still count.
TEST(CommandLine, DeleteAtRestartAndWait) {
  struct Case {
    std::u16string arguments;
    bool deleteAtRestart;
    std::optional<std::uint32_t> wait;
    std::vector<std::u16string> ignored;
  };
  const Case cases[] = {
      {u"", false, {}, {}},
      {u"/DeleteAtRestart", true, {}, {}},
      {u"-deleteatrestart /S", true, {}, {u"/S"}},
      {u"/DeleteAtRestart=yes", false, {}, {u"/DeleteAtRestart=yes"}},
      {u"/Wait", false, 30u, {}},
      {u"-WAIT=5", false, 5u, {}},
      {u"/wait=1440 /DELETEATRESTART", true, 1440u, {}},
      {u"/Wait=1", false, 1u, {}},
      // The next argument is never its value.
      {u"/Wait 5", false, 30u, {u"5"}},
      {u"/Wait=", false, {}, {u"/Wait="}},
      {u"/Wait=0", false, {}, {u"/Wait=0"}},
      {u"/Wait=1441", false, {}, {u"/Wait=1441"}},
      {u"/Wait=99999", false, {}, {u"/Wait=99999"}},
      {u"/Wait=-5", false, {}, {u"/Wait=-5"}},
      {u"/Wait=5m /Wait=7", false, 7u, {u"/Wait=5m"}},
      {u"/Wait=7 /Wait", false, 7u, {u"/Wait"}},
  };
  for (const Case& c : cases) {
    const std::u16string line =
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + c.arguments;
    SCOPED_TRACE(report::Utf8(line));
    const app::RunOptions options = app::ParseCommandLine(line);
    EXPECT_EQ(options.deleteAtRestart, c.deleteAtRestart);
    EXPECT_EQ(options.waitMinutes, c.wait);
    EXPECT_EQ(options.ignored, c.ignored);
  }
}

// Asked for its usage where someone can answer, the program shows it and
// does nothing else: no report, no service, no file, no key; it exits with
// 0, not the 1 of a run. Where no one can answer (session 0, a window
// station no one sees, or either unknown) it shows nothing, and ends with
// 0 all the same, instead of waiting for good on a box.
TEST(CommandLine, TheUsageTextIsAllAUsageRequestGets) {
  struct Case {
    const char* what;
    std::function<void(fake::Machine&)> arrange;
    bool shown;
  };
  const Case cases[] = {
      {"a desktop session", [](fake::Machine&) {}, true},
      {"session 0", [](fake::Machine& m) { m.systemInfo().setSessionId(0); },
       false},
      {"a window station no one sees",
       [](fake::Machine& m) { m.desktop().setWindowStationFlags(0); }, false},
      {"the session unknown",
       [](fake::Machine& m) { m.faults().fail("ProcessIdToSessionId", 5); },
       false},
  };
  for (const Case& c : cases) {
    for (const char16_t* asked : {u"/?", u"-?", u"/help", u"/HELP", u"-Help"}) {
      SCOPED_TRACE(std::string(c.what) + ": " + report::Utf8(asked));
      auto machine = test::AgentMachine();
      c.arrange(*machine);
      machine->systemInfo().setCommandLine(
          u"\"C:\\Deploy\\UninstallAgent.exe\" /StandardExitCodes " +
          std::u16string(asked));
      const std::vector<std::string> registry = machine->registry().snapshot();
      const std::vector<std::string> files = machine->files().snapshot();
      // ERROR_INVALID_COMMAND_LINE: the engines' code for a run that did
      // nothing it was asked to.
      EXPECT_EQ(test::RunProgram(*machine), 1639);
      ASSERT_EQ(machine->desktop().messageBoxes().size(), c.shown ? 1u : 0u);
      if (c.shown) {
        const fake::MessageBoxRecord& box =
            machine->desktop().messageBoxes()[0];
        EXPECT_EQ(
            box.text.rfind("UninstallAgent.exe removes the Client Agent", 0),
            0u)
            << box.text;
        EXPECT_NE(box.text.find("/StandardExitCodes"), std::string::npos);
        EXPECT_EQ(box.caption, "UninstallAgent");
        EXPECT_EQ(box.type, 0x40u);
      }
      EXPECT_EQ(machine->log().count("CreateFileW"), 0u);
      EXPECT_EQ(machine->log().count("OpenSCManagerA"), 0u);
      EXPECT_EQ(machine->log().count("FindWindowA"), 0u);
      EXPECT_EQ(machine->log().count("ReportEventW"), 0u);
      EXPECT_TRUE(machine->services().exists(test::kAgentService));
      EXPECT_EQ(machine->registry().snapshot(), registry);
      EXPECT_EQ(machine->files().snapshot(), files);
    }
  }
}

// Any other argument changes nothing: the whole run, its report naming the
// command line and listing what it ignored.
TEST(CommandLine, OtherArgumentsAreIgnoredAndListed) {
  struct Case {
    std::u16string given;
    std::string listed;
  };
  const Case cases[] = {
      {u"/quiet", " (ignored: \"/quiet\")"},
      {u"/S /qn", " (ignored: \"/S\", \"/qn\")"},
      {u"\"/?\"x help", " (ignored: \"/?x\", \"help\")"},
      {u"/StandardExitCodes=no", " (ignored: \"/StandardExitCodes=no\")"},
  };
  for (const Case& c : cases) {
    auto machine = test::AgentMachine();
    const std::u16string line =
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + c.given;
    machine->systemInfo().setCommandLine(line);
    const std::vector<std::string> lines = test::RunLines(*machine);
    EXPECT_TRUE(machine->desktop().messageBoxes().empty());
    EXPECT_EQ(lines.back(), "Result: complete");
    const std::vector<std::string> header = test::ReportLines(*machine);
    EXPECT_EQ(header.at(9), "Command line: " + report::Utf8(line) + c.listed)
        << test::Joined(header);
  }
  // Switches it uses are not listed.
  auto machine = test::AgentMachine();
  const std::u16string line =
      u"\"C:\\Deploy\\UninstallAgent.exe\" -standardexitcodes";
  machine->systemInfo().setCommandLine(line);
  EXPECT_EQ(test::RunProgram(*machine), 0);
  EXPECT_EQ(test::ReportLines(*machine).at(9),
            "Command line: " + report::Utf8(line));
}

}  // namespace
