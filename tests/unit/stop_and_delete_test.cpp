/*
 * Stops, waits for and deletes the agent's service on a fake machine whose clock is virtual, so
 * that waits of minutes take no real time. A test describes how the service behaves when asked to
 * stop, runs the removal, then reads the outcome back from the machine's call log, clock, service
 * table and message boxes. The clock starts at 0 and moves with the program's sleeps, so its final
 * value is the length of the wait unless a test moves it by other means. Two tests run the whole
 * program to check the order of its steps around the wait, and two call the wait directly to check
 * its report lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "frame/app.h"
#include "product/constants.h"
#include "services/remove_service.h"
#include "services/stop_service_and_wait.h"
#include "support.h"

namespace {

// Short names for the two states the scripted services report.
constexpr std::uint32_t kStopped = platform::kServiceStopped;
constexpr std::uint32_t kPending = platform::kServiceStopPending;
// 2^40 ms is some 35 years. It serves the cases that a hint or the 30 s limit must end; where the
// checkpoint keeps rising only the bound can end the wait, and those use the finite value below.
constexpr std::uint64_t kForever = 1ull << 40;
// Far past the wait's bound, yet finite, so that a wait without the bound
// fails the test instead of never ending.
constexpr std::uint64_t kPastTheBound = 600000;

// RemoveService takes the application object, so it is called from inside a frame run. The report
// is default-constructed, since the tests that come through here check calls, time and boxes, not
// report lines.
void RemoveAgentService(fake::Machine& machine) {
  test::RunInFrame(machine, [](frame::CWinApp& self) {
    report::Report noReport;
    services::RemoveService(self, noReport, test::kAgentService);
  });
}

// The deletion was accepted: a stopped service is gone, one that still runs
// stays marked for deletion until it stops.
void ExpectDeletionAccepted(fake::Machine& machine) {
  // A service that is stopped but still listed takes this branch too and fails in it: once
  // stopped, being marked is not enough, it has to be gone.
  if (machine.services().state(test::kAgentService) ==
          platform::kServiceStopped ||
      !machine.services().exists(test::kAgentService)) {
    EXPECT_FALSE(machine.services().exists(test::kAgentService));
  } else {
    // A service outliving the wait ends here, such as one that needs 600000 ms to stop and is
    // deleted at the bound of 120000 ms.
    EXPECT_TRUE(machine.services().markedForDeletion(test::kAgentService));
  }
}

// Builds one entry of a behaviour's script. The script's first entry answers the stop request and
// the later ones the reads that follow; the read before the request is not taken from it.
platform::ServiceStatus Status(std::uint32_t state, std::uint32_t checkPoint,
                               std::uint32_t hint) {
  platform::ServiceStatus status;
  status.currentState = state;
  status.checkPoint = checkPoint;
  status.waitHint = hint;
  return status;
}

// One service behaviour with the wait it must produce. The times form a range because a stop is
// noticed only at the next poll, up to 100 ms late; equal ends mean that the wait has to finish on
// the exact millisecond.
struct StopCase {
  const char* name;
  fake::ServiceBehaviour behaviour;
  // True asks for exactly one ControlService call; a service found stopped is not asked to stop.
  bool stopRequested;
  std::uint64_t minWaitMs;  // virtual time spent, at least and at most
  std::uint64_t maxWaitMs;
  // Empty where the number of polls is not pinned down, and then the range of times alone is
  // checked.
  std::optional<std::size_t> sleeps;  // exact number of sleeps, when known
};

TEST(StopAndDelete, WaitFollowsTheServicesProgress) {
  // Three limits end a wait before the service has stopped: one hint without a checkpoint rise,
  // with the hint capped at 60000 ms; 30000 ms for a service that accepts the stop but still
  // reports running; and 120000 ms in all. Polls are 100 ms apart, so a stalled hint of 2000 gives
  // 20 sleeps and the bound 1200. With a hint of 60000 and a rise every 50000, the rise at 100000
  // would allow waiting until 160000, so the bound has to cut it.
  const StopCase cases[] = {
      {"already stopped", fake::ServiceBehaviour{.initialState = kStopped},
       false, 0, 0, 0},
      {"stops at once", fake::ServiceBehaviour{}, true, 0, 0, 0},
      {"rising checkpoints",
       fake::ServiceBehaviour{.stopDurationMs = 3000,
                              .waitHintMs = 1000,
                              .checkPointEveryMs = 500},
       true, 3000, 3100, std::nullopt},
      {"stalled checkpoint: one hint",
       fake::ServiceBehaviour{.stopDurationMs = kForever, .waitHintMs = 2000},
       true, 2000, 2000, 20},
      {"huge hint is capped",
       fake::ServiceBehaviour{.stopDurationMs = kForever,
                              .waitHintMs = 0xFFFFFFF0u},
       true, 60000, 60000, 600},
      {"largest hint is capped though the service stops later",
       fake::ServiceBehaviour{.stopDurationMs = 90000,
                              .waitHintMs = 0xFFFFFFFFu},
       true, 60000, 60000, 600},
      {"checkpoint rising past the bound: the wait ends at it",
       fake::ServiceBehaviour{.stopDurationMs = kPastTheBound,
                              .waitHintMs = 1000,
                              .checkPointEveryMs = 500},
       true, 120000, 120000, 1200},
      {"stops just before the bound",
       fake::ServiceBehaviour{.stopDurationMs = 119900,
                              .waitHintMs = 1000,
                              .checkPointEveryMs = 500},
       true, 119900, 119900, 1199},
      {"a hint that outlasts the bound is cut at it",
       fake::ServiceBehaviour{.stopDurationMs = kPastTheBound,
                              .waitHintMs = 60000,
                              .checkPointEveryMs = 50000},
       true, 120000, 120000, 1200},
      {"stopped early in a long hint",
       fake::ServiceBehaviour{.stopDurationMs = 200, .waitHintMs = 30000}, true,
       200, 300, std::nullopt},
      {"reports stopping 300 ms after it accepted the stop: waited for",
       fake::ServiceBehaviour{.stopDurationMs = 1300,
                              .waitHintMs = 1000,
                              .checkPointEveryMs = 200,
                              .reportsStoppingAfterMs = 300},
       true, 1300, 1400, std::nullopt},
      {"accepts the stop and never moves: re-read for 30 s",
       fake::ServiceBehaviour{.stopDurationMs = kForever,
                              .reportsStoppingAfterMs = kForever},
       true, 30000, 30000, 300},
      {"hint 0 polls without pause while the checkpoint rises",
       fake::ServiceBehaviour{
           .script = {Status(kPending, 0, 0), Status(kPending, 1, 0),
                      Status(kPending, 2, 0), Status(kPending, 3, 0),
                      Status(kStopped, 0, 0)}},
       true, 0, 0, 0},
      {"hint 0 with a stalled checkpoint ends at once",
       fake::ServiceBehaviour{
           .script = {Status(kPending, 5, 0), Status(kPending, 5, 0)}},
       true, 0, 0, 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case puts the clock back to 0 and empties the log, which the absolute
    // times and call counts below depend on.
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
    // Even under a hint of a minute no single pause may exceed 100 ms; otherwise a service that
    // stops after 200 ms of a 30000 ms hint would be noticed far too late.
    for (const fake::Call& sleep : machine.log().calls("Sleep")) {
      EXPECT_LE(std::stoul(sleep.args.at(0)), 100u);
    }
    // The deletion is asked for once however the wait ended: stopped, stalled or cut at the bound.
    EXPECT_EQ(machine.log().count("DeleteService"), 1u);
    ExpectDeletionAccepted(machine);
    EXPECT_TRUE(machine.desktop().messageBoxes().empty());
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

TEST(StopAndDelete, OpensWithAllAccessAndClosesServiceThenManager) {
  test::ProductMachine machine;
  machine.services().add(test::kAgentService);
  RemoveAgentService(machine);
  // 0xF003F is the service manager's full access mask and 0xF01FF, below, the service's.
  EXPECT_EQ(test::CallArgs(machine.log(), "OpenSCManagerA"),
            (std::vector<std::string>{"0xF003F"}));
  EXPECT_EQ(machine.log().calls("OpenServiceA").at(0).args.at(1), "0xF01FF");
  const std::vector<fake::Call> closes =
      machine.log().calls("CloseServiceHandle");
  // The size is asserted because the two entries are indexed next. The service's handle has to be
  // closed before the manager's, through which it was opened.
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_NE(closes[0].args.at(0), "SCManager");
  EXPECT_EQ(closes[1].args.at(0), "SCManager");
}

TEST(StopAndDelete, AServiceAlreadyMarkedForDeletionCountsAsDeleted) {
  test::ProductMachine machine;
  // DeleteService fails here with the error for a service already marked. That is the state the
  // run wants, so no message box may appear and both handles must still be closed.
  machine.services().add(
      test::kAgentService,
      {.deleteError = platform::kErrorServiceMarkedForDelete});
  RemoveAgentService(machine);
  EXPECT_TRUE(machine.desktop().messageBoxes().empty());
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

// Any other refusal shows the text alone, after both handles are closed.
TEST(StopAndDelete, ARefusedDeletionIsReportedOnceTheHandlesAreClosed) {
  test::ProductMachine machine;
  machine.services().add(test::kAgentService,
                         {.deleteError = platform::kErrorAccessDenied});
  RemoveAgentService(machine);

  // Asserted, not expected, since the reference below would be invalid if no box had been shown.
  ASSERT_EQ(machine.desktop().messageBoxes().size(), 1u);
  const fake::MessageBoxRecord& box = machine.desktop().messageBoxes()[0];
  // The text ends in a blank, with neither a service name nor an error code after it.
  EXPECT_EQ(box.text, "Failed to delete service ");
  EXPECT_EQ(box.caption, "UninstallAgent");
  EXPECT_EQ(box.type, 0x30u);
  // The count was recorded while the box was up. MessageBoxA does not return until it is answered,
  // so a handle kept across it would stay open for as long as nobody answers.
  EXPECT_EQ(box.openHandles, 0u);
  EXPECT_GT(test::FirstCall(machine.log(), "MessageBoxA"),
            test::FirstCall(machine.log(), "CloseServiceHandle", "SCManager"));
}

// Whether someone can answer the box is read only for a refusal, once both
// handles are closed: the session of the process's own id, then, outside
// session 0, the flags (UOI_FLAGS) of the process's window station.
TEST(StopAndDelete, TheDesktopIsReadForARefusalOnly) {
  test::ProductMachine deleted;
  // An accepted deletion has nothing to show, so neither the session nor the window station may be
  // asked about.
  deleted.services().add(test::kAgentService);
  RemoveAgentService(deleted);
  EXPECT_EQ(deleted.log().count("ProcessIdToSessionId"), 0u);
  EXPECT_EQ(deleted.log().count("GetProcessWindowStation"), 0u);

  test::ProductMachine interactive;
  // A distinctive process id proves that the session asked for is that of the program's own
  // process: the same 777 must turn up as the call's argument.
  interactive.systemInfo().setProcessId(777);
  interactive.services().add(test::kAgentService,
                             {.deleteError = platform::kErrorAccessDenied});
  RemoveAgentService(interactive);
  const fake::CallLog& log = interactive.log();
  EXPECT_EQ(test::CallArgs(log, "ProcessIdToSessionId"),
            (std::vector<std::string>{"777"}));
  EXPECT_EQ(log.count("GetProcessWindowStation"), 1u);
  // The trailing 1 is the value of UOI_FLAGS, the query that tells whether a window station is
  // visible.
  EXPECT_EQ(test::CallArgs(log, "GetUserObjectInformationW"),
            (std::vector<std::string>{
                fake::hex(fake::kProcessWindowStation.value) + " 1"}));
  EXPECT_GT(test::FirstCall(log, "ProcessIdToSessionId"),
            test::FirstCall(log, "CloseServiceHandle", "SCManager"));
  // The flags have to be known before the box is shown, because they decide whether it is shown at
  // all.
  EXPECT_LT(test::FirstCall(log, "GetUserObjectInformationW"),
            test::FirstCall(log, "MessageBoxA"));
  EXPECT_EQ(interactive.desktop().messageBoxes().size(), 1u);

  test::ProductMachine sessionZero;
  // Session 0 has no user at a desktop, so a box there could hold the run for ever. The session
  // alone settles it: the window station is not consulted and the refusal stays without a box.
  sessionZero.systemInfo().setSessionId(0);
  sessionZero.services().add(test::kAgentService,
                             {.deleteError = platform::kErrorAccessDenied});
  RemoveAgentService(sessionZero);
  EXPECT_EQ(sessionZero.log().count("ProcessIdToSessionId"), 1u);
  EXPECT_EQ(sessionZero.log().count("GetProcessWindowStation"), 0u);
  EXPECT_TRUE(sessionZero.desktop().messageBoxes().empty());
  EXPECT_EQ(sessionZero.openHandleCount(), 0u);
}

TEST(StopAndDelete, NothingHappensWithoutTheServiceOrTheManager) {
  // This machine has no agent service, so opening it fails. An absent service is no error to the
  // user: no deletion, no box, and the manager's handle is still closed.
  test::ProductMachine missing;
  RemoveAgentService(missing);
  EXPECT_EQ(missing.log().count("DeleteService"), 0u);
  EXPECT_TRUE(missing.desktop().messageBoxes().empty());
  EXPECT_EQ(missing.openHandleCount(), 0u);

  test::ProductMachine refused;
  refused.services().add(test::kAgentService);
  // Without the manager there is no handle to open a service through, so the removal ends before
  // OpenServiceA and leaves the service as it was, again without a box.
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
  unreadable.services().add(
      test::kAgentService,
      fake::ServiceBehaviour{.stopDurationMs = 500, .waitHintMs = 1000});
  // The last argument limits the fault to one call, the read before the stop request; the reads of
  // the wait succeed, and so the stop after 500 ms is seen within one poll.
  unreadable.faults().fail("QueryServiceStatus", platform::kErrorAccessDenied,
                           {}, 1);
  RemoveAgentService(unreadable);
  EXPECT_EQ(unreadable.log().count("ControlService"), 1u);
  EXPECT_GE(unreadable.clock().now(), 500u);
  EXPECT_LE(unreadable.clock().now(), 600u);
  ExpectDeletionAccepted(unreadable);

  // A running service that refuses the stop gives nothing to wait for: the clock stays at 0 and
  // the deletion is requested all the same.
  test::ProductMachine noStop;
  noStop.services().add(test::kAgentService, {.acceptsStop = false});
  RemoveAgentService(noStop);
  EXPECT_EQ(noStop.clock().now(), 0u);
  EXPECT_EQ(noStop.log().count("DeleteService"), 1u);
}

// A stop request refused because the service is already stopping (asked
// by someone else) does not end the wait: it is read anew and followed.
TEST(StopAndDelete, AServiceAlreadyStoppingIsWaitedFor) {
  test::ProductMachine machine;
  machine.services().add(test::kAgentService,
                         fake::ServiceBehaviour{.stopDurationMs = 3000,
                                                .waitHintMs = 1000,
                                                .checkPointEveryMs = 500});
  {
    // Plays the other party that asked for the stop first, at time 0. The handles close with the
    // block, so they do not hold the service open when the program comes to delete it.
    const test::OpenedService agent(machine);
    platform::ServiceStatus reply;
    ASSERT_EQ(machine.services().controlService(
                  agent.service.get(), platform::kServiceControlStop, reply),
              0u);
  }
  // The program arrives 500 ms into the stop. The log is cleared after it so that the
  // ControlService calls counted below are the program's own.
  machine.clock().advance(500);
  machine.log().clear();

  RemoveAgentService(machine);
  const std::vector<fake::Call> stops = machine.log().calls("ControlService");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].result, platform::kErrorServiceCannotAcceptCtrl);
  // The 3000 ms run from the first request, not the program's, so the program itself waits about
  // 2500 ms.
  EXPECT_GE(machine.clock().now(), 3000u);  // deleted once stopped
  EXPECT_LE(machine.clock().now(), 3100u);
  ExpectDeletionAccepted(machine);
}

// A service that reports stop-pending only from its worker thread replies
// "running" to the stop request: the run waits until it has stopped, so the
// setup library's entry and the cleanup never meet a live agent.
TEST(StopAndDelete, AStopAcceptedWhileRunningIsWaitedForBeforeTheRunGoesOn) {
  auto machine = test::AgentMachine(
      {.service = fake::ServiceBehaviour{.stopDurationMs = 1300,
                                         .waitHintMs = 1000,
                                         .checkPointEveryMs = 200,
                                         .reportsStoppingAfterMs = 300}});
  // The whole program runs here, because the point is what comes after the wait: the setup
  // library's entry must not be called until the service has stopped and been deleted.
  const std::vector<std::string> lines = test::RunLines(*machine);
  const std::string service = "Service \"Client Agent for Brimvale\": ";
  const auto waited =
      std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(service + "wait ended: ", 0) == 0;
      });
  // The iterator is dereferenced below, so a missing line has to end the test here.
  ASSERT_NE(waited, lines.end()) << test::Joined(lines);
  // Only the start of the line is compared; the summary of the reads after it is left to the tests
  // of the report's wording.
  EXPECT_EQ(waited->rfind(service + "wait ended: stopped, after 1300 ms; ", 0),
            0u)
      << *waited;
  EXPECT_LT(test::FirstCall(machine->log(), "DeleteService"),
            test::FirstCall(machine->log(), "SetupEntry101"));
  EXPECT_FALSE(machine->services().exists(test::kAgentService));
  // The reply carries a hint of 0. From a service that is stop pending, a hint of 0 and an unmoved
  // checkpoint end the wait at once; this one still says running, so it is read again until it
  // reports stopping, 300 ms later.
  EXPECT_TRUE(test::Has(lines,
                        "Service \"Client Agent for Brimvale\": stop "
                        "requested: accepted; reply: running, "
                        "checkpoint 0, wait hint 0 ms"))
      << test::Joined(lines);
  EXPECT_EQ(lines.back(), "Result: complete");
}

// A hint of 0 re-reads without pause; when each read takes time and the
// checkpoint rises between reads, the bound still ends the wait.
TEST(StopAndDelete, SlowReadsWithAHintOfZeroAreHeldToTheBound) {
  constexpr std::uint64_t kReadMs = 7;
  test::ProductMachine machine;
  // No hint is given, so it is 0, and a checkpoint rising every 5 ms has moved at each read 7 ms
  // apart. No read therefore sees a stall, and only the bound is left to end the wait.
  machine.services().add(test::kAgentService,
                         fake::ServiceBehaviour{.stopDurationMs = kPastTheBound,
                                                .checkPointEveryMs = 5});
  fake::FakeClock& clock = machine.clock();
  // With no sleeps, this hook is what moves the clock; without it time would stand still and the
  // wait would never reach its bound. Returning success means that no fault is injected into the
  // call.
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
  // Measured from the stop request and not from 0, since the read before the request has already
  // taken 7 ms.
  EXPECT_GE(machine.clock().now(), *requested + 120000);
  // The last read of the wait, and the one after the deletion.
  EXPECT_LE(machine.clock().now(), *requested + 120000 + 2 * kReadMs);
  ExpectDeletionAccepted(machine);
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
  // One service for each way a wait can end: by a hint, by the stop itself, and by the bound.
  const WrapCase services[] = {
      {"stalled checkpoint: one hint",
       fake::ServiceBehaviour{.stopDurationMs = kPastTheBound,
                              .waitHintMs = 2000},
       2000, 2000},
      {"rising checkpoints until stopped",
       fake::ServiceBehaviour{.stopDurationMs = 3000,
                              .waitHintMs = 1000,
                              .checkPointEveryMs = 500},
       3000, 3100},
      {"checkpoint rising past the bound: the bound",
       fake::ServiceBehaviour{.stopDurationMs = kPastTheBound,
                              .waitHintMs = 1000,
                              .checkPointEveryMs = 500},
       120000, 120000},
  };
  // The count passes 2^32 after 1, 1000, 60001 and 119999 ms: at the start, halfway through the
  // 2000 ms hint, midway to the bound and 1 ms before it. Elapsed time has to be an unsigned
  // 32-bit difference: from 0xFFFFFFFF, 100 ms later the count is 99, and 99 - 0xFFFFFFFF wraps to
  // 100. Comparing against a computed end tick would go wrong here.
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
      // The virtual clock is 64 bits wide and does not wrap, so it measures the wait independently
      // of the tick count under test.
      EXPECT_GE(machine.clock().now(), c.minWaitMs);
      EXPECT_LE(machine.clock().now(), c.maxWaitMs);
      ExpectDeletionAccepted(machine);
    }
  }
}

// A service that keeps raising its checkpoint holds the whole program for
// the bound only: it is deleted, and the rest of the run follows in order.
TEST(StopAndDelete, AnEndlessStopHoldsTheRunForTheBoundOnly) {
  test::ProductMachine machine;
  machine.desktop().addWindow(test::kAdminTitle);
  machine.services().add(test::kAgentService,
                         fake::ServiceBehaviour{.stopDurationMs = kPastTheBound,
                                                .waitHintMs = 1000,
                                                .checkPointEveryMs = 500});
  test::AddAgentRegistry(machine.registry());
  // Three of these files are for the cleanup to remove, two of them along with their directories;
  // DeIsL1.isu has to survive it.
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
  // The steps in the order they must first appear in the log: stop, delete, the setup library's
  // entry, the cleanup of the files, the pause, the launch, and last the registry keys.
  const std::vector<long> order = {
      test::FirstCall(log, "ControlService"),
      test::FirstCall(log, "DeleteService"),
      test::FirstCall(log, "SetupEntry101"),
      test::FirstCallOn(log, "GetFileInformationByHandleEx", "C:\\Agent\\LOG"),
      test::FirstCall(log, "Sleep", "2000"),
      test::FirstCall(log, "CreateProcessW"),
      test::FirstCall(log, "RegDeleteKeyA"),
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    // A call that never happened has index -1, which would pass the comparison below as earlier
    // than its successor, so its absence is checked on its own.
    EXPECT_NE(order[i], -1) << "step " << i;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i;
    }
  }
  // The service needs 600000 ms to stop and is still running at this point, so it must be marked
  // for deletion, not gone.
  ExpectDeletionAccepted(machine);
  EXPECT_TRUE(machine.desktop().messageBoxes().empty());
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\LOG"));
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\DRINFO"));
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\run.tmp"));
  EXPECT_TRUE(machine.files().exists("C:\\Agent\\DeIsL1.isu"));
  EXPECT_EQ(machine.processes().launches().size(), 1u);
  EXPECT_FALSE(machine.registry().keyExists(test::kMakerKey));
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

// A machine that stalls (a busy boot, a paused virtual machine) stalls the
// service with it: the time a poll overran its pause by more than the stall
// allowance is not counted against the hint, and the report says how much
// was left out; the bound still counts all time.
TEST(StopAndDelete, TimeTheMachineStalledIsNotCountedAgainstTheHint) {
  constexpr std::uint32_t kHint = 2000;
  // The service was frozen with the machine: the read after the stall shows
  // the checkpoint before it, the next one a rise, then it stops.
  const std::vector<platform::ServiceStatus> frozenThenStops = {
      Status(kPending, 1, kHint), Status(kPending, 1, kHint),
      Status(kPending, 2, kHint), Status(kStopped, 0, 0)};
  // Never raises its checkpoint.
  const std::vector<platform::ServiceStatus> stalled = {
      Status(kPending, 1, kHint)};
  const std::vector<platform::ServiceStatus> stalledLongHint = {
      Status(kPending, 1, product::kMaxWaitHintMs)};
  struct StallCase {
    const char* name;
    std::vector<platform::ServiceStatus> script;
    // Given the virtual time at which a sleep begins, returns how many milliseconds the machine
    // stalls on top of it.
    std::function<std::uint64_t(std::uint64_t)> stall;
    std::uint64_t waitedMs;  // virtual time at the wait's end
    std::string ended;       // the wait-ended line from "wait ended: "
  };
  // The clock is still at 0 when the first poll sleeps, so testing for 0 stalls that poll and none
  // after it.
  const auto firstSleep = [](std::uint64_t ms) {
    return [ms](std::uint64_t now) { return now == 0 ? ms : 0; };
  };
  const auto everySleep = [](std::uint64_t ms) {
    return [ms](std::uint64_t) { return ms; };
  };
  // An overrun beyond the allowance is left out whole. A first poll of 100 + 5000 ms counts as 100
  // watched, so a 2000 ms hint needs 19 more polls: 20 reads, ending at 7000. An overrun of 900 is
  // within the allowance and counts: 1000 ms, then 10 polls, 11 reads, ending at 2000. With 4900
  // on every poll, 24 polls of 5000 reach the bound, 24 * 4900 = 117600 is left out, and the 2400
  // watched are far from the 60000 ms hint.
  const StallCase cases[] = {
      {"a 5 s stall in the first poll: the next read's rise counts",
       frozenThenStops, firstSleep(5000), 5300,
       "stopped, after 5300 ms; 3 status reads, first: stop pending, "
       "checkpoint 1, wait hint 2000 ms; last: stopped, checkpoint 0, wait "
       "hint 0 ms; 5000 ms not counted against the wait hints (the machine "
       "stalled)"},
      {"a stall within the allowance counts as watched time", stalled,
       firstSleep(900), 2000,
       "no progress within a wait hint, after 2000 ms; 11 status reads, "
       "first: stop pending, checkpoint 1, wait hint 2000 ms; last: stop "
       "pending, checkpoint 1, wait hint 2000 ms"},
      {"a stalled checkpoint still ends after a hint of watched time", stalled,
       firstSleep(5000), 7000,
       "no progress within a wait hint, after 7000 ms; 20 status reads, "
       "first: stop pending, checkpoint 1, wait hint 2000 ms; last: stop "
       "pending, checkpoint 1, wait hint 2000 ms; 5000 ms not counted "
       "against the wait hints (the machine stalled)"},
      {"every poll stalls: the bound still ends the wait", stalledLongHint,
       everySleep(4900), 120000,
       "at the bound of 120 s after the stop request, after 120000 ms; 24 "
       "status reads, first: stop pending, checkpoint 1, wait hint 60000 "
       "ms; last: stop pending, checkpoint 1, wait hint 60000 ms; 117600 ms "
       "not counted against the wait hints (the machine stalled)"},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto machine = test::CleanMachine();
    machine->services().add(test::kAgentService,
                            fake::ServiceBehaviour{.script = c.script});
    machine->clock().setStall(c.stall);
    {
      // The report and the service's handles are destroyed at the end of this block, before the
      // lines are read back and the open handles counted.
      report::Report report = test::StartStepReport(*machine);
      const test::OpenedService agent(*machine);
      services::StopServiceAndWait(machine->services(), machine->clock(),
                                   report, "S: ", agent.service.get());
    }
    EXPECT_EQ(machine->clock().now(), c.waitedMs);
    const std::vector<std::string> lines = test::StepLines(*machine);
    ASSERT_FALSE(lines.empty());
    // The whole line is compared, so the case within the allowance also proves that no remark
    // about a stall is added when nothing was left out.
    EXPECT_EQ(lines.back(), "S: wait ended: " + c.ended);
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

// However often the wait reads the status, the report gets one line about
// the reads: how many, the first and the last; the end and the time too.
TEST(StopAndDelete, TheWaitCondensesItsReadsIntoOneLine) {
  auto machine = test::CleanMachine();
  // A checkpoint that rises every 50 ms changes twice between polls, so a report with a line for
  // each change would grow long; the expected text below has a single line for all the reads.
  machine->services().add(
      test::kAgentService,
      {.stopDurationMs = 2500, .waitHintMs = 1000, .checkPointEveryMs = 50});
  {
    report::Report report = test::StartStepReport(*machine);
    const test::OpenedService agent(*machine);
    services::StopServiceAndWait(machine->services(), machine->clock(), report,
                                 "S: ", agent.service.get());
  }
  // Every read but the first, before the stop request: every 100 ms.
  EXPECT_EQ(machine->log().count("QueryServiceStatus"), 26u);
  // The stop takes 2500 ms at 100 ms a poll, hence 25 reads in the last line; the read before the
  // request has a line of its own. The reply shows checkpoint 1, and the first read, 100 ms and
  // two rises later, shows 3.
  EXPECT_EQ(test::StepLines(*machine),
            (std::vector<std::string>{
                "S: state before: running, checkpoint 0, wait hint 0 ms",
                "S: stop requested: accepted; reply: stop pending, checkpoint "
                "1, wait hint 1000 ms",
                "S: wait ended: stopped, after 2500 ms; 25 status reads, "
                "first: stop pending, checkpoint 3, wait hint 1000 ms; last: "
                "stopped, checkpoint 0, wait hint 0 ms",
            }));
  EXPECT_EQ(machine->openHandleCount(), 0u);
}

}  // namespace
