/*
 * Plays a service's reaction to a stop request, with the time passed in by the caller. Until
 * stopAt_ is set, each reply shows the initial state; an accepted stop sets it, and replies then
 * come from the script if there is one, else from the time elapsed. Only query moves the script
 * on. The deletion mark is independent of all this.
 */
#include "fake/service_model.h"

#include <algorithm>

namespace fake {
namespace {

platform::ServiceStatus record(std::uint32_t state, std::uint32_t accepted,
                               std::uint32_t checkPoint,
                               std::uint32_t waitHint) {
  return {kServiceWin32OwnProcess, state, accepted, 0, 0, checkPoint, waitHint};
}

platform::ServiceStatus junk() {
  constexpr std::uint32_t kJunk = 0xCDCDCDCD;
  return {kJunk, kJunk, kJunk, kJunk, kJunk, kJunk, kJunk};
}

}  // namespace

// marked_ reads behaviour_, not the parameter, which has been moved from by then; behaviour_ must
// stay declared before marked_.
ServiceModel::ServiceModel(std::string name, ServiceBehaviour behaviour)
    : name_(std::move(name)),
      behaviour_(std::move(behaviour)),
      marked_(behaviour_.markedForDeletion) {}

platform::ServiceStatus ServiceModel::beforeStop() const {
  const bool running = behaviour_.initialState == platform::kServiceRunning;
  return record(behaviour_.initialState,
                running && behaviour_.acceptsStop ? kServiceAcceptStop : 0, 0,
                0);
}

platform::ServiceStatus ServiceModel::timedStatus(std::uint64_t now) const {
  // Needs stopAt_ set and now no earlier than it, or the unsigned difference wraps.
  const std::uint64_t elapsed = now - *stopAt_;
  if (elapsed < behaviour_.reportsStoppingAfterMs) {
    return beforeStop();
  }
  if (elapsed >= behaviour_.stopDurationMs) {
    return record(platform::kServiceStopped, 0, 0, 0);
  }
  // With a rise every 500 ms, 1200 ms elapsed gives 1 + 2 = 3.
  const std::uint64_t every = behaviour_.checkPointEveryMs;
  const auto checkPoint =
      static_cast<std::uint32_t>(1 + (every == 0 ? 0 : elapsed / every));
  return record(platform::kServiceStopPending, 0, checkPoint,
                behaviour_.waitHintMs);
}

platform::ServiceStatus ServiceModel::current(std::uint64_t now) const {
  if (!stopAt_) {
    return beforeStop();
  }
  if (!behaviour_.script.empty()) {
    return behaviour_.script[scriptIndex_];
  }
  return timedStatus(now);
}

platform::Error ServiceModel::stop(std::uint64_t now,
                                   platform::ServiceStatus& reply) {
  const platform::ServiceStatus status = current(now);
  reply = status;
  // Tested before stopAt_, so a repeated stop gets "not active" once the service has stopped and
  // "cannot accept" while it is still stopping.
  if (status.currentState == platform::kServiceStopped) {
    return platform::kErrorServiceNotActive;
  }
  if (stopAt_) {
    return platform::kErrorServiceCannotAcceptCtrl;
  }
  if (!behaviour_.acceptsStop) {
    reply = junk();
    return behaviour_.stopRefusal;
  }
  stopAt_ = now;
  reply = current(now);
  return platform::kErrorSuccess;
}

platform::ServiceStatus ServiceModel::query(std::uint64_t now) {
  if (stopAt_ && !behaviour_.script.empty()) {
    // The first query after the stop gives record 1, as the stop reply gave record 0; the last
    // index is the limit.
    scriptIndex_ = std::min(scriptIndex_ + 1, behaviour_.script.size() - 1);
  }
  return current(now);
}

platform::Error ServiceModel::markForDeletion() {
  if (marked_) {
    return platform::kErrorServiceMarkedForDelete;
  }
  if (behaviour_.deleteError != 0) {
    return behaviour_.deleteError;
  }
  marked_ = true;
  return platform::kErrorSuccess;
}

std::uint32_t ServiceModel::state(std::uint64_t now) const {
  return current(now).currentState;
}

}  // namespace fake
