#include "services/stop_service_and_wait.h"

#include <algorithm>
#include <cstdint>

#include "product/constants.h"

namespace services {

namespace {

bool Read(platform::Services& services, platform::ServiceHandle service,
          platform::ServiceStatus& status) {
  return services.queryServiceStatus(service, status) ==
         platform::kErrorSuccess;
}

// Waits up to one wait hint, and no longer than left, re-reading the status
// at the poll interval (a hint of 0 re-reads once, at once). True when the
// service is still stopping and raised its checkpoint within that time;
// false when it left stop-pending, made no progress in time, or its status
// could not be read. Tick differences are unsigned, so a wrap of the tick
// count changes nothing.
bool ProgressedWithinHint(platform::Services& services, platform::Clock& clock,
                          platform::ServiceHandle service,
                          platform::ServiceStatus& status, std::uint32_t left) {
  const std::uint32_t checkPoint = status.checkPoint;
  const std::uint32_t hint =
      std::min({status.waitHint, product::kMaxWaitHintMs, left});
  const std::uint32_t start = clock.tickCount();
  for (;;) {
    const std::uint32_t elapsed = clock.tickCount() - start;
    if (elapsed < hint) {
      clock.sleep(std::min(hint - elapsed, product::kStatusPollIntervalMs));
    }
    if (!Read(services, service, status) ||
        status.currentState != platform::kServiceStopPending) {
      return false;
    }
    if (status.checkPoint > checkPoint) {
      return true;
    }
    if (clock.tickCount() - start >= hint) {
      return false;
    }
  }
}

}  // namespace

void StopServiceAndWait(platform::Services& services, platform::Clock& clock,
                        platform::ServiceHandle service) {
  platform::ServiceStatus status;
  const bool known = Read(services, service, status);
  if (known && status.currentState == platform::kServiceStopped) {
    return;
  }
  // The stop request goes out whether or not the first read worked. The
  // reply to a refused request is undefined, so the status is read anew; a
  // status that cannot be read at all means no wait.
  const std::uint32_t requested = clock.tickCount();
  if (services.controlService(service, platform::kServiceControlStop, status) !=
          platform::kErrorSuccess &&
      !Read(services, service, status)) {
    return;
  }
  // Each rise of the checkpoint opens a new hint, up to the overall bound
  // counted from the stop request.
  while (status.currentState == platform::kServiceStopPending) {
    const std::uint32_t waited = clock.tickCount() - requested;
    if (waited >= product::kMaxStopWaitMs ||
        !ProgressedWithinHint(services, clock, service, status,
                              product::kMaxStopWaitMs - waited)) {
      return;
    }
  }
}

}  // namespace services
