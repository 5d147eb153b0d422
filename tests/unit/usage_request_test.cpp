// A usage request counts wherever it stands on the command line: after the
// switches an administrator adds out of habit it still shows the usage
// text, and nothing of the agent is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

TEST(UsageRequest, AnywhereOnTheCommandLineItIsAllTheRunDoes) {
  for (const char16_t* arguments :
       {u"/quiet /?", u"/S -help", u"/qn /VERYSILENT /HELP", u"x -? y"}) {
    const std::u16string line =
        u"\"C:\\Deploy\\UninstallAgent.exe\" " + std::u16string(arguments);
    SCOPED_TRACE(std::string(line.begin(), line.end()));
    auto machine = test::AgentMachine();
    machine->systemInfo().setCommandLine(line);
    const std::vector<std::string> registry = machine->registry().snapshot();
    const std::vector<std::string> files = machine->files().snapshot();
    EXPECT_EQ(test::RunProgram(*machine), 0);
    ASSERT_EQ(machine->desktop().messageBoxes().size(), 1u);
    EXPECT_NE(machine->desktop().messageBoxes()[0].text.find(
                  "Usage: UninstallAgent.exe"),
              std::string::npos);
    EXPECT_TRUE(machine->services().exists(test::kAgentService));
    EXPECT_EQ(machine->registry().snapshot(), registry);
    EXPECT_EQ(machine->files().snapshot(), files);
    EXPECT_FALSE(machine->newFiles().content(test::kReportPath).has_value());
    EXPECT_TRUE(machine->processes().launches().empty());
  }
}

}  // namespace
