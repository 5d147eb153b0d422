// What the program relies on of named mutexes: a new name is created free
// and taken at once; a name another process holds is opened (reported as
// existing) and waited for until it lets go, and a wait on it ends at its
// timeout; a holder that ends without releasing leaves it abandoned to the
// next waiter, who then owns it; a descriptor decides who may open the
// name; the name goes with its last handle.
#include <string>

#include "contract/contract_test.h"
#include "platform/handles.h"

namespace contract {
namespace {

constexpr std::uint32_t kAccess =
    platform::kSynchronize | platform::kMutexModifyState;
// The program's own descriptor: the local system account and the
// administrators, nothing for anyone else.
constexpr const char16_t* kSystemAndAdministrators =
    u"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
// A descriptor that admits only the guests, which the test's account is
// not among.
constexpr const char16_t* kGuestsOnly = u"D:P(A;;GA;;;BG)";
// Long enough for another process to act; a wait that should return at
// once never comes near it.
constexpr std::uint32_t kPatientMs = 30000;

class SynchronizationContract : public ContractTest {
 protected:
  // Creates or opens name with the descriptor; the result of the creation.
  platform::Error Create(const std::u16string& name, const char16_t* sddl,
                         platform::MutexOwner& mutex) {
    platform::SecurityDescriptorOwner descriptor(sync);
    EXPECT_EQ(sync.convertStringSecurityDescriptorToSecurityDescriptor(
                  sddl, platform::kSddlRevision1, descriptor.receive()),
              platform::kErrorSuccess);
    const platform::SecurityAttributes attributes{descriptor.get(), false};
    return sync.createMutexEx(&attributes, name.c_str(), 0, kAccess,
                              mutex.receive());
  }
  std::uint32_t Wait(const platform::MutexOwner& mutex,
                     std::uint32_t milliseconds) {
    std::uint32_t result = platform::kWaitFailed;
    EXPECT_EQ(sync.waitForSingleObject(mutex.get(), milliseconds, result),
              platform::kErrorSuccess);
    return result;
  }

  platform::Synchronization& sync = world->synchronization();
  const std::u16string name = world->uniqueMutexName();
};

TEST_F(SynchronizationContract, ANewNameIsCreatedFreeAndTakenAtOnce) {
  platform::MutexOwner mutex(sync);
  ASSERT_EQ(Create(name, kSystemAndAdministrators, mutex),
            platform::kErrorSuccess);
  ASSERT_TRUE(mutex.valid());
  EXPECT_EQ(Wait(mutex, 0), platform::kWaitObject0);
  EXPECT_EQ(sync.releaseMutex(mutex.get()), platform::kErrorSuccess);
  EXPECT_EQ(sync.releaseMutex(mutex.get()), platform::kErrorNotOwner);
  const platform::MutexHandle closed = mutex.release();
  EXPECT_EQ(sync.closeHandle(closed), platform::kErrorSuccess);
  EXPECT_EQ(sync.closeHandle(closed), platform::kErrorInvalidHandle);
}

TEST_F(SynchronizationContract, TheNameGoesWithItsLastHandle) {
  platform::MutexOwner first(sync);
  ASSERT_EQ(Create(name, kSystemAndAdministrators, first),
            platform::kErrorSuccess);
  platform::MutexOwner second(sync);
  EXPECT_EQ(Create(name, kSystemAndAdministrators, second),
            platform::kErrorAlreadyExists);
  EXPECT_TRUE(second.valid());
  first.reset();
  second.reset();
  platform::MutexOwner again(sync);
  EXPECT_EQ(Create(name, kSystemAndAdministrators, again),
            platform::kErrorSuccess);
}

TEST_F(SynchronizationContract, ANameHeldElsewhereIsWaitedForUntilLetGo) {
  const auto holder = world->holdMutexElsewhere(name);
  platform::MutexOwner mutex(sync);
  ASSERT_EQ(Create(name, kSystemAndAdministrators, mutex),
            platform::kErrorAlreadyExists);
  ASSERT_TRUE(mutex.valid());

  // The wait ends at its timeout: no sooner than about its length (the
  // tick count may lag a little on a busy machine), and not much later.
  constexpr std::uint32_t kTimeoutMs = 200;
  platform::Clock& clock = world->clock();
  const std::uint32_t before = clock.tickCount();
  EXPECT_EQ(Wait(mutex, kTimeoutMs), platform::kWaitTimeout);
  const auto elapsed = static_cast<std::uint32_t>(clock.tickCount() - before);
  EXPECT_GE(elapsed, kTimeoutMs / 2);
  EXPECT_LT(elapsed, kPatientMs);
  EXPECT_EQ(sync.releaseMutex(mutex.get()), platform::kErrorNotOwner);

  holder->release();
  EXPECT_EQ(Wait(mutex, kPatientMs), platform::kWaitObject0);
  EXPECT_EQ(sync.releaseMutex(mutex.get()), platform::kErrorSuccess);
}

TEST_F(SynchronizationContract, AHolderThatEndsWithoutReleasingAbandonsIt) {
  const auto holder = world->holdMutexElsewhere(name);
  platform::MutexOwner mutex(sync);
  ASSERT_EQ(Create(name, kSystemAndAdministrators, mutex),
            platform::kErrorAlreadyExists);
  holder->endWithoutReleasing();
  EXPECT_EQ(Wait(mutex, kPatientMs), platform::kWaitAbandoned);
  // The waiter owns it now, and it is abandoned no longer.
  EXPECT_EQ(sync.releaseMutex(mutex.get()), platform::kErrorSuccess);
  EXPECT_EQ(Wait(mutex, 0), platform::kWaitObject0);
  EXPECT_EQ(sync.releaseMutex(mutex.get()), platform::kErrorSuccess);
}

// The creator has its handle whatever the descriptor says; an opening is
// checked against it.
TEST_F(SynchronizationContract, TheDescriptorDecidesWhoMayOpenTheName) {
  platform::MutexOwner guests(sync);
  ASSERT_EQ(Create(name, kGuestsOnly, guests), platform::kErrorSuccess);
  EXPECT_TRUE(guests.valid());
  platform::MutexOwner refused(sync);
  EXPECT_EQ(Create(name, kSystemAndAdministrators, refused),
            platform::kErrorAccessDenied);
  EXPECT_FALSE(refused.valid());

  const std::u16string other = world->uniqueMutexName();
  platform::MutexOwner administrators(sync);
  ASSERT_EQ(Create(other, kSystemAndAdministrators, administrators),
            platform::kErrorSuccess);
  platform::MutexOwner opened(sync);
  EXPECT_EQ(Create(other, kSystemAndAdministrators, opened),
            platform::kErrorAlreadyExists);
  EXPECT_TRUE(opened.valid());
}

TEST_F(SynchronizationContract, AMalformedDescriptorIsRefused) {
  platform::SecurityDescriptorOwner descriptor(sync);
  EXPECT_NE(
      sync.convertStringSecurityDescriptorToSecurityDescriptor(
          u"D:P(A;;GA;;;SY", platform::kSddlRevision1, descriptor.receive()),
      platform::kErrorSuccess);
  EXPECT_FALSE(descriptor.valid());
}

}  // namespace
}  // namespace contract
