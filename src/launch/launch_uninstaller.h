// Starts the outside uninstaller and leaves it running on its own.
#pragma once

#include "launch/uninstall_command.h"
#include "platform/processes.h"

namespace launch {

// Creates the uninstaller's process detached, with the inherited
// environment and directory and no inherited handles, and releases its
// handles, thread first. The program neither waits for it nor reads its
// outcome. Returns the error of a start that failed (never reported).
platform::Error LaunchUninstaller(platform::Processes& processes,
                                  const UninstallCommand& command);

}  // namespace launch
