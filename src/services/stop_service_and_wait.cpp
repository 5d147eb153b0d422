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

// Waits up to one wait hint, re-reading the status at the poll interval (a
// hint of 0 re-reads once, at once). True when the service is still stopping
// and raised its checkpoint within the hint; false when it left
// stop-pending, made no progress in time, or its status could not be read.
bool ProgressedWithinHint(platform::Services& services, platform::Clock& clock,
                          platform::ServiceHandle service,
                          platform::ServiceStatus& status) {
  const std::uint32_t checkPoint = status.checkPoint;
  const std::uint32_t hint = std::min(status.waitHint, product::kMaxWaitHintMs);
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
  if (services.controlService(service, platform::kServiceControlStop, status) !=
          platform::kErrorSuccess &&
      !Read(services, service, status)) {
    return;
  }
  while (status.currentState == platform::kServiceStopPending &&
         ProgressedWithinHint(services, clock, service, status)) {
  }
}

}  // namespace services
