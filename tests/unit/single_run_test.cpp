// One run at a time on a machine: the run takes the single-run mutex before
// its first step and lets it go after its last; a run that finds another
// holding it waits, then runs as usual; past the wait's bound it touches
// nothing and ends with ERROR_TIMEOUT; a mutex abandoned by a killed run
// counts as taken; a mutex that cannot be had leaves the run unguarded,
// never stopped.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "product/constants.h"
#include "support.h"

namespace {

using test::AgentMachine;
using test::Joined;

const std::u16string kMutex = product::kSingleRunMutexName;
const std::string kMutexName = "Global\\KelvarnBrimvaleAgentUninstall";
const std::string kSddl = "D:P(A;;GA;;;SY)(A;;GA;;;BA)";
// The groups of an ordinary user's account, and of an administrator's.
const std::vector<std::string> kOrdinaryUser = {"S-1-5-21-7-7-7-1001", "BU",
                                                "WD", "AU", "IU"};
const std::vector<std::string> kAdministrator = {
    "S-1-5-21-7-7-7-500", "BA", "BU", "WD", "AU", "IU"};

long At(fake::Machine& machine, const std::string& op,
        const std::string& arg = {}) {
  return test::FirstCall(machine.log(), op, arg);
}

// The report's line after its header.
std::string SingleRunLine(fake::Machine& machine) {
  const std::vector<std::string> lines = test::ReportLines(machine);
  return lines.size() > test::kHeaderLines ? lines.at(test::kHeaderLines)
                                           : "(no such line)";
}

// Another run, started earlier, holds the mutex it created as this program
// creates it.
void AnotherRunHolds(fake::Machine& machine) {
  machine.synchronization().anotherProcessTakes(kMutex,
                                                product::kSingleRunMutexSddl);
}

// What a run leaves as it found it, and whether it removed the agent.
struct Machine {
  std::vector<std::string> files;
  std::vector<std::string> registry;
  bool service = false;
};
Machine Observe(test::ProductMachine& machine) {
  std::vector<std::string> files;
  for (const std::string& line : machine.files().snapshot()) {
    if (line.rfind(std::string(test::kTemp) + "\\", 0) != 0) {
      files.push_back(line);  // the report is not the run's doing
    }
  }
  return {files, machine.registry().snapshot(),
          machine.services().exists(test::kAgentService)};
}

// The run's calls from its start to its end, but the report's (and the
// tick count it times its lines by), and the frame's start-up (its title).
std::vector<std::string> RunCalls(fake::Machine& machine) {
  std::vector<std::string> calls;
  for (const fake::Call& call : machine.log().calls()) {
    if (!test::IsReportCall(call) && call.op != "GetTickCount" &&
        call.op != "WideCharToMultiByte") {
      calls.push_back(call.op);
    }
  }
  return calls;
}

// The mutex is taken after the report's header and before the first step,
// with the descriptor that admits only the system and the administrators,
// and let go (released, then closed) after the report's last line.
TEST(SingleRun, TakenBeforeTheFirstStepAndLetGoAfterTheLast) {
  auto machine = AgentMachine();
  const std::vector<std::string> lines = test::RunLines(*machine);
  EXPECT_EQ(machine->processes().launches().size(), 1u) << Joined(lines);

  const std::vector<std::string> calls = RunCalls(*machine);
  ASSERT_GE(calls.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
            (std::vector<std::string>{
                "ConvertStringSecurityDescriptorToSecurityDescriptorW",
                "CreateMutexExW", "LocalFree", "WaitForSingleObject"}));
  EXPECT_EQ(calls.at(4), "GetWindowsDirectoryW");
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"ReleaseMutex", "CloseHandle"}));
  EXPECT_GT(
      At(*machine, "ConvertStringSecurityDescriptorToSecurityDescriptorW"),
      At(*machine, "WriteFile"));  // after the header's first line
  const std::vector<fake::Call>& log = machine->log().calls();
  EXPECT_EQ(log.back().args, (std::vector<std::string>{"mutex", kMutexName}));
  EXPECT_EQ(log.at(log.size() - 3).op, "CloseHandle");  // the report's file
  EXPECT_EQ(log.at(log.size() - 3).args.at(0), "file");

  EXPECT_EQ(test::CallArgs(machine->log(), "CreateMutexExW"),
            std::vector<std::string>{"descriptor " + kSddl + " " + kMutexName +
                                     " 0x0 0x100001"});
  EXPECT_EQ(test::CallArgs(machine->log(), "WaitForSingleObject"),
            std::vector<std::string>{kMutexName + " 600000"});
  EXPECT_FALSE(machine->synchronization().exists(kMutex));
  EXPECT_EQ(machine->openHandleCount(), 0u);
  EXPECT_EQ(machine->badCloses(), 0u);
}

// While a run holds the mutex, an ordinary user cannot open it (and so
// cannot take it once the run lets it go); the system and the
// administrators can.
TEST(SingleRun, OnlyTheSystemAndTheAdministratorsMayOpenIt) {
  auto machine = AgentMachine();
  fake::FakeSynchronization& sync = machine->synchronization();
  std::vector<platform::Error> opened;
  machine->faults().setHook([&](const fake::Call& call) -> platform::Error {
    if (call.op == "DeleteService") {  // in the middle of the run
      opened = {sync.anotherAccountOpens(kMutex, kOrdinaryUser),
                sync.anotherAccountOpens(kMutex, kAdministrator),
                sync.anotherAccountOpens(kMutex, {"SY", "WD", "AU"})};
    }
    return 0;
  });
  EXPECT_EQ(test::RunProgram(*machine), 1);
  EXPECT_EQ(opened,
            (std::vector<platform::Error>{platform::kErrorAccessDenied, 0, 0}));
}

// A run that finds another holding the mutex waits for it to let go,
// releasing it or killed without releasing it, then runs as usual.
TEST(SingleRun, AnotherRunIsWaitedForThenTheRunGoesOnAsUsual) {
  struct Case {
    std::uint64_t lettingGoAtMs;
    bool abandoned;
    const char* line;
  };
  const Case cases[] = {
      {30000, false,
       "Single run: another run held the machine; waited 30000 ms"},
      {product::kSingleRunWaitMs - 1, false,
       "Single run: another run held the machine; waited 599999 ms"},
      {5000, true,
       "Single run: an earlier run ended without finishing; waited 5000 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto machine = AgentMachine();
    AnotherRunHolds(*machine);
    machine->synchronization().anotherProcessLetsGoAt(kMutex, c.lettingGoAtMs,
                                                      c.abandoned);
    EXPECT_EQ(test::RunProgram(*machine), 1);
    EXPECT_EQ(SingleRunLine(*machine), c.line);

    // Nothing of the run before the wait ended, everything after it.
    EXPECT_LT(At(*machine, "WaitForSingleObject"),
              At(*machine, "GetWindowsDirectoryW"));
    EXPECT_GE(machine->clock().now(),
              c.lettingGoAtMs + product::kPauseBeforeLaunchMs);
    EXPECT_FALSE(machine->services().exists(test::kAgentService));
    EXPECT_FALSE(machine->registry().keyExists(test::kMakerKey));
    EXPECT_EQ(machine->processes().launches().size(), 1u);
    EXPECT_EQ(machine->log().count("ReleaseMutex"), 1u);
    EXPECT_FALSE(machine->synchronization().exists(kMutex));
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

// Held past the wait's bound, the run touches nothing: its report says why
// and ends with its event log entry and exit status, which is 1618
// (another installation in progress), never the completed run's 1.
TEST(SingleRun, PastTheBoundTheRunTouchesNothing) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> lettingGoAtMs;
  };
  const Case cases[] = {
      {"held for ever", std::nullopt},
      {"let go a moment too late", product::kSingleRunWaitMs + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = AgentMachine();
    AnotherRunHolds(*machine);
    if (c.lettingGoAtMs) {
      machine->synchronization().anotherProcessLetsGoAt(
          kMutex, *c.lettingGoAtMs, false);
    }
    const Machine before = Observe(*machine);

    EXPECT_EQ(test::RunProgram(*machine), 1618);
    const Machine after = Observe(*machine);
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(after.registry, before.registry);
    EXPECT_TRUE(after.service);
    EXPECT_FALSE(machine->services().stopRequested(test::kAgentService));
    EXPECT_TRUE(machine->processes().launches().empty());
    EXPECT_EQ(machine->clock().now(), product::kSingleRunWaitMs);
    EXPECT_EQ(RunCalls(*machine),
              (std::vector<std::string>{
                  "ConvertStringSecurityDescriptorToSecurityDescriptorW",
                  "CreateMutexExW", "LocalFree", "WaitForSingleObject",
                  "RegisterEventSourceW", "ReportEventW",
                  "DeregisterEventSource", "CloseHandle"}));

    const std::vector<std::string> lines = test::ReportLines(*machine);
    ASSERT_EQ(lines.size(), test::kHeaderLines + 1 + test::kClosingLines)
        << Joined(lines);
    EXPECT_EQ(lines.at(test::kHeaderLines),
              "Single run: waited 600000 ms for another run; nothing done");
    EXPECT_EQ(lines.back().rfind("Finished: ", 0), 0u);
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

// A mutex that cannot be had, for whatever reason, leaves the run
// unguarded: it says why and goes on as usual, without waiting.
TEST(SingleRun, AMutexThatCannotBeHadLeavesTheRunUnguarded) {
  const std::string goesOn = "; the run goes on without waiting";
  struct Case {
    std::function<void(fake::Machine&)> arrange;
    std::string line;
  };
  const Case cases[] = {
      {[](fake::Machine& m) {  // planted by a user, open to that user alone
         m.synchronization().anotherProcessTakes(
             kMutex, u"D:P(A;;GA;;;S-1-5-21-7-7-7-1001)");
       },
       "Single run: not guarded: " + kMutexName +
           " is an object this program may not open (error 5: Access is "
           "denied.)" +
           goesOn},
      {[](fake::Machine& m) {  // the name taken by another kind of object
         m.faults().fail("CreateMutexExW", platform::kErrorInvalidHandle);
       },
       "Single run: not guarded: " + kMutexName +
           " could not be created or opened (error 6: The handle is "
           "invalid.)" +
           goesOn},
      {[](fake::Machine& m) {
         m.faults().fail("ConvertStringSecurityDescriptorToSecurityDescriptorW",
                         platform::kErrorInvalidParameter);
       },
       "Single run: not guarded: the security descriptor of " + kMutexName +
           " could not be built (error 87: The parameter is incorrect.)" +
           goesOn},
      {[](fake::Machine& m) {
         m.faults().fail("WaitForSingleObject", platform::kErrorInvalidHandle);
       },
       "Single run: not guarded: the wait for " + kMutexName +
           " failed (error 6: The handle is invalid.)" + goesOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto machine = AgentMachine();
    c.arrange(*machine);
    EXPECT_EQ(test::RunProgram(*machine), 1);
    EXPECT_EQ(SingleRunLine(*machine), c.line);
    EXPECT_LT(machine->clock().now(), 10000u);  // the run's own time alone
    EXPECT_FALSE(machine->services().exists(test::kAgentService));
    EXPECT_FALSE(machine->registry().keyExists(test::kMakerKey));
    EXPECT_EQ(machine->processes().launches().size(), 1u);
    EXPECT_EQ(machine->log().count("ReleaseMutex"), 0u);
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

}  // namespace
