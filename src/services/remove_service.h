// Stops and deletes one service by its key name.
#pragma once

#include "frame/app.h"
#include "platform/types.h"
#include "services/stop_service_and_wait.h"

namespace services {

// What the removal of one service came to. A call that failed leaves the
// later ones undone: no service without the manager, no stop or deletion
// without the service.
struct ServiceRemoval {
  platform::Error managerError = platform::kErrorSuccess;  // OpenSCManager
  platform::Error openError = platform::kErrorSuccess;     // OpenService
  StopOutcome stop;
  platform::Error deleteError = platform::kErrorSuccess;  // DeleteService
  bool messageBoxShown = false;

  bool opened() const {
    return managerError == platform::kErrorSuccess &&
           openError == platform::kErrorSuccess;
  }
};

// Opens the service manager and the service with all access, stops the
// service and deletes it. A service already marked for deletion counts as
// deleted; any other refusal is reported in the application's message box,
// shown only after both handles are closed. A service that does not open is
// passed over silently.
ServiceRemoval RemoveService(frame::CWinApp& app, const char* serviceName);

}  // namespace services
