#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "agent_keys.h"
#include "frame/app.h"
#include "services/remove_service.h"
#include "services/stop_service_and_wait.h"
#include "support.h"

namespace {

constexpr std::uint32_t kStopped = platform::kServiceStopped;
constexpr std::uint32_t kPending = platform::kServiceStopPending;
constexpr std::uint64_t kForever = 1ull << 40;
// Far past the wait's bound, yet finite, so that a wait without the bound
// fails the test instead of never ending.
constexpr std::uint64_t kPastTheBound = 600000;

void RemoveAgentService(fake::Machine& machine) {
  test::RunInFrame(machine, [](frame::CWinApp& self) {
    services::RemoveService(self, test::kAgentService);
  });
}

platform::ServiceStatus Status(std::uint32_t state, std::uint32_t checkPoint,
                               std::uint32_t hint) {
  platform::ServiceStatus status;
  status.currentState = state;
  status.checkPoint = checkPoint;
  status.waitHint = hint;
  return status;
}

struct StopCase {
  const char* name;
  fake::ServiceBehaviour behaviour;
  bool stopRequested;
  std::uint64_t minWaitMs;  // virtual time spent, at least and at most
  std::uint64_t maxWaitMs;
  std::optional<std::size_t> sleeps;  // exact number of sleeps, when known
};

fake::ServiceBehaviour Timed(std::uint32_t initial, std::uint64_t stopMs,
                             std::uint32_t hint, std::uint64_t everyMs) {
  fake::ServiceBehaviour b;
  b.initialState = initial;
  b.stopDurationMs = stopMs;
  b.waitHintMs = hint;
  b.checkPointEveryMs = everyMs;
  return b;
}

fake::ServiceBehaviour Scripted(std::vector<platform::ServiceStatus> script) {
  fake::ServiceBehaviour b;
  b.script = std::move(script);
  return b;
}

TEST(StopAndDelete, WaitFollowsTheServicesProgress) {
  const StopCase cases[] = {
      {"already stopped", Timed(kStopped, 0, 0, 0), false, 0, 0, 0},
      {"stops at once", Timed(platform::kServiceRunning, 0, 0, 0), true, 0, 0,
       0},
      {"rising checkpoints", Timed(platform::kServiceRunning, 3000, 1000, 500),
       true, 3000, 3100, std::nullopt},
      {"stalled checkpoint: one hint",
       Timed(platform::kServiceRunning, kForever, 2000, 0), true, 2000, 2000,
       20},
      {"huge hint is capped",
       Timed(platform::kServiceRunning, kForever, 0xFFFFFFF0u, 0), true, 60000,
       60000, 600},
      {"largest hint is capped though the service stops later",
       Timed(platform::kServiceRunning, 90000, 0xFFFFFFFFu, 0), true, 60000,
       60000, 600},
      {"checkpoint rising past the bound: the wait ends at it",
       Timed(platform::kServiceRunning, kPastTheBound, 1000, 500), true, 120000,
       120000, 1200},
      {"stops just before the bound",
       Timed(platform::kServiceRunning, 119900, 1000, 500), true, 119900,
       119900, 1199},
      {"a hint that outlasts the bound is cut at it",
       Timed(platform::kServiceRunning, kPastTheBound, 60000, 50000), true,
       120000, 120000, 1200},
      {"stopped early in a long hint",
       Timed(platform::kServiceRunning, 200, 30000, 0), true, 200, 300,
       std::nullopt},
      {"hint 0 polls without pause while the checkpoint rises",
       Scripted({Status(kPending, 0, 0), Status(kPending, 1, 0),
                 Status(kPending, 2, 0), Status(kPending, 3, 0),
                 Status(kStopped, 0, 0)}),
       true, 0, 0, 0},
      {"hint 0 with a stalled checkpoint ends at once",
       Scripted({Status(kPending, 5, 0), Status(kPending, 5, 0)}), true, 0, 0,
       0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProductMachine machine;
    machine.services().add(test::kAgentService, c.behaviour);
    RemoveAgentService(machine);

    EXPECT_EQ(machine.log().count("ControlService") == 1, c.stopRequested)
        << machine.log().text();
    EXPECT_GE(machine.clock().now(), c.minWaitMs);
    EXPECT_LE(machine.clock().now(), c.maxWaitMs);
    if (c.sleeps) {
      EXPECT_EQ(machine.log().count("Sleep"), *c.sleeps);
    }
    for (const fake::Call& sleep : machine.log().calls("Sleep")) {
      EXPECT_LE(std::stoul(sleep.args.at(0)), 100u);
    }
    EXPECT_EQ(machine.log().count("DeleteService"), 1u);
    EXPECT_FALSE(machine.services().exists(test::kAgentService));
    EXPECT_TRUE(machine.desktop().messageBoxes().empty());
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

TEST(StopAndDelete, OpensWithAllAccessAndClosesServiceThenManager) {
  test::ProductMachine machine;
  machine.services().add(test::kAgentService);
  RemoveAgentService(machine);
  EXPECT_EQ(test::CallArgs(machine.log(), "OpenSCManagerA"),
            (std::vector<std::string>{"0xF003F"}));
  EXPECT_EQ(machine.log().calls("OpenServiceA").at(0).args.at(1), "0xF01FF");
  const std::vector<fake::Call> closes =
      machine.log().calls("CloseServiceHandle");
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_NE(closes[0].args.at(0), "SCManager");
  EXPECT_EQ(closes[1].args.at(0), "SCManager");
}

TEST(StopAndDelete, AServiceAlreadyMarkedForDeletionCountsAsDeleted) {
  test::ProductMachine machine;
  fake::ServiceBehaviour behaviour;
  behaviour.deleteError = platform::kErrorServiceMarkedForDelete;
  machine.services().add(test::kAgentService, behaviour);
  RemoveAgentService(machine);
  EXPECT_TRUE(machine.desktop().messageBoxes().empty());
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

// Any other refusal shows the text alone, after both handles are closed.
TEST(StopAndDelete, ARefusedDeletionIsReportedOnceTheHandlesAreClosed) {
  test::ProductMachine machine;
  fake::ServiceBehaviour behaviour;
  behaviour.deleteError = platform::kErrorAccessDenied;
  machine.services().add(test::kAgentService, behaviour);
  RemoveAgentService(machine);

  ASSERT_EQ(machine.desktop().messageBoxes().size(), 1u);
  const fake::MessageBoxRecord& box = machine.desktop().messageBoxes()[0];
  EXPECT_EQ(box.text, "Failed to delete service ");
  EXPECT_EQ(box.caption, "UninstallAgent");
  EXPECT_EQ(box.type, 0x30u);
  EXPECT_EQ(box.openHandles, 0u);
  EXPECT_GT(test::FirstCall(machine.log(), "MessageBoxA"),
            test::FirstCall(machine.log(), "CloseServiceHandle", "SCManager"));
}

TEST(StopAndDelete, NothingHappensWithoutTheServiceOrTheManager) {
  test::ProductMachine missing;
  RemoveAgentService(missing);
  EXPECT_EQ(missing.log().count("DeleteService"), 0u);
  EXPECT_TRUE(missing.desktop().messageBoxes().empty());
  EXPECT_EQ(missing.openHandleCount(), 0u);

  test::ProductMachine refused;
  refused.services().add(test::kAgentService);
  refused.faults().fail("OpenSCManagerA", platform::kErrorAccessDenied);
  RemoveAgentService(refused);
  EXPECT_EQ(refused.log().count("OpenServiceA"), 0u);
  EXPECT_TRUE(refused.services().exists(test::kAgentService));
  EXPECT_TRUE(refused.desktop().messageBoxes().empty());
}

// An unreadable first status still gets the stop request, and the wait
// follows the reply; a refused request's reply is never trusted.
TEST(StopAndDelete, FailedStatusReadsAndRefusedStops) {
  test::ProductMachine unreadable;
  unreadable.services().add(test::kAgentService,
                            Timed(platform::kServiceRunning, 500, 1000, 0));
  unreadable.faults().fail("QueryServiceStatus", platform::kErrorAccessDenied,
                           {}, 1);
  RemoveAgentService(unreadable);
  EXPECT_EQ(unreadable.log().count("ControlService"), 1u);
  EXPECT_GE(unreadable.clock().now(), 500u);
  EXPECT_LE(unreadable.clock().now(), 600u);
  EXPECT_FALSE(unreadable.services().exists(test::kAgentService));

  test::ProductMachine noStop;
  fake::ServiceBehaviour behaviour;
  behaviour.acceptsStop = false;
  noStop.services().add(test::kAgentService, behaviour);
  RemoveAgentService(noStop);
  EXPECT_EQ(noStop.clock().now(), 0u);
  EXPECT_EQ(noStop.log().count("DeleteService"), 1u);
}

// A stop request refused because the service is already stopping (asked
// by someone else) does not end the wait: it is read anew and followed.
TEST(StopAndDelete, AServiceAlreadyStoppingIsWaitedFor) {
  test::ProductMachine machine;
  machine.services().add(test::kAgentService,
                         Timed(platform::kServiceRunning, 3000, 1000, 500));
  fake::FakeServices& scm = machine.services();
  platform::ScManagerHandle manager;
  platform::ServiceHandle service;
  platform::ServiceStatus reply;
  ASSERT_EQ(scm.openSCManager(platform::kScManagerAllAccess, manager), 0u);
  ASSERT_EQ(scm.openService(manager, test::kAgentService,
                            platform::kServiceAllAccess, service),
            0u);
  ASSERT_EQ(scm.controlService(service, platform::kServiceControlStop, reply),
            0u);
  scm.closeServiceHandle(service);
  scm.closeServiceHandle(manager);
  machine.clock().advance(500);
  machine.log().clear();

  RemoveAgentService(machine);
  const std::vector<fake::Call> stops = machine.log().calls("ControlService");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].result, platform::kErrorServiceCannotAcceptCtrl);
  EXPECT_GE(machine.clock().now(), 3000u);  // deleted once stopped
  EXPECT_LE(machine.clock().now(), 3100u);
  EXPECT_FALSE(machine.services().exists(test::kAgentService));
}

// A hint of 0 re-reads without pause; when each read takes time and the
// checkpoint rises between reads, the bound still ends the wait.
TEST(StopAndDelete, SlowReadsWithAHintOfZeroAreHeldToTheBound) {
  constexpr std::uint64_t kReadMs = 7;
  test::ProductMachine machine;
  machine.services().add(test::kAgentService,
                         Timed(platform::kServiceRunning, kPastTheBound, 0, 5));
  fake::FakeClock& clock = machine.clock();
  machine.faults().setHook([&clock](const fake::Call& call) {
    if (call.op == "QueryServiceStatus") {
      clock.advance(kReadMs);
    }
    return platform::kErrorSuccess;
  });
  RemoveAgentService(machine);
  const std::optional<std::uint64_t> requested =
      machine.services().stopRequestTime(test::kAgentService);
  ASSERT_TRUE(requested.has_value());
  EXPECT_EQ(machine.log().count("Sleep"), 0u);
  EXPECT_GE(machine.clock().now(), *requested + 120000);
  EXPECT_LE(machine.clock().now(), *requested + 120000 + kReadMs);
  EXPECT_FALSE(machine.services().exists(test::kAgentService));
}

// The tick count wraps at 2^32 (after 49.7 days): every wait lasts as long
// wherever the wrap falls in it.
TEST(StopAndDelete, TheWaitIsTheSameAcrossATickCountWrap) {
  struct WrapCase {
    const char* name;
    fake::ServiceBehaviour behaviour;
    std::uint64_t minWaitMs;
    std::uint64_t maxWaitMs;
  };
  const WrapCase services[] = {
      {"stalled checkpoint: one hint",
       Timed(platform::kServiceRunning, kPastTheBound, 2000, 0), 2000, 2000},
      {"rising checkpoints until stopped",
       Timed(platform::kServiceRunning, 3000, 1000, 500), 3000, 3100},
      {"checkpoint rising past the bound: the bound",
       Timed(platform::kServiceRunning, kPastTheBound, 1000, 500), 120000,
       120000},
  };
  const std::uint32_t startTicks[] = {0xFFFFFFFFu, 0xFFFFFFFFu - 999,
                                      0xFFFFFFFFu - 60000,
                                      0xFFFFFFFFu - 119998};
  for (const WrapCase& c : services) {
    for (const std::uint32_t ticks : startTicks) {
      SCOPED_TRACE(std::string(c.name) + ", start tick " + fake::hex(ticks));
      test::ProductMachine machine;
      machine.clock().setTickCountAtStart(ticks);
      machine.services().add(test::kAgentService, c.behaviour);
      RemoveAgentService(machine);
      EXPECT_GE(machine.clock().now(), c.minWaitMs);
      EXPECT_LE(machine.clock().now(), c.maxWaitMs);
      EXPECT_FALSE(machine.services().exists(test::kAgentService));
    }
  }
}

// A service that keeps raising its checkpoint holds the whole program for
// the bound only: it is deleted, and the rest of the run follows in order.
TEST(StopAndDelete, AnEndlessStopHoldsTheRunForTheBoundOnly) {
  test::ProductMachine machine;
  machine.desktop().addWindow(test::kAdminTitle);
  machine.services().add(test::kAgentService, Timed(platform::kServiceRunning,
                                                    kPastTheBound, 1000, 500));
  test::AddAgentRegistry(machine.registry());
  machine.files().addFile("C:\\Agent\\LOG\\agent.log",
                          platform::kFileAttributeNormal);
  machine.files().addFile("C:\\Agent\\DRINFO\\disk.inf",
                          platform::kFileAttributeNormal);
  machine.files().addFile("C:\\Agent\\run.tmp", platform::kFileAttributeNormal);
  machine.files().addFile("C:\\Agent\\DeIsL1.isu",
                          platform::kFileAttributeNormal);

  EXPECT_EQ(test::RunProgram(machine), 1);
  const std::optional<std::uint64_t> requested =
      machine.services().stopRequestTime(test::kAgentService);
  ASSERT_TRUE(requested.has_value());
  // The bound, then the fixed pause before the launch: nothing else waits.
  EXPECT_EQ(machine.clock().now(), *requested + 120000 + 2000);
  const fake::CallLog& log = machine.log();
  const std::vector<long> order = {
      test::FirstCall(log, "ControlService"),
      test::FirstCall(log, "DeleteService"),
      test::FirstCall(log, "SetupEntry101"),
      test::FirstCallOn(log, "GetFileInformationByHandleEx", "C:\\Agent\\LOG"),
      test::FirstCall(log, "Sleep", "2000"),
      test::FirstCall(log, "CreateProcessA"),
      test::FirstCall(log, "RegDeleteKeyA"),
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_NE(order[i], -1) << "step " << i;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i;
    }
  }
  EXPECT_FALSE(machine.services().exists(test::kAgentService));
  EXPECT_TRUE(machine.desktop().messageBoxes().empty());
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\LOG"));
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\DRINFO"));
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\run.tmp"));
  EXPECT_TRUE(machine.files().exists("C:\\Agent\\DeIsL1.isu"));
  EXPECT_EQ(machine.processes().launches().size(), 1u);
  EXPECT_FALSE(machine.registry().keyExists(test::kMakerKey));
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

// However often the wait reads the status, its outcome keeps only the
// first reads and counts them all; the end and the time are told.
TEST(StopAndDelete, TheOutcomeKeepsTheFirstReadsAndCountsAll) {
  test::ProductMachine machine;
  machine.services().add(test::kAgentService,
                         Timed(platform::kServiceRunning, 2500, 1000, 50));
  fake::FakeServices& scm = machine.services();
  platform::ScManagerHandle manager;
  platform::ServiceHandle service;
  ASSERT_EQ(scm.openSCManager(platform::kScManagerAllAccess, manager), 0u);
  ASSERT_EQ(scm.openService(manager, test::kAgentService,
                            platform::kServiceAllAccess, service),
            0u);
  const services::StopOutcome outcome =
      services::StopServiceAndWait(scm, machine.clock(), service);
  scm.closeServiceHandle(service);
  scm.closeServiceHandle(manager);

  EXPECT_EQ(outcome.before.state, platform::kServiceRunning);
  EXPECT_TRUE(outcome.stopRequested);
  EXPECT_EQ(outcome.stopError, platform::kErrorSuccess);
  EXPECT_EQ(outcome.reply.state, kPending);
  EXPECT_EQ(outcome.readCount, machine.log().count("QueryServiceStatus") - 1);
  EXPECT_EQ(outcome.readCount, 25u);  // every 100 ms until stopped
  ASSERT_EQ(outcome.reads.size(), 10u);
  for (std::size_t i = 1; i < outcome.reads.size(); ++i) {
    EXPECT_GT(outcome.reads[i].checkPoint, outcome.reads[i - 1].checkPoint);
  }
  EXPECT_EQ(outcome.last.state, kStopped);
  EXPECT_EQ(outcome.end, services::WaitEnd::kStopped);
  EXPECT_EQ(outcome.waitedMs, 2500u);
}

}  // namespace
