/*
 * Keeps two runs from working at the same time by means of a named mutex held for the lifetime of
 * a SingleRun. The constructor creates or opens the mutex, then waits for it up to a fixed bound;
 * the destructor releases it if the wait gained it. Only a timeout holds the run off: when the
 * mutex cannot be made, opened or waited for, the report says so and the run goes on unguarded.
 */
#include "app/single_run.h"

#include <string>

#include "product/constants.h"

namespace app {

namespace {

const std::string kLine = "Single run: ";
const std::string kUnguarded = "; the run goes on without waiting";

// The mutex's name as the report writes it (the name is ASCII).
std::string MutexName() {
  std::string name;
  for (const char16_t* unit = product::kSingleRunMutexName; *unit != 0;
       ++unit) {
    // Narrowing each unit keeps the character only while the name stays ASCII.
    name.push_back(static_cast<char>(*unit));
  }
  return name;
}

// Creates the mutex with the descriptor that admits only the local system
// account and the administrators, or opens it when the name exists
// (kErrorAlreadyExists, with the mutex set).
platform::Error CreateOrOpen(platform::Synchronization& synchronization,
                             platform::MutexOwner& mutex,
                             report::Report& report) {
  platform::SecurityDescriptorOwner descriptor(synchronization);
  const platform::Error built =
      synchronization.convertStringSecurityDescriptorToSecurityDescriptor(
          product::kSingleRunMutexSddl, platform::kSddlRevision1,
          descriptor.receive());
  if (built != platform::kErrorSuccess) {
    report.Line(kLine + "not guarded: the security descriptor of " +
                MutexName() + " could not be built " + report.InParens(built) +
                kUnguarded);
    return built;
  }
  const platform::SecurityAttributes attributes{descriptor.get(), false};
  // The 0 asks for no initial ownership, so a creator and an opener both gain the mutex through
  // the wait. The access asked for covers just waiting and releasing.
  const platform::Error created = synchronization.createMutexEx(
      &attributes, product::kSingleRunMutexName, 0,
      platform::kSynchronize | platform::kMutexModifyState, mutex.receive());
  if (created == platform::kErrorAccessDenied) {
    report.Line(kLine + "not guarded: " + MutexName() +
                " is an object this program may not open " +
                report.InParens(created) + kUnguarded);
  } else if (created != platform::kErrorSuccess &&
             created != platform::kErrorAlreadyExists) {
    report.Line(kLine + "not guarded: " + MutexName() +
                " could not be created or opened " + report.InParens(created) +
                kUnguarded);
  }
  // Failures have been reported by now, so the constructor can return without a line of its own.
  return created;
}

}  // namespace

std::string HeldOffLine() {
  return kLine + "waited " + std::to_string(product::kSingleRunWaitMs) +
         " ms for another run; nothing done";
}

SingleRun::SingleRun(platform::Synchronization& synchronization,
                     platform::Clock& clock, report::Report& report)
    : synchronization_(synchronization), mutex_(synchronization) {
  const platform::Error created = CreateOrOpen(synchronization, mutex_, report);
  if (created != platform::kErrorSuccess &&
      created != platform::kErrorAlreadyExists) {
    return;
  }
  const std::uint32_t started = clock.tickCount();
  std::uint32_t result = platform::kWaitFailed;
  const platform::Error failed = synchronization.waitForSingleObject(
      mutex_.get(), product::kSingleRunWaitMs, result);
  // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 10 gives 16 ms.
  const std::string waited =
      std::to_string(static_cast<std::uint32_t>(clock.tickCount() - started));
  if (failed != platform::kErrorSuccess) {
    report.Line(kLine + "not guarded: the wait for " + MutexName() +
                " failed " + report.InParens(failed) + kUnguarded);
  } else if (result == platform::kWaitTimeout) {
    goesOn_ = false;
    report.Line(HeldOffLine());
  } else if (result == platform::kWaitAbandoned) {
    // An abandoned mutex still passes to the waiter, so it is owned here and must be released like
    // any other.
    owned_ = true;
    report.Line(kLine + "an earlier run ended without finishing; waited " +
                waited + " ms");
  } else if (created == platform::kErrorAlreadyExists) {
    owned_ = true;
    report.Line(kLine + "another run held the machine; waited " + waited +
                " ms");
  } else {
    owned_ = true;
    report.Line(kLine + "no other run on this machine");
  }
}

SingleRun::~SingleRun() {
  // After a timeout or a failure this thread does not own the mutex, so there is nothing to
  // release. Ownership belongs to the thread that waited, so the object must be destroyed on the
  // thread that constructed it.
  if (owned_) {
    synchronization_.releaseMutex(mutex_.get());
  }
}

}  // namespace app
