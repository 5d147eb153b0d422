// Reads the agent's install directory from the registry.
#pragma once

#include <cstdint>

#include "platform/registry.h"
#include "product/constants.h"

namespace registry {

// What the read came to.
struct InstallPathRead {
  platform::Error openError = platform::kErrorSuccess;   // RegOpenKeyEx
  platform::Error queryError = platform::kErrorSuccess;  // RegQueryValueEx
  // The size the value's data has (when it did not fit, the size needed).
  std::uint32_t size = 0;

  bool read() const {
    return openError == platform::kErrorSuccess &&
           queryError == platform::kErrorSuccess;
  }
};

// Fills installPath from the value "Path" of the agent's "common" key,
// opened for reading. A missing key or value, or a value that does not
// fit, leaves the path empty. The text is always terminated inside its
// buffer.
InstallPathRead ReadInstallPath(
    platform::Registry& registry,
    char (&installPath)[product::kInstallPathCapacity]);

}  // namespace registry
