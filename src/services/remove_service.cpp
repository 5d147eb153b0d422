#include "services/remove_service.h"

#include <string>

#include "platform/handles.h"
#include "product/resource_ids.h"
#include "services/interactive_desktop.h"
#include "services/service_state_name.h"
#include "services/stop_service_and_wait.h"

namespace services {

namespace {

// What an accepted deletion came to: the service manager removes a
// service once it has stopped and its last handle is closed, so one that
// is still running stays, marked for deletion, until it stops (at the
// latest on the next restart).
std::string AcceptedText(platform::Services& services,
                         platform::ServiceHandle service,
                         platform::Error error) {
  platform::ServiceStatus status;
  const bool stopped =
      services.queryServiceStatus(service, status) != platform::kErrorSuccess ||
      status.currentState == platform::kServiceStopped;
  const std::string marked = error == platform::kErrorSuccess
                                 ? "marked for deletion"
                                 : "already marked for deletion";
  if (stopped) {
    return (error == platform::kErrorSuccess ? "deleted" : marked) +
           std::string("; no message box");
  }
  return marked + ", still " + ServiceStateName(status.currentState) +
         ": it goes once it stops (restart needed); no message box";
}

// The deletion's line, after the service's prefix.
std::string RefusedText(const report::Report& report, platform::Error error) {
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

// What the deletion came to: kRefused when a message box must follow.
enum class Deletion { kNotAsked, kAccepted, kRefused, kRefusedUnattended };

// Everything but the message box; both handles are closed when it returns.
Deletion StopAndDelete(platform::Platform& platform, report::Report& report,
                       const std::string& prefix, const char* serviceName) {
  platform::Services& services = platform.services;
  platform::ScManagerOwner manager(services);
  const platform::Error managerError =
      services.openSCManager(platform::kScManagerAllAccess, manager.receive());
  if (managerError != platform::kErrorSuccess) {
    report.line(prefix + "the service manager did not open " +
                report.inParens(managerError) + "; nothing done");
    return Deletion::kNotAsked;
  }
  platform::ServiceOwner service(services);
  const platform::Error openError =
      services.openService(manager.get(), serviceName,
                           platform::kServiceAllAccess, service.receive());
  if (openError == platform::kErrorServiceDoesNotExist) {
    report.line(prefix + "not installed");
    return Deletion::kNotAsked;
  }
  if (openError != platform::kErrorSuccess) {
    report.line(prefix + "did not open " + report.inParens(openError) +
                "; nothing done");
    return Deletion::kNotAsked;
  }
  StopServiceAndWait(services, platform.clock, report, prefix, service.get());

  const platform::Error deleteError = services.deleteService(service.get());
  if (deleteError == platform::kErrorSuccess ||
      deleteError == platform::kErrorServiceMarkedForDelete) {
    report.line(prefix + AcceptedText(services, service.get(), deleteError));
    return Deletion::kAccepted;
  }
  // A message box may follow and wait for the user: release the service
  // first, then the manager, so nothing is held open meanwhile.
  service.reset();
  manager.reset();
  // Where no one can answer it, the box would hold the run for good.
  const InteractiveDesktop desktop =
      ReadInteractiveDesktop(platform.desktop, platform.systemInfo);
  if (!desktop.someoneCanAnswer()) {
    report.line(prefix + UnansweredRefusalText(report, deleteError, desktop));
    return Deletion::kRefusedUnattended;
  }
  report.line(prefix + RefusedText(report, deleteError));
  return Deletion::kRefused;
}

}  // namespace

bool RemoveService(frame::CWinApp& app, report::Report& report,
                   const char* serviceName) {
  const std::string prefix = "Service " + report.quoted(serviceName) + ": ";
  report.line(prefix + "removing");
  const Deletion deletion =
      StopAndDelete(app.GetPlatform(), report, prefix, serviceName);
  if (deletion == Deletion::kRefused) {
    app.AfxMessageBox(IDS_DELETE_SERVICE_FAILED,
                      platform::kMbIconExclamation | platform::kMbOk);
  }
  return deletion == Deletion::kAccepted;
}

}  // namespace services
