#include "app/remains.h"

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "product/constants.h"
#include "product/service_table.h"
#include "services/service_state_name.h"

namespace app {
namespace {

std::string Unknown(const report::Report& report, platform::Error error) {
  return "unknown (" + report.errorText(error) + ")";
}

std::string ServiceRemains(const report::Report& report,
                           platform::Services& services,
                           const char* serviceName) {
  platform::ScManagerOwner manager(services);
  const platform::Error managerError =
      services.openSCManager(platform::kScManagerConnect, manager.receive());
  if (managerError != platform::kErrorSuccess) {
    return Unknown(report, managerError);
  }
  platform::ServiceOwner service(services);
  const platform::Error openError =
      services.openService(manager.get(), serviceName,
                           platform::kServiceQueryStatus, service.receive());
  if (openError == platform::kErrorServiceDoesNotExist) {
    return "no";
  }
  if (openError != platform::kErrorSuccess) {
    return Unknown(report, openError);
  }
  platform::ServiceStatus status;
  const platform::Error queryError =
      services.queryServiceStatus(service.get(), status);
  if (queryError != platform::kErrorSuccess) {
    return "yes (state unreadable: " + report.errorText(queryError) + ")";
  }
  return "yes (" + services::ServiceStateName(status.currentState) + ")";
}

// "yes" when the key opens for reading, "no" when it is not present.
std::string KeyRemains(const report::Report& report,
                       platform::Registry& registry, const char* path) {
  platform::KeyOwner key(registry);
  const platform::Error error = registry.regOpenKeyEx(
      platform::kHkeyLocalMachine, path, platform::kKeyRead, key.receive());
  if (error == platform::kErrorSuccess) {
    return "yes";
  }
  return error == platform::kErrorFileNotFound ? "no" : Unknown(report, error);
}

std::string ProductEntryRemains(const report::Report& report,
                                platform::Registry& registry) {
  platform::KeyOwner list(registry);
  const platform::Error openError =
      registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kProductsKey,
                            platform::kKeyRead, list.receive());
  if (openError == platform::kErrorFileNotFound) {
    return "no";
  }
  if (openError != platform::kErrorSuccess) {
    return Unknown(report, openError);
  }
  std::uint32_t size = 0;  // the size only: no data is read
  const platform::Error error = registry.regQueryValueEx(
      list.get(), product::kProductEntryValue, nullptr, nullptr, &size);
  if (error == platform::kErrorSuccess) {
    return "yes";
  }
  return error == platform::kErrorFileNotFound ? "no" : Unknown(report, error);
}

}  // namespace

void RemainsLine(report::Report& report, platform::Services& services,
                 platform::Registry& registry) {
  if (!report.active()) {
    return;
  }
  std::string line = "Remains: ";
  for (const product::ServiceEntry& row : product::ServiceTable) {
    line += "service ";
    if (product::ServiceTable.size() > 1) {
      line += std::string(row.serviceName) + " ";
    }
    line += ServiceRemains(report, services, row.serviceName) + ", ";
  }
  line += "registry tree " + KeyRemains(report, registry, product::kAgentKey) +
          ", ";
  line += "product entry " + ProductEntryRemains(report, registry);
  report.line(line);
}

}  // namespace app
