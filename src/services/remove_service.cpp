#include "services/remove_service.h"

#include "platform/handles.h"
#include "product/resource_ids.h"

namespace services {

ServiceRemoval RemoveService(frame::CWinApp& app, const char* serviceName) {
  platform::Platform& platform = app.GetPlatform();
  platform::Services& services = platform.services;
  ServiceRemoval removal;

  platform::ScManagerOwner manager(services);
  removal.managerError =
      services.openSCManager(platform::kScManagerAllAccess, manager.receive());
  if (removal.managerError != platform::kErrorSuccess) {
    return removal;
  }
  platform::ServiceOwner service(services);
  removal.openError =
      services.openService(manager.get(), serviceName,
                           platform::kServiceAllAccess, service.receive());
  if (removal.openError != platform::kErrorSuccess) {
    return removal;
  }
  removal.stop = StopServiceAndWait(services, platform.clock, service.get());

  removal.deleteError = services.deleteService(service.get());
  if (removal.deleteError == platform::kErrorSuccess ||
      removal.deleteError == platform::kErrorServiceMarkedForDelete) {
    return removal;
  }
  // The message box waits for the user: release the service first, then
  // the manager, so nothing is held open meanwhile.
  service.reset();
  manager.reset();
  app.AfxMessageBox(IDS_DELETE_SERVICE_FAILED,
                    platform::kMbIconExclamation | platform::kMbOk);
  removal.messageBoxShown = true;
  return removal;
}

}  // namespace services
