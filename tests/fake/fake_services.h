// The service control manager of a fake machine. Each handle holds the
// access it was opened with, and a call that needs a right the handle lacks
// fails with 5, as on Windows. A service may depend on others: they list
// it as their dependent, and refuse to stop while it is active (1051).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake/context.h"
#include "fake/service_model.h"
#include "platform/services.h"

namespace fake {

class FakeServices final : public platform::Services {
 public:
  explicit FakeServices(Context& context) : context_(context) {}

  platform::Error openSCManager(std::uint32_t access,
                                platform::ScManagerHandle& manager) override;
  platform::Error openService(platform::ScManagerHandle manager,
                              const char* serviceName, std::uint32_t access,
                              platform::ServiceHandle& service) override;
  platform::Error queryServiceStatus(platform::ServiceHandle service,
                                     platform::ServiceStatus& status) override;
  platform::Error controlService(platform::ServiceHandle service,
                                 std::uint32_t control,
                                 platform::ServiceStatus& status) override;
  platform::Error deleteService(platform::ServiceHandle service) override;
  platform::Error enumDependentServices(
      platform::ServiceHandle service, std::uint32_t serviceState,
      std::vector<platform::DependentService>& dependents) override;
  platform::Error closeServiceHandle(
      platform::ScManagerHandle manager) override;
  platform::Error closeServiceHandle(platform::ServiceHandle service) override;

  // Set-up and inspection; names compare without regard to case.
  void add(std::string_view name, ServiceBehaviour behaviour = {});
  bool exists(std::string_view name) const;
  // The state a query would report now (0 when there is no such service).
  std::uint32_t state(std::string_view name) const;
  // These two remember a service after it is gone.
  bool stopRequested(std::string_view name) const;
  std::optional<std::uint64_t> stopRequestTime(std::string_view name) const;
  bool markedForDeletion(std::string_view name) const;

 private:
  std::shared_ptr<ServiceModel> find(std::string_view name) const;
  std::shared_ptr<ServiceModel> opened(platform::ServiceHandle service) const;
  std::string describe(platform::ServiceHandle service) const;
  bool allowed(platform::ServiceHandle service, std::uint32_t right) const;
  // Marked for deletion, stopped and no longer open.
  bool gone(const std::shared_ptr<ServiceModel>& model) const;
  void forgetIfUnused(const std::shared_ptr<ServiceModel>& model);
  // The services that depend on model, directly or through others, the
  // nearest first.
  std::vector<std::shared_ptr<ServiceModel>> dependentsOf(
      const std::shared_ptr<ServiceModel>& model) const;

  Context& context_;
  std::map<std::string, std::shared_ptr<ServiceModel>> services_;  // by upper
  std::map<std::string, std::shared_ptr<ServiceModel>> added_;     // by upper
  std::map<std::uintptr_t, std::shared_ptr<ServiceModel>> open_;
  // The access each open handle was granted, service and manager alike.
  std::map<std::uintptr_t, std::uint32_t> serviceAccess_;
  std::map<std::uintptr_t, std::uint32_t> managerAccess_;
};

}  // namespace fake
