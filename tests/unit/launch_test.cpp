#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "launch/build_uninstall_command.h"
#include "launch/launch_uninstaller.h"
#include "support.h"

namespace {

std::optional<launch::UninstallCommand> Build(fake::Machine& machine,
                                              const std::string& windows,
                                              const std::string& install) {
  return launch::BuildUninstallCommand(machine.desktop(), windows.c_str(),
                                       install.c_str())
      .command;
}

TEST(UninstallCommand, ExactTextForEachShapeOfPath) {
  struct Case {
    std::string windows;
    std::string install;
    std::string expected;
  };
  const std::string longWindows = "C:\\" + std::string(124, 'w');  // 127
  const std::string longInstall = "D:\\" + std::string(251, 'i');  // 254
  const Case cases[] = {
      {"C:\\WINNT", "C:\\Agent",
       "C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"},
      {"C:\\windows", "C:\\Program Files\\Agent",
       "C:\\windows\\uninst.exe -a -fC:\\Program Files\\Agent\\DeIsL1.isu"},
      {longWindows, longInstall,
       longWindows + "\\uninst.exe -a -f" + longInstall + "\\DeIsL1.isu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.substr(0, 40));
    test::ProductMachine machine;
    const std::optional<launch::UninstallCommand> command =
        Build(machine, c.windows, c.install);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->commandLine, c.expected);
    EXPECT_EQ(command->applicationName, c.windows + "\\uninst.exe");
  }
  EXPECT_EQ(std::string(longWindows + "\\uninst.exe -a -f" + longInstall +
                        "\\DeIsL1.isu")
                .size(),
            409u);
}

TEST(UninstallCommand, NothingIsBuiltWithoutAWindowsDirectory) {
  test::ProductMachine machine;
  EXPECT_FALSE(Build(machine, "", "C:\\Agent").has_value());
}

TEST(Launch, DetachedWithTheUninstallersPathAndTheStartupRecordSize) {
  auto machine_ = test::CleanMachine();
  test::ProductMachine& machine = *machine_;
  const std::optional<launch::UninstallCommand> command =
      Build(machine, "C:\\WINNT", "C:\\Agent");
  ASSERT_TRUE(command.has_value());
  report::Report report = test::StartStepReport(machine);
  launch::LaunchUninstaller(machine.processes(), report, *command);
  EXPECT_EQ(test::StepLines(machine),
            (std::vector<std::string>{
                "Outside uninstaller: started; command line: "
                "C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"}));
  report.close();

  ASSERT_EQ(machine.processes().launches().size(), 1u);
  const fake::ProcessLaunch& launch = machine.processes().launches()[0];
  EXPECT_EQ(launch.applicationName, std::string("C:\\WINNT\\uninst.exe"));
  EXPECT_EQ(launch.commandLine,
            "C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu");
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

// A failed start shows no message; the report names its error.
TEST(Launch, AFailedStartIsNotReported) {
  auto machine_ = test::CleanMachine();
  test::ProductMachine& machine = *machine_;
  machine.faults().fail("CreateProcessA", platform::kErrorFileNotFound);
  const std::optional<launch::UninstallCommand> command =
      Build(machine, "C:\\WINNT", "C:\\Agent");
  ASSERT_TRUE(command.has_value());
  report::Report report = test::StartStepReport(machine);
  launch::LaunchUninstaller(machine.processes(), report, *command);
  EXPECT_EQ(test::StepLines(machine),
            (std::vector<std::string>{
                "Outside uninstaller: did not start (error 2: The system "
                "cannot find the file specified.); command line: "
                "C:\\WINNT\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"}));
  report.close();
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
  EXPECT_FALSE(Build(machine, "C:\\WINNT", "C:\\Agent").has_value());
}

}  // namespace
