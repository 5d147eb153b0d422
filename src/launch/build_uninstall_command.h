// Builds the outside uninstaller's command line.
#pragma once

#include "launch/uninstall_command.h"
#include "platform/desktop.h"

namespace launch {

// The command "<Windows dir>\uninst.exe -a -f<install path>\DeIsL1.isu",
// nothing quoted, with the uninstaller's own path beside it. Nothing is
// built when the Windows directory or the uninstaller's name is unknown, or
// a text would not fit its buffer; the result then says which.
CommandBuild BuildUninstallCommand(platform::Desktop& desktop,
                                   const char* windowsDirectory,
                                   const char* installPath);

}  // namespace launch
