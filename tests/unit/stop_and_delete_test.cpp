#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "frame/app.h"
#include "services/remove_service.h"
#include "support.h"

namespace {

constexpr std::uint32_t kStopped = platform::kServiceStopped;
constexpr std::uint32_t kPending = platform::kServiceStopPending;
constexpr std::uint64_t kForever = 1ull << 40;

// Runs a body inside the frame, as the program's own code runs.
struct Harness : frame::CWinApp {
  std::function<void(frame::CWinApp&)> body;
  bool InitInstance() override {
    body(*this);
    return false;
  }
};

void RemoveAgentService(fake::Machine& machine) {
  Harness app;
  app.body = [](frame::CWinApp& self) {
    services::RemoveService(self, test::kAgentService);
  };
  platform::Platform platform = machine.platform();
  frame::Run(app, platform);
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

}  // namespace
