// Runs an application on the real platform.
#pragma once

#include "frame/app.h"
#include "platform/services.h"

namespace platform::win32 {

// Builds the Windows implementation of every area around the given service
// manager, runs the application through the frame and returns its exit
// status.
int RunOnWindows(frame::CWinApp& app, Services& services);

}  // namespace platform::win32
