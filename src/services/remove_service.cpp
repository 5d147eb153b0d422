#include "services/remove_service.h"

#include <string>

#include "platform/handles.h"
#include "product/resource_ids.h"
#include "services/interactive_desktop.h"
#include "services/stop_service_and_wait.h"

namespace services {

namespace {

// The deletion's line, after the service's prefix.
std::string DeletionText(const report::Report& report, platform::Error error) {
  if (error == platform::kErrorSuccess) {
    return "deleted; no message box";
  }
  if (error == platform::kErrorServiceMarkedForDelete) {
    return "already marked for deletion " + report.inParens(error) +
           ", counts as deleted; no message box";
  }
  return "deletion refused " + report.inParens(error) +
         "; message box shown, the run waits for its OK";
}

// A refusal where no one can answer the box: the report alone tells.
std::string UnansweredRefusalText(const report::Report& report,
                                  platform::Error error,
                                  const InteractiveDesktop& desktop) {
  return "deletion refused " + report.inParens(error) +
         "; no message box: " + NoInteractiveDesktopText(report, desktop);
}

// Everything but the message box; both handles are closed when it returns.
// True when the deletion was refused and someone can answer the box that
// must follow.
bool StopAndDelete(platform::Platform& platform, report::Report& report,
                   const std::string& prefix, const char* serviceName) {
  platform::Services& services = platform.services;
  platform::ScManagerOwner manager(services);
  const platform::Error managerError =
      services.openSCManager(platform::kScManagerAllAccess, manager.receive());
  if (managerError != platform::kErrorSuccess) {
    report.line(prefix + "the service manager did not open " +
                report.inParens(managerError) + "; nothing done");
    return false;
  }
  platform::ServiceOwner service(services);
  const platform::Error openError =
      services.openService(manager.get(), serviceName,
                           platform::kServiceAllAccess, service.receive());
  if (openError == platform::kErrorServiceDoesNotExist) {
    report.line(prefix + "not installed " + report.inParens(openError));
    return false;
  }
  if (openError != platform::kErrorSuccess) {
    report.line(prefix + "did not open " + report.inParens(openError) +
                "; nothing done");
    return false;
  }
  StopServiceAndWait(services, platform.clock, report, prefix, service.get());

  const platform::Error deleteError = services.deleteService(service.get());
  const bool refused = deleteError != platform::kErrorSuccess &&
                       deleteError != platform::kErrorServiceMarkedForDelete;
  if (refused) {
    // A message box may follow and wait for the user: release the service
    // first, then the manager, so nothing is held open meanwhile.
    service.reset();
    manager.reset();
    // Where no one can answer it, the box would hold the run for good.
    const InteractiveDesktop desktop =
        ReadInteractiveDesktop(platform.desktop, platform.systemInfo);
    if (!desktop.someoneCanAnswer()) {
      report.line(prefix + UnansweredRefusalText(report, deleteError, desktop));
      return false;
    }
  }
  report.line(prefix + DeletionText(report, deleteError));
  return refused;
}

}  // namespace

void RemoveService(frame::CWinApp& app, report::Report& report,
                   const char* serviceName) {
  const std::string prefix = "Service " + report.quoted(serviceName) + ": ";
  report.line(prefix + "removing");
  if (StopAndDelete(app.GetPlatform(), report, prefix, serviceName)) {
    app.AfxMessageBox(IDS_DELETE_SERVICE_FAILED,
                      platform::kMbIconExclamation | platform::kMbOk);
  }
}

}  // namespace services
