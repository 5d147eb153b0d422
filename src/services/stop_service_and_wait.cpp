#include "services/stop_service_and_wait.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "product/constants.h"
#include "services/service_state_name.h"

namespace services {

namespace {

// Why the wait ended.
enum class WaitEnd {
  kStopped,          // the service reported stopped
  kNotStopping,      // it reported neither stopped nor stopping
  kLeftStopPending,  // it was stopping, then reported another state
  kNeverStopping,    // it accepted the stop yet never reported stopping
  kNoProgress,       // a wait hint passed without its checkpoint rising
  kBound,            // the overall bound after the stop request
  kUnreadable,       // a status read failed
};

// "stop pending, checkpoint 3, wait hint 1000 ms", or the read's error.
std::string StatusText(const report::Report& report, platform::Error error,
                       const platform::ServiceStatus& status) {
  if (error != platform::kErrorSuccess) {
    return "unreadable " + report.InParens(error);
  }
  return ServiceStateName(status.currentState) + ", checkpoint " +
         std::to_string(status.checkPoint) + ", wait hint " +
         std::to_string(status.waitHint) + " ms";
}

// The status reads after the stop request: how many, the first and the
// last, for the report's one line about them.
class StatusReader {
 public:
  StatusReader(platform::Services& services, const report::Report& report,
               platform::ServiceHandle service)
      : services_(services), report_(report), service_(service) {}

  bool Read(platform::ServiceStatus& status) {
    error_ = services_.queryServiceStatus(service_, status);
    last_ = StatusText(report_, error_, status);
    if (count_++ == 0) {
      first_ = last_;
    }
    if (error_ == platform::kErrorSuccess &&
        status.currentState == platform::kServiceStopPending) {
      sawStopping_ = true;
    }
    return error_ == platform::kErrorSuccess;
  }
  // "no status read", "1 status read: <status>", or "N status reads, first:
  // <status>; last: <status>".
  std::string Summary() const {
    if (count_ == 0) {
      return "no status read";
    }
    if (count_ == 1) {
      return "1 status read: " + last_;
    }
    return std::to_string(count_) + " status reads, first: " + first_ +
           "; last: " + last_;
  }
  platform::Error Error() const { return error_; }
  // Whether a read, or the stop's reply, said stop-pending.
  bool SawStopping() const { return sawStopping_; }
  void StoppingSeen() { sawStopping_ = true; }
  // Time the wait did not watch, because the machine stalled.
  void Unwatched(std::uint32_t milliseconds) { unwatched_ += milliseconds; }
  std::uint32_t UnwatchedMs() const { return unwatched_; }

 private:
  platform::Services& services_;
  const report::Report& report_;
  platform::ServiceHandle service_;
  std::size_t count_ = 0;
  std::string first_;
  std::string last_;
  bool sawStopping_ = false;
  std::uint32_t unwatched_ = 0;
  platform::Error error_ = platform::kErrorSuccess;
};

// How the wait ends once the service is not stopping.
WaitEnd EndFor(const StatusReader& reader, std::uint32_t state) {
  if (state == platform::kServiceStopped) {
    return WaitEnd::kStopped;
  }
  return reader.SawStopping() ? WaitEnd::kLeftStopPending
                              : WaitEnd::kNotStopping;
}

bool NeitherStoppedNorStopping(std::uint32_t state) {
  return state != platform::kServiceStopped &&
         state != platform::kServiceStopPending;
}

// After a stop request that was accepted while the service still reports
// another state: re-reads at the poll interval until it reports stopping or
// stopped, for a bounded time from the request. False when it never did,
// or its status could not be read.
bool AwaitStopping(StatusReader& reader, platform::Clock& clock,
                   platform::ServiceStatus& status, std::uint32_t requested) {
  while (NeitherStoppedNorStopping(status.currentState)) {
    const std::uint32_t waited = clock.tickCount() - requested;
    if (waited >= product::kStopAcceptedWaitMs) {
      return false;
    }
    clock.sleep(std::min(product::kStopAcceptedWaitMs - waited,
                         product::kStatusPollIntervalMs));
    if (!reader.Read(status)) {
      return false;
    }
  }
  return true;
}

// Waits up to one wait hint, and no longer than left, re-reading the status
// at the poll interval (a hint of 0 re-reads once, at once). Returns
// nothing when the service is still stopping and raised its checkpoint
// within that time; otherwise why the wait ends: it left stop-pending, made
// no progress in time, reached the bound, or its status could not be read.
//
// Only time the wait watched counts against the hint: a poll (its pause
// and its read) that overran its pause by more than the stall allowance
// means the machine stalled, and the service with it, so the hint's window
// moves on by the whole overrun. The bound counts all time. Tick
// differences are unsigned, so a wrap of the tick count changes nothing.
std::optional<WaitEnd> ProgressedWithinHint(StatusReader& reader,
                                            platform::Clock& clock,
                                            platform::ServiceStatus& status,
                                            std::uint32_t left) {
  const std::uint32_t checkPoint = status.checkPoint;
  const std::uint32_t hint = std::min(status.waitHint, product::kMaxWaitHintMs);
  const std::uint32_t start = clock.tickCount();
  std::uint32_t unwatched = 0;
  for (;;) {
    const std::uint32_t pollStart = clock.tickCount();
    const std::uint32_t elapsed = pollStart - start;
    const std::uint32_t watched = elapsed - unwatched;
    const std::uint32_t pause = std::min({hint - std::min(watched, hint),
                                          left - std::min(elapsed, left),
                                          product::kStatusPollIntervalMs});
    if (pause > 0) {
      clock.sleep(pause);
    }
    const bool read = reader.Read(status);
    const std::uint32_t now = clock.tickCount();
    const std::uint32_t overrun = now - pollStart - pause;
    if (now - pollStart >= pause && overrun > product::kStallAllowanceMs) {
      unwatched += overrun;
      reader.Unwatched(overrun);
    }
    if (!read) {
      return WaitEnd::kUnreadable;
    }
    if (status.currentState != platform::kServiceStopPending) {
      return EndFor(reader, status.currentState);
    }
    if (status.checkPoint > checkPoint) {
      return std::nullopt;
    }
    if (now - start >= left) {
      return WaitEnd::kBound;
    }
    if (now - start - unwatched >= hint) {
      return WaitEnd::kNoProgress;
    }
  }
}

// Waits from the stop request while the service is stopping: each rise of
// the checkpoint opens a new hint, up to the overall bound.
WaitEnd WaitWhileStopping(StatusReader& reader, platform::Clock& clock,
                          platform::ServiceStatus& status,
                          std::uint32_t requested) {
  while (status.currentState == platform::kServiceStopPending) {
    const std::uint32_t waited = clock.tickCount() - requested;
    if (waited >= product::kMaxStopWaitMs) {
      return WaitEnd::kBound;
    }
    const std::optional<WaitEnd> end = ProgressedWithinHint(
        reader, clock, status, product::kMaxStopWaitMs - waited);
    if (end) {
      return *end;
    }
  }
  return EndFor(reader, status.currentState);
}

// The wait after an accepted stop request: first for the service to start
// stopping, then while it stops.
WaitEnd WaitAfterAcceptedStop(StatusReader& reader, platform::Clock& clock,
                              platform::ServiceStatus& status,
                              std::uint32_t requested) {
  if (!AwaitStopping(reader, clock, status, requested)) {
    return reader.Error() != platform::kErrorSuccess ? WaitEnd::kUnreadable
                                                     : WaitEnd::kNeverStopping;
  }
  return WaitWhileStopping(reader, clock, status, requested);
}

std::string WaitEndText(const report::Report& report, WaitEnd end,
                        std::uint32_t lastState, platform::Error readError) {
  switch (end) {
    case WaitEnd::kStopped:
      return "stopped";
    case WaitEnd::kNotStopping:
      return "not stopping: " + ServiceStateName(lastState);
    case WaitEnd::kLeftStopPending:
      return "left stop pending: " + ServiceStateName(lastState);
    case WaitEnd::kNeverStopping:
      return "accepted the stop but did not start stopping within " +
             std::to_string(product::kStopAcceptedWaitMs / 1000) +
             " s: " + ServiceStateName(lastState);
    case WaitEnd::kNoProgress:
      return "no progress within a wait hint";
    case WaitEnd::kBound:
      return "at the bound of " +
             std::to_string(product::kMaxStopWaitMs / 1000) +
             " s after the stop request";
    case WaitEnd::kUnreadable:
      return "status unreadable " + report.InParens(readError);
  }
  return "?";
}

// After the reads: the time the hints did not count, when there was any.
std::string UnwatchedText(std::uint32_t unwatched) {
  if (unwatched == 0) {
    return {};
  }
  return "; " + std::to_string(unwatched) +
         " ms not counted against the wait hints (the machine stalled)";
}

// Why a stop was refused, when that is services that depend on it.
std::string RefusalReason(platform::Error error,
                          const std::string& activeDependents) {
  if (error != platform::kErrorDependentServicesRunning) {
    return {};
  }
  return activeDependents.empty()
             ? ": services that depend on it are active"
             : ": services that depend on it are active: " + activeDependents;
}

}  // namespace

void StopServiceAndWait(platform::Services& services, platform::Clock& clock,
                        report::Report& report, const std::string& prefix,
                        platform::ServiceHandle service,
                        const std::string& activeDependents) {
  platform::ServiceStatus status;
  const platform::Error firstRead =
      services.queryServiceStatus(service, status);
  report.Line(prefix +
              "state before: " + StatusText(report, firstRead, status));
  if (firstRead == platform::kErrorSuccess &&
      status.currentState == platform::kServiceStopped) {
    report.Line(prefix + "already stopped; no stop requested");
    return;
  }
  // The stop request goes out whether or not the first read worked. The
  // reply to a refused request is undefined, so the status is read anew; a
  // status that cannot be read at all means no wait.
  const std::uint32_t requested = clock.tickCount();
  const platform::Error stopError =
      services.controlService(service, platform::kServiceControlStop, status);
  report.Line(prefix + "stop requested: " +
              (stopError == platform::kErrorSuccess
                   ? "accepted; reply: " + StatusText(report, stopError, status)
                   : "refused " + report.InParens(stopError) +
                         RefusalReason(stopError, activeDependents) +
                         "; status read anew"));
  StatusReader reader(services, report, service);
  WaitEnd end = WaitEnd::kUnreadable;
  if (stopError == platform::kErrorSuccess) {
    if (status.currentState == platform::kServiceStopPending) {
      reader.StoppingSeen();
    }
    end = WaitAfterAcceptedStop(reader, clock, status, requested);
  } else if (reader.Read(status)) {
    // A refused request: only a stop already under way is waited for.
    end = WaitWhileStopping(reader, clock, status, requested);
  }
  const std::uint32_t waited = clock.tickCount() - requested;
  report.Line(prefix + "wait ended: " +
              WaitEndText(report, end, status.currentState, reader.Error()) +
              ", after " + std::to_string(waited) + " ms; " + reader.Summary() +
              UnwatchedText(reader.UnwatchedMs()));
}

}  // namespace services
