// What the program relies on of process creation and of the clock.
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"
#include "platform/synchronization.h"

namespace contract {
namespace {

class ProcessesContract : public ContractTest {
 protected:
  // Starts the program detached (and with any further creation flags
  // given), its handles kept in the owners.
  platform::Error Start(const Program& program, platform::KernelOwner& process,
                        platform::KernelOwner& thread,
                        std::uint32_t moreFlags = 0) {
    platform::Processes& processes = world->processes();
    const std::u16string application = fake::widen(program.applicationName);
    std::u16string commandLine = fake::widen(program.commandLine);
    platform::CreateProcessRequest request;
    request.applicationName = application.c_str();
    request.commandLine = commandLine.data();
    request.creationFlags = platform::kDetachedProcess | moreFlags;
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
  ASSERT_EQ(Start(world->directoryMaker(made), process, thread),
            platform::kErrorSuccess);
  thread.reset();
  process.reset();
  EXPECT_TRUE(world->waitForPath(made)) << made;
}

// The process list holds this very process: the list is walked to its end
// (18 past the last), the process opens with the least access that reads
// its image, whose path is the executable's, and its session is known.
TEST_F(ProcessesContract, TheListHoldsThisProcessWithItsImageAndSession) {
  platform::Processes& processes = world->processes();
  platform::SystemInfo& system = world->systemInfo();
  const std::uint32_t self = system.getCurrentProcessId();
  platform::KernelOwner snapshot(processes);
  ASSERT_EQ(processes.createToolhelp32Snapshot(platform::kTh32csSnapProcess, 0,
                                               snapshot.receive()),
            platform::kErrorSuccess);
  platform::ProcessEntry entry;
  platform::Error error = processes.process32First(snapshot.get(), entry);
  std::size_t seen = 0;
  std::u16string name;
  for (; error == platform::kErrorSuccess;
       error = processes.process32Next(snapshot.get(), entry)) {
    if (entry.processId == self) {
      ++seen;
      name = entry.exeFile;
    }
  }
  EXPECT_EQ(error, platform::kErrorNoMoreFiles);
  EXPECT_EQ(seen, 1u);
  snapshot.reset();

  platform::KernelOwner process(processes);
  ASSERT_EQ(processes.openProcess(platform::kProcessQueryLimitedInformation,
                                  false, self, process.receive()),
            platform::kErrorSuccess);
  std::u16string image;
  ASSERT_EQ(processes.queryFullProcessImageName(
                process.get(), platform::kProcessNameWin32, image),
            platform::kErrorSuccess);
  // The image's path is the executable's; the list names its file.
  EXPECT_EQ(system.compareStringOrdinal(image, world->modulePath(), true),
            platform::kCstrEqual)
      << fake::narrow(image) << " " << fake::narrow(world->modulePath());
  EXPECT_EQ(system.compareStringOrdinal(
                std::u16string_view(image).substr(image.size() - name.size()),
                name, true),
            platform::kCstrEqual)
      << fake::narrow(name);
  std::uint32_t session = 0xFFFFFFFF;
  EXPECT_EQ(system.processIdToSessionId(self, session),
            platform::kErrorSuccess);
  EXPECT_NE(session, 0xFFFFFFFFu);
}

// A process that is not there (any more) does not open: 87, which the
// program takes for one that ended after the list was taken.
TEST_F(ProcessesContract, AProcessThatIsNotThereDoesNotOpen) {
  platform::KernelOwner process(world->processes());
  EXPECT_EQ(
      world->processes().openProcess(platform::kProcessQueryLimitedInformation,
                                     false, 0x7FFFFFF8, process.receive()),
      platform::kErrorInvalidParameter);
  EXPECT_FALSE(process.valid());
}

// A snapshot is a handle that closes once.
TEST_F(ProcessesContract, ASnapshotClosesOnce) {
  platform::Processes& processes = world->processes();
  platform::KernelHandle snapshot;
  ASSERT_EQ(processes.createToolhelp32Snapshot(platform::kTh32csSnapProcess, 0,
                                               snapshot),
            platform::kErrorSuccess);
  EXPECT_EQ(processes.closeHandle(snapshot), platform::kErrorSuccess);
  EXPECT_EQ(processes.closeHandle(snapshot), platform::kErrorInvalidHandle);
}

// A process created suspended does not run until its thread is resumed:
// it can be put in a new job first, so that it and everything it starts is
// in the job from its first instruction. The job counts it while it runs;
// once it has ended, the wait on it returns and its exit status is read.
TEST_F(ProcessesContract, ASuspendedProcessInAJobRunsOnceResumed) {
  platform::Processes& processes = world->processes();
  platform::KernelOwner job(processes);
  ASSERT_EQ(processes.createJobObject(job.receive()), platform::kErrorSuccess);
  platform::KernelOwner process(processes);
  platform::KernelOwner thread(processes);
  ASSERT_EQ(Start(world->programEndingWith(7), process, thread,
                  platform::kCreateSuspended),
            platform::kErrorSuccess);

  std::uint32_t code = 0;
  EXPECT_EQ(processes.getExitCodeProcess(process.get(), code),
            platform::kErrorSuccess);
  EXPECT_EQ(code, platform::kStillActive);
  std::uint32_t result = platform::kWaitFailed;
  EXPECT_EQ(processes.waitForSingleObject(process.get(), 0, result),
            platform::kErrorSuccess);
  EXPECT_EQ(result, platform::kWaitTimeout);
  ASSERT_EQ(processes.assignProcessToJobObject(job.get(), process.get()),
            platform::kErrorSuccess);
  std::uint32_t active = 0;
  EXPECT_EQ(processes.queryInformationJobObject(job.get(), active),
            platform::kErrorSuccess);
  EXPECT_EQ(active, 1u);

  EXPECT_EQ(processes.resumeThread(thread.get()), platform::kErrorSuccess);
  EXPECT_EQ(processes.waitForSingleObject(process.get(), 30000, result),
            platform::kErrorSuccess);
  EXPECT_EQ(result, platform::kWaitObject0);
  EXPECT_EQ(processes.getExitCodeProcess(process.get(), code),
            platform::kErrorSuccess);
  EXPECT_EQ(code, 7u);
  // The job's count follows the process's end (under Wine a moment later).
  for (int poll = 0; poll < 100; ++poll) {
    ASSERT_EQ(processes.queryInformationJobObject(job.get(), active),
              platform::kErrorSuccess);
    if (active == 0) {
      break;
    }
    world->clock().sleep(50);
  }
  EXPECT_EQ(active, 0u);
}

// A new job counts no process, and its handle closes once.
// A process created suspended and never resumed is ended where it stands:
// its wait returns at once and its exit status is the one given.
TEST_F(ProcessesContract, ASuspendedProcessEndsWhenTerminated) {
  platform::Processes& processes = world->processes();
  platform::KernelOwner process(processes);
  platform::KernelOwner thread(processes);
  ASSERT_EQ(Start(world->programEndingWith(7), process, thread,
                  platform::kCreateSuspended),
            platform::kErrorSuccess);

  EXPECT_EQ(processes.terminateProcess(process.get(), 1),
            platform::kErrorSuccess);
  std::uint32_t result = platform::kWaitFailed;
  EXPECT_EQ(processes.waitForSingleObject(process.get(), 30000, result),
            platform::kErrorSuccess);
  EXPECT_EQ(result, platform::kWaitObject0);
  std::uint32_t code = 0;
  EXPECT_EQ(processes.getExitCodeProcess(process.get(), code),
            platform::kErrorSuccess);
  EXPECT_EQ(code, 1u);
}

// A process's creation time, as GetProcessTimes gives it (a FILETIME): the
// later of two processes started apart was created later, by about the
// time between them; once it has ended its exit time follows. The time is
// read only through a handle that may query the process.
TEST_F(ProcessesContract, ProcessTimesTellWhenAProcessWasCreated) {
  platform::Processes& processes = world->processes();
  platform::KernelOwner first(processes);
  platform::KernelOwner firstThread(processes);
  ASSERT_EQ(Start(world->programEndingWith(0), first, firstThread),
            platform::kErrorSuccess);
  constexpr std::uint32_t kApartMs = 500;
  world->clock().sleep(kApartMs);
  platform::KernelOwner second(processes);
  platform::KernelOwner secondThread(processes);
  ASSERT_EQ(Start(world->programEndingWith(0), second, secondThread),
            platform::kErrorSuccess);
  std::uint32_t result = platform::kWaitFailed;
  ASSERT_EQ(processes.waitForSingleObject(second.get(), 30000, result),
            platform::kErrorSuccess);
  platform::ProcessTimes early;
  platform::ProcessTimes late;
  ASSERT_EQ(processes.getProcessTimes(first.get(), early),
            platform::kErrorSuccess);
  ASSERT_EQ(processes.getProcessTimes(second.get(), late),
            platform::kErrorSuccess);
  constexpr std::uint64_t kTicksPerMs = 10000;
  EXPECT_NE(early.creationTime, 0u);
  EXPECT_GE(late.creationTime, early.creationTime + kApartMs / 2 * kTicksPerMs);
  EXPECT_LT(late.creationTime, early.creationTime + 60000 * kTicksPerMs);
  EXPECT_GE(late.exitTime, late.creationTime);

  // This very process, opened only to be waited for: its times are not
  // given.
  platform::KernelOwner self(processes);
  ASSERT_EQ(processes.openProcess(platform::kSynchronize, false,
                                  world->systemInfo().getCurrentProcessId(),
                                  self.receive()),
            platform::kErrorSuccess);
  platform::ProcessTimes refused;
  EXPECT_EQ(processes.getProcessTimes(self.get(), refused),
            platform::kErrorAccessDenied);
}

TEST_F(ProcessesContract, AJobIsAHandleThatClosesOnce) {
  platform::Processes& processes = world->processes();
  platform::KernelHandle job;
  ASSERT_EQ(processes.createJobObject(job), platform::kErrorSuccess);
  std::uint32_t active = 99;
  EXPECT_EQ(processes.queryInformationJobObject(job, active),
            platform::kErrorSuccess);
  EXPECT_EQ(active, 0u);
  EXPECT_EQ(processes.closeHandle(job), platform::kErrorSuccess);
  EXPECT_EQ(processes.closeHandle(job), platform::kErrorInvalidHandle);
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
