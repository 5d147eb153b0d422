// Asks the agent's administration program to close.
#pragma once

#include "platform/desktop.h"
#include "report/report.h"

namespace services {

// Finds the top-level window with the administration program's title and
// sends it the Close system command, waiting a bounded time for it to be
// handled: a program that does not answer cannot hold the uninstall. Only
// the one window found is asked. Its line in the report: no title to look
// for, none open, asked and answered, not answered within the bound, or the
// request failed.
void CloseAdminWindow(platform::Desktop& desktop, report::Report& report);

}  // namespace services
