// Stops and deletes one service by its key name.
#pragma once

#include <functional>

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
  // The refusal's message box is shown (told before it shows).
  bool messageBoxShown = false;

  bool opened() const {
    return managerError == platform::kErrorSuccess &&
           openError == platform::kErrorSuccess;
  }
};

// Told what the removal came to as soon as that is known: before the
// message box, which waits for the user, when one is shown.
using RemovalEnded = std::function<void(const ServiceRemoval&)>;

// Opens the service manager and the service with all access, stops the
// service and deletes it. A service already marked for deletion counts as
// deleted; any other refusal is reported in the application's message box,
// shown only after both handles are closed. A service that does not open is
// passed over silently.
ServiceRemoval RemoveService(frame::CWinApp& app, const char* serviceName,
                             const RemovalEnded& ended = {});

}  // namespace services
