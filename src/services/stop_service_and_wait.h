// Stops an opened service and waits while its stop makes progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"

namespace services {

// One status read: the fields the wait looks at, or the read's error (the
// fields are then undefined).
struct StatusRead {
  platform::Error error = platform::kErrorSuccess;
  std::uint32_t state = 0;
  std::uint32_t checkPoint = 0;
  std::uint32_t waitHint = 0;
};

// Why the wait ended.
enum class WaitEnd {
  kAlreadyStopped,   // the first read said stopped: no stop request
  kStopped,          // the service reported stopped
  kLeftStopPending,  // it reported a state other than stopped and stopping
  kNoProgress,       // a wait hint passed without its checkpoint rising
  kBound,            // the overall bound after the stop request
  kUnreadable,       // a status read failed
};

// What the stop and its wait saw.
struct StopOutcome {
  StatusRead before;  // the first read, before any stop request
  bool stopRequested = false;
  platform::Error stopError = platform::kErrorSuccess;  // ControlService's
  StatusRead reply;  // the stop request's reply, when it was accepted
  // The reads after the stop request, in order: the first
  // kStopWaitReadsKept of them, and how many there were in all.
  std::vector<StatusRead> reads;
  std::size_t readCount = 0;
  // The last status seen: the first read, the reply, or the last read.
  StatusRead last;
  WaitEnd end = WaitEnd::kAlreadyStopped;
  // From the stop request to the end of the wait (0 without a request).
  std::uint32_t waitedMs = 0;
};

// Sends the stop request unless the service already reports stopped, then
// waits while it reports stop-pending and raises its checkpoint within each
// wait hint. Within a hint the status is re-read at a short interval, so
// the wait ends as soon as the service leaves stop-pending; a single hint
// is capped, and the whole wait ends at an overall bound counted from the
// stop request. A status that cannot be read ends the wait.
StopOutcome StopServiceAndWait(platform::Services& services,
                               platform::Clock& clock,
                               platform::ServiceHandle service);

}  // namespace services
