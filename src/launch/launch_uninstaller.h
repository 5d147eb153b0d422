// Starts the outside uninstaller and leaves it running on its own.
#pragma once

#include "app/uninstall_state.h"
#include "platform/processes.h"

namespace launch {

// Creates the uninstaller's process detached, with the inherited
// environment and directory, and releases its handles, thread first. The
// program neither waits for it nor reads its outcome; a start that fails is
// not reported.
void LaunchUninstaller(platform::Processes& processes,
                       app::UninstallState& state);

}  // namespace launch
