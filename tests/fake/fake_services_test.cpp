/*
 * Drives a service through opening, stopping and deletion on a fake machine and checks the status
 * records and errors that come back. The fixture holds one manager handle for the whole test, and
 * its teardown requires that no handle is left open, so each test closes the service handles it
 * takes. Time passes only when a test moves the machine's clock, directly or through watch(),
 * which makes timed stops exact.
 */
#include "fake/fake_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake/machine.h"

namespace fake {
namespace {

using platform::ServiceHandle;
using platform::ServiceStatus;

constexpr const char* kName = "Client Agent";

class FakeServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(services().openSCManager(platform::kScManagerAllAccess, manager),
              0u);
  }
  // The manager is closed first so that any handle still counted is one the test forgot; the call
  // log is printed to help find it.
  void TearDown() override {
    services().closeServiceHandle(manager);
    EXPECT_EQ(machine.openHandleCount(), 0u) << machine.log().text();
  }
  ServiceHandle open() {
    ServiceHandle service;
    EXPECT_EQ(services().openService(manager, kName,
                                     platform::kServiceAllAccess, service),
              0u);
    return service;
  }
  // The state and checkpoint of each query, one per sleep of stepMs.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> watch(
      ServiceHandle service, int queries, std::uint32_t stepMs) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (int i = 0; i < queries; ++i) {
      // Sleeps before the query, so the first record is the one seen stepMs after the call, not at
      // once.
      machine.clock().sleep(stepMs);
      ServiceStatus status;
      EXPECT_EQ(services().queryServiceStatus(service, status), 0u);
      seen.emplace_back(status.currentState, status.checkPoint);
    }
    return seen;
  }
  FakeServices& services() { return machine.services(); }

  Machine machine;
  platform::ScManagerHandle manager;
};

TEST_F(FakeServicesTest, TimedStopRisesCheckpointUntilStopped) {
  ServiceBehaviour behaviour;
  behaviour.stopDurationMs = 2500;
  behaviour.waitHintMs = 3000;
  behaviour.checkPointEveryMs = 1000;
  services().add(kName, behaviour);
  const ServiceHandle service = open();
  // Moves the clock off zero so that the recorded request time, 700, is a distinctive value.
  machine.clock().advance(700);

  ServiceStatus reply;
  ASSERT_EQ(
      services().controlService(service, platform::kServiceControlStop, reply),
      0u);
  EXPECT_EQ(reply.currentState, platform::kServiceStopPending);
  EXPECT_EQ(reply.waitHint, 3000u);
  EXPECT_EQ(services().stopRequestTime(kName), 700u);
  // The stop begins at 700 and takes 2500 ms, so it ends at 3200. The queries come at 1700, 2700
  // and 3700: after 1000 ms the checkpoint is 2, after 2000 ms it is 3, and the last query finds
  // the service stopped with checkpoint 0.
  EXPECT_EQ(watch(service, 3, 1000),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                {3, 2}, {3, 3}, {1, 0}}));
  EXPECT_EQ(
      services().controlService(service, platform::kServiceControlStop, reply),
      platform::kErrorServiceNotActive);
  services().closeServiceHandle(service);
}

TEST_F(FakeServicesTest, StalledCheckpointAndNeverStopping) {
  ServiceBehaviour behaviour;
  behaviour.stopDurationMs = kNeverStops;
  services().add(kName, behaviour);
  const ServiceHandle service = open();
  ServiceStatus reply;
  services().controlService(service, platform::kServiceControlStop, reply);
  // With no checkpoint interval set, the checkpoint stays at 1 through 200 seconds of waiting.
  EXPECT_EQ(
      watch(service, 2, 100000),
      (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 1}, {3, 1}}));
  // A service already stopping refuses a second stop with a different error from a stopped one,
  // which gives kErrorServiceNotActive.
  EXPECT_EQ(
      services().controlService(service, platform::kServiceControlStop, reply),
      platform::kErrorServiceCannotAcceptCtrl);
  services().closeServiceHandle(service);
}

TEST_F(FakeServicesTest, RefusedStopFillsTheRecordWithJunk) {
  ServiceBehaviour behaviour;
  behaviour.acceptsStop = false;
  services().add(kName, behaviour);
  const ServiceHandle service = open();
  ServiceStatus reply;
  EXPECT_EQ(
      services().controlService(service, platform::kServiceControlStop, reply),
      1052u);
  // After a refused stop the record holds filler instead of a state, so code that reads it without
  // checking the error gets a value that matches no real state.
  EXPECT_EQ(reply.currentState, 0xCDCDCDCDu);
  EXPECT_EQ(reply.waitHint, 0xCDCDCDCDu);
  // A refused stop leaves no request time behind, and the service keeps running.
  EXPECT_FALSE(services().stopRequested(kName));
  EXPECT_EQ(services().state(kName), platform::kServiceRunning);
  services().closeServiceHandle(service);
}

TEST_F(FakeServicesTest, ScriptedRecordsFollowOneAnotherAndTheLastRepeats) {
  ServiceBehaviour behaviour;
  // In each record the second number is the state and the sixth the checkpoint. The stop call uses
  // up the first record and the queries take the rest, so the third query repeats the last one.
  // The watch step is 0 because calls, not time, move the script on.
  behaviour.script = {{0x10, 3, 0, 0, 0, 1, 0},
                      {0x10, 3, 0, 0, 0, 2, 0},
                      {0x10, 1, 0, 0, 0, 0, 0}};
  services().add(kName, behaviour);
  const ServiceHandle service = open();
  ServiceStatus reply;
  services().controlService(service, platform::kServiceControlStop, reply);
  EXPECT_EQ(reply.checkPoint, 1u);
  EXPECT_EQ(watch(service, 3, 0),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                {3, 2}, {1, 0}, {1, 0}}));
  services().closeServiceHandle(service);
}

TEST_F(FakeServicesTest, DeletedServiceGoesWithItsLastHandle) {
  // Starts stopped, so that only the open handles keep the service in existence once it is marked.
  services().add(kName, {.initialState = platform::kServiceStopped});
  const ServiceHandle first = open();
  const ServiceHandle second = open();
  EXPECT_EQ(services().deleteService(first), 0u);
  // The mark belongs to the service, not the handle, so deleting through the second handle fails
  // as well.
  EXPECT_EQ(services().deleteService(second),
            platform::kErrorServiceMarkedForDelete);
  services().closeServiceHandle(first);
  EXPECT_TRUE(services().exists("client agent"));
  services().closeServiceHandle(second);
  EXPECT_FALSE(services().exists(kName));
  ServiceHandle gone;
  EXPECT_EQ(
      services().openService(manager, kName, platform::kServiceAllAccess, gone),
      platform::kErrorServiceDoesNotExist);
}

// A running service marked for deletion stays, with no handle open, until
// it stops.
TEST_F(FakeServicesTest, ADeletedServiceThatRunsStaysUntilItStops) {
  services().add(kName);
  const ServiceHandle service = open();
  EXPECT_EQ(services().deleteService(service), 0u);
  services().closeServiceHandle(service);
  EXPECT_TRUE(services().exists(kName));
  EXPECT_TRUE(services().markedForDeletion(kName));
  // Opening still works because a marked service that runs can be found by name.
  const ServiceHandle again = open();
  platform::ServiceStatus status;
  EXPECT_EQ(
      services().controlService(again, platform::kServiceControlStop, status),
      0u);
  EXPECT_TRUE(services().exists(kName));  // its handle is still open
  // The default behaviour stops at once, so closing this handle is enough to make the service go,
  // with no need to move the clock.
  services().closeServiceHandle(again);
  EXPECT_FALSE(services().exists(kName));
}

TEST_F(FakeServicesTest, ConfiguredDeletionErrorKeepsTheService) {
  ServiceBehaviour behaviour;
  behaviour.deleteError = platform::kErrorAccessDenied;
  services().add(kName, behaviour);
  const ServiceHandle service = open();
  // open() asks for full access, so this refusal comes from deleteError and not from a missing
  // right.
  EXPECT_EQ(services().deleteService(service), platform::kErrorAccessDenied);
  services().closeServiceHandle(service);
  EXPECT_TRUE(services().exists(kName));
}

}  // namespace
}  // namespace fake
