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

// Waits up to one wait hint for the service to leave stop-pending or raise
// its checkpoint, re-reading the status at the poll interval (a hint of 0
// re-reads once, at once). Returns false when a read fails.
bool WaitOneHint(platform::Services& services, platform::Clock& clock,
                 platform::ServiceHandle service,
                 platform::ServiceStatus& status) {
  const std::uint32_t checkPoint = status.checkPoint;
  const std::uint32_t hint = std::min(status.waitHint, product::kMaxWaitHintMs);
  const std::uint32_t start = clock.tickCount();
  for (;;) {
    const std::uint32_t elapsed = clock.tickCount() - start;
    const std::uint32_t left = hint > elapsed ? hint - elapsed : 0;
    if (left > 0) {
      clock.sleep(std::min(left, product::kStatusPollIntervalMs));
    }
    if (!Read(services, service, status)) {
      return false;
    }
    const bool hintOver = clock.tickCount() - start >= hint;
    if (status.currentState != platform::kServiceStopPending ||
        status.checkPoint > checkPoint || hintOver) {
      return true;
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
  // The reply to a refused request is undefined; the status is read anew.
  // An unreadable status still gets the stop request, but no wait.
  if (services.controlService(service, platform::kServiceControlStop, status) !=
          platform::kErrorSuccess &&
      !Read(services, service, status)) {
    return;
  }
  while (status.currentState == platform::kServiceStopPending) {
    const std::uint32_t checkPoint = status.checkPoint;
    if (!WaitOneHint(services, clock, service, status) ||
        status.currentState != platform::kServiceStopPending ||
        !(status.checkPoint > checkPoint)) {
      return;
    }
  }
}

}  // namespace services
