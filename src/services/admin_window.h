// Asks the agent's administration program to close.
#pragma once

#include "platform/desktop.h"
#include "platform/system_info.h"
#include "report/report.h"

namespace services {

// Finds the top-level window with the administration program's title and
// sends it the Close system command, waiting a bounded time for it to be
// handled: a program that does not answer cannot hold the uninstall. Only
// the one window found is asked. Its line in the report: no title to look
// for, none open, asked and answered, not answered within the bound, or the
// request failed. Where the process has no interactive desktop (session 0,
// or a window station no one sees; ReadInteractiveDesktop), a window not
// found is not "none open": the line says that windows on a user's desktop
// cannot be seen from here.
void CloseAdminWindow(platform::Desktop& desktop, platform::SystemInfo& system,
                      report::Report& report);

}  // namespace services
