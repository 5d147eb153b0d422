// What the outside uninstaller is started with.
#pragma once

#include <string>

namespace launch {

struct UninstallCommand {
  // The uninstaller's own path, handed to process creation as the program
  // to run, so the unquoted command line cannot name another program.
  std::string applicationName;
  // "<Windows dir>\uninst.exe -a -f<install path>\DeIsL1.isu", unquoted.
  std::string commandLine;
};

}  // namespace launch
