// The service control manager operations the program relies on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// SERVICE_STATUS, field for field.
struct ServiceStatus {
  std::uint32_t serviceType = 0;
  std::uint32_t currentState = 0;
  std::uint32_t controlsAccepted = 0;
  std::uint32_t win32ExitCode = 0;
  std::uint32_t serviceSpecificExitCode = 0;
  std::uint32_t checkPoint = 0;
  std::uint32_t waitHint = 0;
};

// ENUM_SERVICE_STATUSW: a service and its status.
struct DependentService {
  std::u16string serviceName;
  std::u16string displayName;
  ServiceStatus status;
};

class Services {
 public:
  virtual ~Services() = default;

  // OpenSCManagerA(nullptr, nullptr, access) on the local machine.
  virtual Error openSCManager(std::uint32_t access,
                              ScManagerHandle& manager) = 0;
  virtual Error openService(ScManagerHandle manager, const char* serviceName,
                            std::uint32_t access, ServiceHandle& service) = 0;
  // After a failed call the record's content is undefined.
  virtual Error queryServiceStatus(ServiceHandle service,
                                   ServiceStatus& status) = 0;
  virtual Error controlService(ServiceHandle service, std::uint32_t control,
                               ServiceStatus& status) = 0;
  virtual Error deleteService(ServiceHandle service) = 0;
  // EnumDependentServicesW: the services that depend on this one, directly
  // or through others, in the states asked (kServiceStateAll), however
  // many (the buffer grows inside). Needs kServiceEnumerateDependents.
  virtual Error enumDependentServices(
      ServiceHandle service, std::uint32_t serviceState,
      std::vector<DependentService>& dependents) = 0;
  virtual Error closeServiceHandle(ScManagerHandle manager) = 0;
  virtual Error closeServiceHandle(ServiceHandle service) = 0;
};

}  // namespace platform
