#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "fake/wide_text.h"
#include "launch/build_uninstall_command.h"
#include "launch/launch_uninstaller.h"
#include "support.h"

namespace {

std::optional<launch::UninstallCommand> Build(fake::Machine& machine,
                                              const std::u16string& windows,
                                              const std::u16string& install) {
  launch::CommandBuild build =
      launch::BuildUninstallCommand(machine.desktop(), windows, install);
  if (launch::UninstallCommand* command =
          std::get_if<launch::UninstallCommand>(&build)) {
    return std::move(*command);
  }
  return std::nullopt;
}

// Builds the command and launches it with a report of its own, which is
// closed again: the launch's report lines.
std::vector<std::string> LaunchLines(test::ProductMachine& machine,
                                     const std::u16string& windows,
                                     const std::u16string& install) {
  const std::optional<launch::UninstallCommand> command =
      Build(machine, windows, install);
  EXPECT_TRUE(command.has_value());
  if (!command) {
    return {};
  }
  report::Report report = test::StartStepReport(machine);
  (void)launch::LaunchUninstaller(machine.processes(), report, *command);
  report.Close();
  return test::StepLines(machine);
}

// The texts go in as they are, UTF-16, nothing converted, quoted or
// expanded (a "%s" in a path stays as it is); the longest the buffers
// hold makes 409 units, which fits the 512 of the command line.
TEST(UninstallCommand, ExactTextForEachShapeOfPath) {
  struct Case {
    std::u16string windows;
    std::u16string install;
    std::u16string expected;
  };
  const std::u16string longWindows = u"C:\\" + std::u16string(124, u'w');
  const std::u16string longInstall = u"D:\\" + std::u16string(251, u'i');
  const Case cases[] = {
      {u"C:\\WINNT", u"C:\\Agent",
       u"C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"},
      {u"C:\\windows", u"C:\\Program Files\\Agent",
       u"C:\\windows\\uninst.exe -a -fC:\\Program Files\\Agent\\DeIsL1.isu"},
      {u"C:\\windows", u"C:\\\u0410\u0433\u0435\u043D\u0442 \u0100gent %s",
       u"C:\\windows\\uninst.exe -a -fC:\\\u0410\u0433\u0435\u043D\u0442 "
       u"\u0100gent %s\\DeIsL1.isu"},
      {longWindows, longInstall,
       longWindows + u"\\uninst.exe -a -f" + longInstall + u"\\DeIsL1.isu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::narrow(c.expected.substr(0, 40)));
    test::ProductMachine machine;
    const std::optional<launch::UninstallCommand> command =
        Build(machine, c.windows, c.install);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->commandLine, c.expected);
    EXPECT_EQ(command->applicationName, c.windows + u"\\uninst.exe");
    EXPECT_EQ(machine.log().count("LoadStringW"), 1u);
  }
  EXPECT_EQ(cases[3].expected.size(), 409u);
}

// The command line holds 511 units and its terminator; a line one longer,
// or an uninstaller's path past the system's limit, is not built.
TEST(UninstallCommand, TheLineFitsItsBufferOf512Units) {
  const std::u16string windows = u"C:\\windows";  // 10 units
  // 10 + 11 ("\\uninst.exe") + 3 (" -a") + 3 (" -f") + 11 ("\\DeIsL1.isu")
  const std::size_t fixed = 38;
  test::ProductMachine machine;
  const std::u16string fits(511 - fixed, u'\u0436');
  const std::optional<launch::UninstallCommand> longest =
      Build(machine, windows, fits);
  ASSERT_TRUE(longest.has_value());
  EXPECT_EQ(longest->commandLine.size(), 511u);
  EXPECT_FALSE(Build(machine, windows, fits + u'x').has_value());
  EXPECT_FALSE(Build(machine, u"C:\\" + std::u16string(250, u'w'), u"C:\\Agent")
                   .has_value());
}

TEST(UninstallCommand, NothingIsBuiltWithoutAWindowsDirectory) {
  test::ProductMachine machine;
  EXPECT_FALSE(Build(machine, u"", u"C:\\Agent").has_value());
}

TEST(Launch, DetachedWithTheUninstallersPathAndTheStartupRecordSize) {
  auto owned = test::CleanMachine();
  test::ProductMachine& machine = *owned;
  EXPECT_EQ(LaunchLines(machine, u"C:\\WINNT", u"C:\\Agent"),
            (std::vector<std::string>{
                "Outside uninstaller: started; command line: "
                "C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"}));

  ASSERT_EQ(machine.processes().launches().size(), 1u);
  const fake::ProcessLaunch& launch = machine.processes().launches()[0];
  EXPECT_EQ(launch.applicationName, std::u16string(u"C:\\WINNT\\uninst.exe"));
  EXPECT_EQ(launch.commandLine,
            u"C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu");
  EXPECT_EQ(launch.creationFlags, platform::kDetachedProcess);
  EXPECT_EQ(launch.startupInfoSize, 68u);
  // Released thread first, then process; nothing waited for.
  std::vector<std::string> closes;
  for (const fake::Call& call : machine.log().calls("CloseHandle")) {
    if (call.args.at(0) != "file") {  // the report's
      closes.push_back(call.args.at(0));
    }
  }
  EXPECT_EQ(closes, (std::vector<std::string>{"thread", "process"}));
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.log().count("Sleep"), 0u);
}

// The command line goes to process creation wide, as built, and the report
// shows it as UTF-8: no code page between the install path and the
// uninstaller.
TEST(Launch, TheCommandLineGoesWideAndTheReportShowsItAsUtf8) {
  auto owned = test::CleanMachine();
  test::ProductMachine& machine = *owned;
  EXPECT_EQ(
      LaunchLines(machine, u"C:\\WINNT", u"C:\\\u0410\u0433\u0435\u043D\u0442"),
      (std::vector<std::string>{
          "Outside uninstaller: started; command line: "
          "C:\\WINNT\\uninst.exe -a "
          "-fC:\\\u0410\u0433\u0435\u043D\u0442\\DeIsL1.isu"}));
  ASSERT_EQ(machine.processes().launches().size(), 1u);
  EXPECT_EQ(machine.processes().launches()[0].commandLine,
            u"C:\\WINNT\\uninst.exe -a "
            u"-fC:\\\u0410\u0433\u0435\u043D\u0442\\DeIsL1.isu");
  EXPECT_EQ(machine.log().count("CreateProcessW"), 1u);
  EXPECT_EQ(machine.log().count("WideCharToMultiByte"), 0u);
}

// A failed start shows no message; the report names its error.
TEST(Launch, AFailedStartIsNotReported) {
  auto owned = test::CleanMachine();
  test::ProductMachine& machine = *owned;
  machine.faults().fail("CreateProcessW", platform::kErrorFileNotFound);
  EXPECT_EQ(LaunchLines(machine, u"C:\\WINNT", u"C:\\Agent"),
            (std::vector<std::string>{
                "Outside uninstaller: did not start (error 2: The system "
                "cannot find the file specified.); command line: "
                "C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"}));
  for (const fake::Call& call : machine.log().calls("CloseHandle")) {
    EXPECT_EQ(call.args.at(0), "file");  // the report's only
  }
  EXPECT_TRUE(machine.desktop().messageBoxes().empty());
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

}  // namespace

namespace {

// Without the uninstaller's name (its string missing) nothing is built, so
// the Windows directory itself is never run.
TEST(UninstallCommand, NothingIsBuiltWithoutTheUninstallersName) {
  fake::Machine machine;  // no string table
  EXPECT_FALSE(Build(machine, u"C:\\WINNT", u"C:\\Agent").has_value());
}

}  // namespace
