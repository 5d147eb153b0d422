// One service's life as the service control manager reports it: either
// timed against virtual time from the stop request, or scripted record by
// record.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace fake {

inline constexpr std::uint64_t kNeverStops =
    std::numeric_limits<std::uint64_t>::max();
inline constexpr platform::Error kErrorInvalidServiceControl = 1052;
inline constexpr std::uint32_t kServiceWin32OwnProcess = 0x10;
inline constexpr std::uint32_t kServiceAcceptStop = 0x1;

struct ServiceBehaviour {
  std::uint32_t initialState = platform::kServiceRunning;
  // From the stop request until STOPPED; 0: the stop reply says STOPPED.
  std::uint64_t stopDurationMs = 0;
  std::uint32_t waitHintMs = 0;  // reported while stop-pending
  // The checkpoint rises by one every so many ms; 0: it stalls.
  std::uint64_t checkPointEveryMs = 0;
  // After an accepted stop request the service goes on reporting its state
  // before (running) this long before it reports stop-pending, as services
  // do that report it only from their worker thread; kNeverStops: it never
  // moves.
  std::uint64_t reportsStoppingAfterMs = 0;
  // When false, ControlService fails with stopRefusal and fills the record
  // with 0xCDCDCDCD, as Wine does.
  bool acceptsStop = true;
  platform::Error stopRefusal = kErrorInvalidServiceControl;
  // When not empty, overrides the timing: the first record is the stop
  // reply, each later query returns the next, the last repeats.
  std::vector<platform::ServiceStatus> script;
  platform::Error deleteError = platform::kErrorSuccess;
  bool markedForDeletion = false;
  // The services this one depends on (by key name), and its display name
  // (the key name when empty).
  std::vector<std::string> dependsOn = {};
  std::string displayName = {};
};

class ServiceModel {
 public:
  ServiceModel(std::string name, ServiceBehaviour behaviour);

  const std::string& name() const { return name_; }
  const std::string& displayName() const {
    return behaviour_.displayName.empty() ? name_ : behaviour_.displayName;
  }
  const std::vector<std::string>& dependsOn() const {
    return behaviour_.dependsOn;
  }
  bool markedForDeletion() const { return marked_; }
  std::optional<std::uint64_t> stopRequestedAt() const { return stopAt_; }

  // ControlService(SERVICE_CONTROL_STOP) at virtual time now.
  platform::Error stop(std::uint64_t now, platform::ServiceStatus& reply);
  // QueryServiceStatus at virtual time now.
  platform::ServiceStatus query(std::uint64_t now);
  platform::Error markForDeletion();
  // The state a query would report now, without counting as one.
  std::uint32_t state(std::uint64_t now) const;

 private:
  platform::ServiceStatus timedStatus(std::uint64_t now) const;
  platform::ServiceStatus beforeStop() const;
  platform::ServiceStatus current(std::uint64_t now) const;

  std::string name_;
  ServiceBehaviour behaviour_;
  bool marked_;
  std::optional<std::uint64_t> stopAt_;
  std::size_t scriptIndex_ = 0;  // the record the last reply gave
};

}  // namespace fake
