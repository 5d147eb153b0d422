#include "services/stop_service_and_wait.h"

#include <algorithm>
#include <optional>

#include "product/constants.h"

namespace services {

namespace {

StatusRead Seen(platform::Error error, const platform::ServiceStatus& status) {
  if (error != platform::kErrorSuccess) {
    return {error, 0, 0, 0};
  }
  return {error, status.currentState, status.checkPoint, status.waitHint};
}

// Reads the status; each read after the stop request is recorded.
class StatusReader {
 public:
  StatusReader(platform::Services& services, platform::ServiceHandle service,
               StopOutcome& outcome)
      : services_(services), service_(service), outcome_(outcome) {}

  bool read(platform::ServiceStatus& status) {
    const platform::Error error =
        services_.queryServiceStatus(service_, status);
    outcome_.last = Seen(error, status);
    if (outcome_.stopRequested) {
      if (outcome_.reads.size() < product::kStopWaitReadsKept) {
        outcome_.reads.push_back(outcome_.last);
      }
      ++outcome_.readCount;
    } else {
      outcome_.before = outcome_.last;
    }
    return error == platform::kErrorSuccess;
  }

 private:
  platform::Services& services_;
  platform::ServiceHandle service_;
  StopOutcome& outcome_;
};

// How the wait ends once the service is no longer stopping.
WaitEnd EndFor(std::uint32_t state) {
  return state == platform::kServiceStopped ? WaitEnd::kStopped
                                            : WaitEnd::kLeftStopPending;
}

// Waits up to one wait hint, and no longer than left, re-reading the status
// at the poll interval (a hint of 0 re-reads once, at once). Returns
// nothing when the service is still stopping and raised its checkpoint
// within that time; otherwise why the wait ends: it left stop-pending, made
// no progress in time (within a hint cut at the bound, the bound), or its
// status could not be read. Tick differences are unsigned, so a wrap of the
// tick count changes nothing.
std::optional<WaitEnd> ProgressedWithinHint(StatusReader& reader,
                                            platform::Clock& clock,
                                            platform::ServiceStatus& status,
                                            std::uint32_t left) {
  const std::uint32_t checkPoint = status.checkPoint;
  const std::uint32_t uncut =
      std::min(status.waitHint, product::kMaxWaitHintMs);
  const std::uint32_t hint = std::min(uncut, left);
  const std::uint32_t start = clock.tickCount();
  for (;;) {
    const std::uint32_t elapsed = clock.tickCount() - start;
    if (elapsed < hint) {
      clock.sleep(std::min(hint - elapsed, product::kStatusPollIntervalMs));
    }
    if (!reader.read(status)) {
      return WaitEnd::kUnreadable;
    }
    if (status.currentState != platform::kServiceStopPending) {
      return EndFor(status.currentState);
    }
    if (status.checkPoint > checkPoint) {
      return std::nullopt;
    }
    if (clock.tickCount() - start >= hint) {
      return left <= uncut ? WaitEnd::kBound : WaitEnd::kNoProgress;
    }
  }
}

}  // namespace

StopOutcome StopServiceAndWait(platform::Services& services,
                               platform::Clock& clock,
                               platform::ServiceHandle service) {
  StopOutcome outcome;
  StatusReader reader(services, service, outcome);
  platform::ServiceStatus status;
  const bool known = reader.read(status);
  if (known && status.currentState == platform::kServiceStopped) {
    return outcome;  // kAlreadyStopped
  }
  // The stop request goes out whether or not the first read worked. The
  // reply to a refused request is undefined, so the status is read anew; a
  // status that cannot be read at all means no wait.
  const std::uint32_t requested = clock.tickCount();
  outcome.stopRequested = true;
  outcome.stopError =
      services.controlService(service, platform::kServiceControlStop, status);
  if (outcome.stopError == platform::kErrorSuccess) {
    outcome.reply = Seen(outcome.stopError, status);
    outcome.last = outcome.reply;
  } else if (!reader.read(status)) {
    outcome.end = WaitEnd::kUnreadable;
    outcome.waitedMs = clock.tickCount() - requested;
    return outcome;
  }
  // Each rise of the checkpoint opens a new hint, up to the overall bound
  // counted from the stop request.
  outcome.end = EndFor(status.currentState);
  while (status.currentState == platform::kServiceStopPending) {
    const std::uint32_t waited = clock.tickCount() - requested;
    if (waited >= product::kMaxStopWaitMs) {
      outcome.end = WaitEnd::kBound;
      break;
    }
    const std::optional<WaitEnd> end = ProgressedWithinHint(
        reader, clock, status, product::kMaxStopWaitMs - waited);
    if (end) {
      outcome.end = *end;
      break;
    }
  }
  outcome.waitedMs = clock.tickCount() - requested;
  return outcome;
}

}  // namespace services
