// The working record of one uninstall run, owned by the sequence.
#pragma once

#include "launch/uninstall_command.h"
#include "product/constants.h"

namespace app {

struct UninstallState {
  // Where the outside uninstaller lives; empty when it did not fit.
  char windowsDirectory[product::kWindowsDirectoryCapacity] = {};
  // The agent's install directory as read from the registry; empty when
  // the key or value is missing or the value does not fit.
  char installPath[product::kInstallPathCapacity] = {};
  // The outside uninstaller's command once built, or why there is none.
  launch::CommandBuild uninstaller;
};

}  // namespace app
