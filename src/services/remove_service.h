// Stops and deletes one service by its key name.
#pragma once

#include "frame/app.h"

namespace services {

// Opens the service manager and the service with all access, stops the
// service and deletes it. A service already marked for deletion counts as
// deleted; any other refusal is reported in the application's message box,
// shown only after both handles are closed. A service that does not open is
// passed over silently.
void RemoveService(frame::CWinApp& app, const char* serviceName);

}  // namespace services
