// Reads the agent's install directory from the registry.
#pragma once

#include "app/uninstall_state.h"
#include "platform/registry.h"

namespace app {

// Fills state.installPath from the value "Path" and returns true when it
// was read. A missing key or value, or a value that does not fit, leaves the
// path empty. The text is always terminated inside its buffer.
bool ReadInstallPath(platform::Registry& registry, UninstallState& state);

}  // namespace app
