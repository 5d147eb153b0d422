#include "services/remove_service.h"

#include <string>
#include <vector>

#include "platform/handles.h"
#include "product/resource_ids.h"
#include "report/report_text.h"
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
  return "deletion refused " + report.InParens(error) +
         "; message box shown, the run waits for its OK";
}

// A refusal where no one can answer the box: the report alone tells.
std::string UnansweredRefusalText(const report::Report& report,
                                  platform::Error error,
                                  const InteractiveDesktop& desktop) {
  return "deletion refused " + report.InParens(error) +
         "; no message box: " + NoInteractiveDesktopText(report, desktop);
}

// "\"Dep\" (running)", with its display name when it has another.
std::string DependentText(const platform::DependentService& dependent) {
  std::string text = "\"" + report::Utf8(dependent.serviceName) + "\" (";
  if (dependent.displayName != dependent.serviceName) {
    text += "\"" + report::Utf8(dependent.displayName) + "\", ";
  }
  return text + ServiceStateName(dependent.status.currentState) + ")";
}

// Names the services that depend on this one, and their states, before the
// stop: Windows refuses to stop a service while one of them is active, and
// they are not this program's to stop or delete. Returns the active ones'
// names for the stop's line; writes nothing when there are none.
std::string DependentsLine(platform::Services& services, report::Report& report,
                           const std::string& prefix,
                           platform::ServiceHandle service) {
  std::vector<platform::DependentService> dependents;
  const platform::Error error = services.enumDependentServices(
      service, platform::kServiceStateAll, dependents);
  if (error != platform::kErrorSuccess) {
    report.Line(prefix + "the services that depend on it could not be read " +
                report.InParens(error));
    return {};
  }
  if (dependents.empty()) {
    return {};
  }
  std::string all;
  std::string active;
  for (const platform::DependentService& dependent : dependents) {
    all += (all.empty() ? "" : ", ") + DependentText(dependent);
    if (dependent.status.currentState != platform::kServiceStopped) {
      active += (active.empty() ? "" : ", ") + DependentText(dependent);
    }
  }
  report.Line(prefix + "services that depend on it: " + all +
              "; this program neither stops nor deletes them");
  return active;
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
    report.Line(prefix + "the service manager did not open " +
                report.InParens(managerError) + "; nothing done");
    return Deletion::kNotAsked;
  }
  platform::ServiceOwner service(services);
  const platform::Error openError =
      services.openService(manager.get(), serviceName,
                           platform::kServiceAllAccess, service.receive());
  if (openError == platform::kErrorServiceDoesNotExist) {
    report.Line(prefix + "not installed");
    return Deletion::kNotAsked;
  }
  if (openError != platform::kErrorSuccess) {
    report.Line(prefix + "did not open " + report.InParens(openError) +
                "; nothing done");
    return Deletion::kNotAsked;
  }
  const std::string activeDependents =
      DependentsLine(services, report, prefix, service.get());
  StopServiceAndWait(services, platform.clock, report, prefix, service.get(),
                     activeDependents);

  const platform::Error deleteError = services.deleteService(service.get());
  if (deleteError == platform::kErrorSuccess ||
      deleteError == platform::kErrorServiceMarkedForDelete) {
    report.Line(prefix + AcceptedText(services, service.get(), deleteError));
    return Deletion::kAccepted;
  }
  // A message box may follow and wait for the user: release the service
  // first, then the manager, so nothing is held open meanwhile.
  service.reset();
  manager.reset();
  // Where no one can answer it, the box would hold the run for good.
  const InteractiveDesktop desktop =
      ReadInteractiveDesktop(platform.desktop, platform.systemInfo);
  if (!desktop.SomeoneCanAnswer()) {
    report.Line(prefix + UnansweredRefusalText(report, deleteError, desktop));
    return Deletion::kRefusedUnattended;
  }
  report.Line(prefix + RefusedText(report, deleteError));
  return Deletion::kRefused;
}

}  // namespace

bool RemoveService(frame::CWinApp& app, report::Report& report,
                   const char* serviceName) {
  const std::string prefix = "Service " + report.Quoted(serviceName) + ": ";
  report.Line(prefix + "removing");
  const Deletion deletion =
      StopAndDelete(app.GetPlatform(), report, prefix, serviceName);
  if (deletion == Deletion::kRefused) {
    app.AfxMessageBox(IDS_DELETE_SERVICE_FAILED,
                      platform::kMbIconExclamation | platform::kMbOk);
  }
  return deletion == Deletion::kAccepted;
}

}  // namespace services
