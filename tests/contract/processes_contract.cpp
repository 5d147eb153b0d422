// What the program relies on of process creation and of the clock.
#include <string>
#include <vector>

#include "contract/contract_test.h"

namespace contract {
namespace {

class ProcessesContract : public ContractTest {};

TEST_F(ProcessesContract, StartupInfoIsThe32BitSize) {
  EXPECT_EQ(world->processes().startupInfoSize(), 68u);
}

TEST_F(ProcessesContract, CreatedProcessGivesTwoHandlesToCloseOnce) {
  platform::Processes& processes = world->processes();
  const Program program = world->harmlessProgram();
  std::vector<char> commandLine(program.commandLine.begin(),
                                program.commandLine.end());
  commandLine.push_back('\0');
  platform::CreateProcessRequest request;
  request.applicationName = program.applicationName.c_str();
  request.commandLine = commandLine.data();
  request.creationFlags = platform::kDetachedProcess;
  request.startupInfoSize = processes.startupInfoSize();
  platform::ProcessInformation information;
  ASSERT_EQ(processes.createProcess(request, information),
            platform::kErrorSuccess);
  EXPECT_NE(information.process, information.thread);
  EXPECT_EQ(processes.closeHandle(information.thread), platform::kErrorSuccess);
  EXPECT_EQ(processes.closeHandle(information.process),
            platform::kErrorSuccess);
  EXPECT_EQ(processes.closeHandle(information.process),
            platform::kErrorInvalidHandle);
}

// Milliseconds that move with the sleep: at least half of it (under Wine the
// tick count can lag behind a little on a busy machine), and nowhere near
// what a finer unit would count.
TEST_F(ProcessesContract, TickCountCountsTheMillisecondsSlept) {
  constexpr std::uint32_t kSleepMs = 200;
  platform::Clock& clock = world->clock();
  const std::uint32_t before = clock.tickCount();
  clock.sleep(kSleepMs);
  const auto elapsed = static_cast<std::uint32_t>(clock.tickCount() - before);
  EXPECT_GE(elapsed, kSleepMs / 2);
  EXPECT_LT(elapsed, kSleepMs * 100);
}

}  // namespace
}  // namespace contract
