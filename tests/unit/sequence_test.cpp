#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

long At(fake::Machine& machine, const std::string& op,
        const std::string& arg = {}) {
  return test::FirstCall(machine.log(), op, arg);
}

// A whole agent: service, window, registry tree, install directory.
void AddAgent(test::ProductMachine& machine, const std::string& installPath) {
  machine.desktop().addWindow(test::kAdminTitle);
  machine.services().add(test::kAgentService);
  test::AddAgentRegistry(machine.registry(), installPath);
  machine.files().addFile(installPath + "\\LOG\\agent.log",
                          platform::kFileAttributeNormal);
  machine.files().addFile(installPath + "\\DRINFO\\disk.inf",
                          platform::kFileAttributeNormal);
  machine.files().addFile(installPath + "\\DeIsL1.isu",
                          platform::kFileAttributeNormal);
  machine.files().addFile(installPath + "\\run.tmp",
                          platform::kFileAttributeNormal);
}

TEST(Sequence, PhasesRunInTheirOrder) {
  test::ProductMachine machine;
  AddAgent(machine, "C:\\Agent");
  EXPECT_EQ(test::RunProgram(machine), 1);

  const std::vector<long> order = {
      At(machine, "GetWindowsDirectoryA"),
      At(machine, "CreateDialogParamA"),
      At(machine, "DeleteService"),
      At(machine, "SetupEntry101"),
      At(machine, "RegQueryValueExA", "Path"),
      At(machine, "FindFirstFileA", "C:\\Agent\\LOG\\*.*"),
      At(machine, "FindFirstFileA", "C:\\Agent\\DRINFO\\*.*"),
      At(machine, "FindFirstFileA", "C:\\Agent\\*.tmp"),
      At(machine, "FindFirstFileA", "C:\\Agent\\*.log"),
      At(machine, "Sleep", "2000"),
      At(machine, "CreateProcessA"),
      At(machine, "RegDeleteKeyA"),
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_NE(order[i], -1) << "step " << i << "\n" << machine.log().text();
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i;
    }
  }
  EXPECT_TRUE(
      machine.log().calls("SetupEntry101").at(0).args.at(0).find("quit") !=
      std::string::npos);
  EXPECT_EQ(machine.processes().launches().at(0).commandLine,
            "C:\\windows\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu");
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\LOG"));
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\run.tmp"));
  EXPECT_TRUE(machine.files().exists("C:\\Agent\\DeIsL1.isu"));
  EXPECT_FALSE(machine.registry().keyExists("SOFTWARE\\kelvarn"));
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.badCloses(), 0u);
}

// No configuration at all: the dialog still runs, the setup library is still
// called, nothing is deleted and nothing launched, and the pause is taken.
TEST(Sequence, WithoutAnyAgentConfiguration) {
  test::ProductMachine machine;
  machine.files().addFile("C:\\Agent\\LOG\\x.log",
                          platform::kFileAttributeNormal);
  const std::vector<std::string> files = machine.files().snapshot();
  EXPECT_EQ(test::RunProgram(machine), 1);
  EXPECT_NE(At(machine, "CreateDialogParamA"), -1);
  EXPECT_EQ(machine.log().count("SetupEntry101"), 1u);
  EXPECT_EQ(machine.files().snapshot(), files);
  EXPECT_EQ(machine.log().count("FindFirstFileA"), 0u);
  EXPECT_EQ(machine.log().count("CreateProcessA"), 0u);
  EXPECT_EQ(test::CallArgs(machine.log(), "Sleep"),
            std::vector<std::string>{"2000"});
}

// Cleanup needs an install path longer than a drive root; from 4 bytes on
// both subtrees (their attributes read, their removal asked) and both
// patterns are processed even when none exists.
TEST(Sequence, CleanupOnlyBeyondADriveRoot) {
  struct Case {
    const char* path;
    std::size_t subtrees;
    std::size_t finds;
  };
  for (const Case& c : {Case{"C:\\", 0, 0}, Case{"C:", 0, 0}, Case{"", 0, 0},
                        Case{"C:\\A", 2, 2}}) {
    SCOPED_TRACE(std::string("install path '") + c.path + "'");
    test::ProductMachine machine;
    test::AddAgentRegistry(machine.registry(), c.path);
    machine.files().addFile("C:\\LOG\\keep.txt",
                            platform::kFileAttributeNormal);
    machine.files().addFile("C:\\root.tmp", platform::kFileAttributeNormal);
    test::RunProgram(machine);
    EXPECT_EQ(machine.log().count("GetFileAttributesA"), c.subtrees);
    EXPECT_EQ(machine.log().count("RemoveDirectoryA"), c.subtrees);
    EXPECT_EQ(machine.log().count("FindFirstFileA"), c.finds);
    EXPECT_EQ(machine.log().count("DeleteFileA"), 0u);
    EXPECT_TRUE(machine.files().exists("C:\\LOG\\keep.txt"));
    EXPECT_TRUE(machine.files().exists("C:\\root.tmp"));
    EXPECT_EQ(test::CallArgs(machine.log(), "Sleep"),
              std::vector<std::string>{"2000"});
  }
}

// "Path" itself is never run as a command: without an install directory, or
// with a Windows directory that does not fit, nothing is launched.
TEST(Sequence, NoLaunchWithoutACommandLine) {
  test::ProductMachine noPath;
  test::RunProgram(noPath);
  EXPECT_TRUE(noPath.processes().launches().empty());

  test::ProductMachine longWindows;
  test::AddAgentRegistry(longWindows.registry());
  longWindows.files().setWindowsDirectory("C:\\" + std::string(130, 'w'));
  test::RunProgram(longWindows);
  EXPECT_TRUE(longWindows.processes().launches().empty());
  EXPECT_FALSE(longWindows.registry().keyExists("SOFTWARE\\kelvarn"));
}

TEST(Sequence, ALaunchHappensWhetherOrNotTheUninstallFileExists) {
  test::ProductMachine machine;
  test::AddAgentRegistry(machine.registry(), "C:\\Agent");
  test::RunProgram(machine);
  ASSERT_EQ(machine.processes().launches().size(), 1u);
  EXPECT_LT(At(machine, "CreateProcessA"), At(machine, "RegDeleteKeyA"));
}

}  // namespace
