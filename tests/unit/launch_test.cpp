#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/uninstall_state.h"
#include "launch/build_uninstall_command.h"
#include "launch/launch_uninstaller.h"
#include "support.h"

namespace {

app::UninstallState StateFor(const std::string& windows,
                             const std::string& install) {
  app::UninstallState state;
  std::strncpy(state.windowsDirectory, windows.c_str(),
               sizeof state.windowsDirectory - 1);
  std::strncpy(state.installPath, install.c_str(),
               sizeof state.installPath - 1);
  return state;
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
    app::UninstallState state = StateFor(c.windows, c.install);
    launch::BuildUninstallCommand(machine.desktop(), state);
    EXPECT_TRUE(state.commandLineBuilt);
    EXPECT_EQ(std::string(state.commandLine), c.expected);
    EXPECT_EQ(std::string(state.applicationName), c.windows + "\\uninst.exe");
  }
  EXPECT_EQ(std::string(longWindows + "\\uninst.exe -a -f" + longInstall +
                        "\\DeIsL1.isu")
                .size(),
            409u);
}

TEST(UninstallCommand, NothingIsBuiltWithoutAWindowsDirectory) {
  test::ProductMachine machine;
  app::UninstallState state = StateFor("", "C:\\Agent");
  launch::BuildUninstallCommand(machine.desktop(), state);
  EXPECT_FALSE(state.commandLineBuilt);
  EXPECT_STREQ(state.commandLine, "Path");
}

TEST(Launch, DetachedWithTheUninstallersPathAndTheStartupRecordSize) {
  test::ProductMachine machine;
  app::UninstallState state = StateFor("C:\\WINNT", "C:\\Agent");
  launch::BuildUninstallCommand(machine.desktop(), state);
  launch::LaunchUninstaller(machine.processes(), state);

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
    closes.push_back(call.args.at(0));
  }
  EXPECT_EQ(closes, (std::vector<std::string>{"thread", "process"}));
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.log().count("Sleep"), 0u);
}

TEST(Launch, AFailedStartIsNotReported) {
  test::ProductMachine machine;
  machine.faults().fail("CreateProcessA", platform::kErrorFileNotFound);
  app::UninstallState state = StateFor("C:\\WINNT", "C:\\Agent");
  launch::BuildUninstallCommand(machine.desktop(), state);
  launch::LaunchUninstaller(machine.processes(), state);
  EXPECT_EQ(machine.log().count("CloseHandle"), 0u);
  EXPECT_TRUE(machine.desktop().messageBoxes().empty());
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

}  // namespace

namespace {

// Without the uninstaller's name (its string missing) nothing is built, so
// the Windows directory itself is never run.
TEST(UninstallCommand, NothingIsBuiltWithoutTheUninstallersName) {
  fake::Machine machine;  // no string table
  app::UninstallState state = StateFor("C:\\WINNT", "C:\\Agent");
  launch::BuildUninstallCommand(machine.desktop(), state);
  EXPECT_FALSE(state.commandLineBuilt);
  EXPECT_STREQ(state.commandLine, "Path");
}

}  // namespace
