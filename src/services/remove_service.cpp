#include "services/remove_service.h"

#include "platform/handles.h"
#include "product/resource_ids.h"

namespace services {

namespace {

// Everything but the message box; both handles are closed when it returns.
ServiceRemoval StopAndDelete(platform::Platform& platform,
                             const char* serviceName) {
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
  // The message box follows and waits for the user: release the service
  // first, then the manager, so nothing is held open meanwhile.
  service.reset();
  manager.reset();
  removal.messageBoxShown = true;
  return removal;
}

}  // namespace

ServiceRemoval RemoveService(frame::CWinApp& app, const char* serviceName,
                             const RemovalEnded& ended) {
  ServiceRemoval removal = StopAndDelete(app.GetPlatform(), serviceName);
  if (ended) {
    ended(removal);  // before the message box, which waits for the user
  }
  if (removal.messageBoxShown) {
    app.AfxMessageBox(IDS_DELETE_SERVICE_FAILED,
                      platform::kMbIconExclamation | platform::kMbOk);
  }
  return removal;
}

}  // namespace services
