// What the outside uninstaller is started with.
#pragma once

#include <string>
#include <variant>

namespace launch {

// Both texts are UTF-16, as the Windows directory, the uninstaller's name
// and the install path were read: nothing is converted on their way to
// the process.
struct UninstallCommand {
  // The uninstaller's own path, handed to process creation as the program
  // to run, so the unquoted command line cannot name another program.
  std::u16string applicationName;
  // "<Windows dir>\uninst.exe -a -f<install path>\DeIsL1.isu", unquoted.
  std::u16string commandLine;
};

// Why no command was built.
enum class NoCommand {
  kNoInstallPath,       // the install directory was not read: not asked
  kNoWindowsDirectory,  // the Windows directory did not fit its buffer
  kNoUninstallerName,   // the uninstaller's name string is missing
  kTooLong,             // the uninstaller's path or the line did not fit
};

// The command, or why there is none: a built command carries no reason.
using CommandBuild = std::variant<UninstallCommand, NoCommand>;

}  // namespace launch
