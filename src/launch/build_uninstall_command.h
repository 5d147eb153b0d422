// Builds the outside uninstaller's command line.
#pragma once

#include <string_view>

#include "launch/uninstall_command.h"
#include "platform/desktop.h"

namespace launch {

// The command "<Windows dir>\uninst.exe -a -f<install path>\DeIsL1.isu",
// nothing quoted, with the uninstaller's own path beside it, all UTF-16:
// the uninstaller's name is loaded as stored (LoadStringW), and the
// command line holds 511 units at most. Nothing is built when the Windows
// directory or the uninstaller's name is unknown, or a text would not fit
// its buffer; the result then says which.
[[nodiscard]] CommandBuild BuildUninstallCommand(
    platform::Desktop& desktop, std::u16string_view windowsDirectory,
    std::u16string_view installPath);

}  // namespace launch
