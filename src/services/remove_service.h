// Stops and deletes one service by its key name.
#pragma once

#include "frame/app.h"
#include "report/report.h"

namespace services {

// Opens the service manager and the service with all access, stops the
// service and deletes it. A service already marked for deletion counts as
// deleted; any other refusal is reported in the application's message box,
// shown only after both handles are closed, and only where someone can
// answer it (ReadInteractiveDesktop): elsewhere the report alone names it
// and the run goes on. A service that does not open is passed over
// silently.
//
// The report names the service before it is touched (so the report of a
// run killed while it stops shows how far it got), then what did not open,
// the stop and its wait, and the deletion; a refusal is written before its
// message box shows, so a run left waiting for its OK still tells why.
// Returns whether its deletion was accepted (deleted, or marked for
// deletion while it still runs).
bool RemoveService(frame::CWinApp& app, report::Report& report,
                   const char* serviceName);

}  // namespace services
