// Reads the agent's install directory from the registry.
#pragma once

#include "platform/registry.h"
#include "product/constants.h"
#include "report/report.h"

namespace registry {

// Fills installPath from the value "Path" of the agent's "common" key,
// opened for reading, and returns whether it was read. A missing key or
// value, or a value that does not fit, leaves the path empty. The text is
// always terminated inside its buffer. The report gets the directory read,
// or why there is none.
bool ReadInstallPath(platform::Registry& registry, report::Report& report,
                     char (&installPath)[product::kInstallPathCapacity]);

}  // namespace registry
