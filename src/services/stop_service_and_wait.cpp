#include "services/stop_service_and_wait.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "product/constants.h"
#include "report/bounded_list.h"
#include "services/service_state_name.h"

namespace services {

namespace {

// Why the wait ended.
enum class WaitEnd {
  kStopped,          // the service reported stopped
  kLeftStopPending,  // it reported a state other than stopped and stopping
  kNoProgress,       // a wait hint passed without its checkpoint rising
  kBound,            // the overall bound after the stop request
  kUnreadable,       // a status read failed
};

// "stop pending, checkpoint 3, wait hint 1000 ms", or the read's error.
std::string StatusText(const report::Report& report, platform::Error error,
                       const platform::ServiceStatus& status) {
  if (error != platform::kErrorSuccess) {
    return "unreadable " + report.inParens(error);
  }
  return ServiceStateName(status.currentState) + ", checkpoint " +
         std::to_string(status.checkPoint) + ", wait hint " +
         std::to_string(status.waitHint) + " ms";
}

// The status reads after the stop request, each written to the report's
// bounded list as it is made.
class StatusReader {
 public:
  StatusReader(platform::Services& services, report::Report& report,
               platform::ServiceHandle service)
      : services_(services),
        report_(report),
        service_(service),
        reads_(report) {}

  bool read(platform::ServiceStatus& status) {
    error_ = services_.queryServiceStatus(service_, status);
    reads_.add("status read " + std::to_string(reads_.count() + 1) + ": " +
               StatusText(report_, error_, status));
    return error_ == platform::kErrorSuccess;
  }
  // Ends the list (its "... and N more") and tells how many reads there were.
  std::size_t finish() {
    reads_.finish();
    return reads_.count();
  }
  platform::Error error() const { return error_; }

 private:
  platform::Services& services_;
  report::Report& report_;
  platform::ServiceHandle service_;
  report::BoundedList reads_;
  platform::Error error_ = platform::kErrorSuccess;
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
  return EndFor(status.currentState);
}

std::string WaitEndText(const report::Report& report, WaitEnd end,
                        std::uint32_t lastState, platform::Error readError) {
  switch (end) {
    case WaitEnd::kStopped:
      return "stopped";
    case WaitEnd::kLeftStopPending:
      return "left stop pending: " + ServiceStateName(lastState);
    case WaitEnd::kNoProgress:
      return "no progress within a wait hint";
    case WaitEnd::kBound:
      return "at the bound of " +
             std::to_string(product::kMaxStopWaitMs / 1000) +
             " s after the stop request";
    case WaitEnd::kUnreadable:
      return "status unreadable " + report.inParens(readError);
  }
  return "?";
}

}  // namespace

void StopServiceAndWait(platform::Services& services, platform::Clock& clock,
                        report::Report& report, const std::string& prefix,
                        platform::ServiceHandle service) {
  platform::ServiceStatus status;
  const platform::Error firstRead =
      services.queryServiceStatus(service, status);
  report.line(prefix +
              "state before: " + StatusText(report, firstRead, status));
  if (firstRead == platform::kErrorSuccess &&
      status.currentState == platform::kServiceStopped) {
    report.line(prefix + "already stopped; no stop requested");
    return;
  }
  // The stop request goes out whether or not the first read worked. The
  // reply to a refused request is undefined, so the status is read anew; a
  // status that cannot be read at all means no wait.
  const std::uint32_t requested = clock.tickCount();
  const platform::Error stopError =
      services.controlService(service, platform::kServiceControlStop, status);
  report.line(
      prefix + "stop requested: " +
      (stopError == platform::kErrorSuccess
           ? "accepted; reply: " + StatusText(report, stopError, status)
           : "refused " + report.inParens(stopError) + "; status read anew"));
  StatusReader reader(services, report, service);
  const WaitEnd end =
      stopError == platform::kErrorSuccess || reader.read(status)
          ? WaitWhileStopping(reader, clock, status, requested)
          : WaitEnd::kUnreadable;
  const std::uint32_t waited = clock.tickCount() - requested;
  const std::size_t reads = reader.finish();
  report.line(prefix + "wait ended: " +
              WaitEndText(report, end, status.currentState, reader.error()) +
              ", after " + std::to_string(waited) + " ms, " +
              std::to_string(reads) + " status reads");
}

}  // namespace services
