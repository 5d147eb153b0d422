// The working record of one uninstall run, owned by the sequence.
#pragma once

#include <cstring>

#include "platform/types.h"
#include "product/constants.h"

namespace app {

struct UninstallState {
  UninstallState() {
    std::strcpy(commandLine, product::kInitialCommandLine);  // NOLINT
  }

  // Where the outside uninstaller lives; empty when it did not fit.
  char windowsDirectory[product::kWindowsDirectoryCapacity] = {};
  // The agent's install directory as read from the registry; empty when
  // the key or value is missing or the value does not fit.
  char installPath[product::kInstallPathCapacity] = {};
  // The outside uninstaller's command line once it has been built.
  char commandLine[product::kCommandLineCapacity] = {};
  // The uninstaller's own path, handed to process creation as the program
  // to run, so the unquoted command line cannot name another program.
  char applicationName[platform::kMaxPath] = {};
  bool commandLineBuilt = false;
  // Set when the maker's product list holds no value once this product's
  // entry is gone.
  bool productsEmpty = false;
};

}  // namespace app
