// What the program relies on of process creation and of the clock.
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

class ProcessesContract : public ContractTest {
 protected:
  // Starts the program detached, its handles kept in the owners.
  platform::Error start(const Program& program, platform::KernelOwner& process,
                        platform::KernelOwner& thread) {
    platform::Processes& processes = world->processes();
    const std::u16string application = fake::widen(program.applicationName);
    std::u16string commandLine = fake::widen(program.commandLine);
    platform::CreateProcessRequest request;
    request.applicationName = application.c_str();
    request.commandLine = commandLine.data();
    request.creationFlags = platform::kDetachedProcess;
    request.startupInfoSize = processes.startupInfoSize();
    platform::ProcessInformation information;
    const platform::Error error = processes.createProcess(request, information);
    process.receive() = information.process;
    thread.receive() = information.thread;
    return error;
  }
};

TEST_F(ProcessesContract, StartupInfoIsThe32BitSize) {
  EXPECT_EQ(world->processes().startupInfoSize(), 68u);
}

TEST_F(ProcessesContract, CreatedProcessGivesTwoHandlesToCloseOnce) {
  platform::Processes& processes = world->processes();
  const Program program = world->harmlessProgram();
  const std::u16string application = fake::widen(program.applicationName);
  std::u16string commandLine = fake::widen(program.commandLine);
  platform::CreateProcessRequest request;
  request.applicationName = application.c_str();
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

// The command line reaches the program as it was given, whatever the
// system's code page holds: a name in Cyrillic with a Latin letter 1252
// lacks is made under that very name, not as '?' nor as its best fit.
TEST_F(ProcessesContract, CommandLineArrivesAsGivenInUtf16) {
  const std::string made =
      world->scratchRoot() + "\\\u0410\u0433\u0435\u043D\u0442 \u0100gent";
  platform::KernelOwner process(world->processes());
  platform::KernelOwner thread(world->processes());
  ASSERT_EQ(start(world->directoryMaker(made), process, thread),
            platform::kErrorSuccess);
  thread.reset();
  process.reset();
  EXPECT_TRUE(world->waitForPath(made)) << made;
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
