// What the program relies on to tell whether anyone can answer a message
// box: the session of the process itself and the flags of its window
// station. The tests run as an ordinary process on a user's desktop (under
// Wine: session 1, the window station WinSta0 with WSF_VISIBLE alone), so
// they see the interactive side; the side no one sees is a service's, seen
// in the whole-program tests.
#include "contract/contract_test.h"

namespace contract {
namespace {

class InteractiveDesktopContract : public ContractTest {
 protected:
  platform::Desktop& Desktop() { return world->desktop(); }
  platform::SystemInfo& System() { return world->systemInfo(); }
};

TEST_F(InteractiveDesktopContract, TheProcessRunsOutsideSessionZero) {
  std::uint32_t session = 0;
  ASSERT_EQ(
      System().processIdToSessionId(System().getCurrentProcessId(), session),
      platform::kErrorSuccess);
  EXPECT_NE(session, 0u);
  std::uint32_t again = 0;
  ASSERT_EQ(
      System().processIdToSessionId(System().getCurrentProcessId(), again),
      platform::kErrorSuccess);
  EXPECT_EQ(again, session);
}

// The same handle every time, so asking for it opens nothing that would
// need closing.
TEST_F(InteractiveDesktopContract, TheWindowStationIsVisibleAndOneHandle) {
  platform::WindowStationHandle station;
  ASSERT_EQ(Desktop().getProcessWindowStation(station),
            platform::kErrorSuccess);
  EXPECT_NE(station, platform::WindowStationHandle{});
  platform::WindowStationHandle again;
  ASSERT_EQ(Desktop().getProcessWindowStation(again), platform::kErrorSuccess);
  EXPECT_EQ(again, station);

  platform::UserObjectFlags flags;
  flags.flags = 0xDEAD;
  ASSERT_EQ(
      Desktop().getUserObjectInformation(station, platform::kUoiFlags, flags),
      platform::kErrorSuccess);
  EXPECT_EQ(flags.flags, platform::kWsfVisible);
  EXPECT_FALSE(flags.inherit);
}

TEST_F(InteractiveDesktopContract, TheFlagsOfNoHandleAreInvalidHandle) {
  platform::UserObjectFlags flags;
  EXPECT_EQ(Desktop().getUserObjectInformation({}, platform::kUoiFlags, flags),
            platform::kErrorInvalidHandle);
}

}  // namespace
}  // namespace contract
