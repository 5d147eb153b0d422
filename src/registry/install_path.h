// Reads the agent's install directory from the registry.
#pragma once

#include "platform/registry.h"
#include "product/constants.h"
#include "report/report.h"

namespace registry {

// What the read of the install directory came to.
enum class InstallPath {
  kRead,     // read into the buffer
  kNoAgent,  // the agent's registry tree is not there: nothing is installed
  kUnknown,  // the tree is there, but no usable "Path" in it
};

// Fills installPath from the value "Path" of the agent's "common" key,
// opened for reading. A missing key or value, or a value that does not fit,
// leaves the path empty; without its key the agent's own key is looked for,
// to tell a machine without the agent from one whose files cannot be
// found. The text is always terminated inside its buffer. The report gets
// the directory read, or why there is none.
InstallPath ReadInstallPath(platform::Registry& registry,
                            report::Report& report,
                            char (&installPath)[product::kInstallPathCapacity]);

}  // namespace registry
