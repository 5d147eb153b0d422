// Builds the outside uninstaller's command line.
#pragma once

#include "app/uninstall_state.h"
#include "platform/desktop.h"

namespace launch {

// Fills state.commandLine with "<Windows dir>\uninst.exe -a -f<install
// path>\DeIsL1.isu", nothing quoted, and state.applicationName with the
// uninstaller's own path. Builds nothing (commandLineBuilt stays false) when
// the Windows directory or the uninstaller's name is unknown, or a text
// would not fit its buffer.
void BuildUninstallCommand(platform::Desktop& desktop,
                           app::UninstallState& state);

}  // namespace launch
