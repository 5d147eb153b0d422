#include "services/remove_service.h"

#include "platform/handles.h"
#include "product/resource_ids.h"
#include "services/stop_service_and_wait.h"

namespace services {

void RemoveService(frame::CWinApp& app, const char* serviceName) {
  platform::Platform& platform = app.GetPlatform();
  platform::Services& services = platform.services;

  platform::ScManagerOwner manager(services);
  if (services.openSCManager(platform::kScManagerAllAccess,
                             manager.receive()) != platform::kErrorSuccess) {
    return;
  }
  platform::ServiceOwner service(services);
  if (services.openService(manager.get(), serviceName,
                           platform::kServiceAllAccess,
                           service.receive()) != platform::kErrorSuccess) {
    return;
  }
  StopServiceAndWait(services, platform.clock, service.get());

  const platform::Error error = services.deleteService(service.get());
  if (error == platform::kErrorSuccess ||
      error == platform::kErrorServiceMarkedForDelete) {
    return;
  }
  // The message box waits for the user: release the service first, then
  // the manager, so nothing is held open meanwhile.
  service.reset();
  manager.reset();
  app.AfxMessageBox(IDS_DELETE_SERVICE_FAILED,
                    platform::kMbIconExclamation | platform::kMbOk);
}

}  // namespace services
