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
// opened for reading, with the wide function: the text as stored, with no
// code page between the registry and the disk (an ANSI read turns what the
// code page lacks into '?' or, best fit, into another directory's name).
// The value is read with a capacity of 255 UTF-16 units; one that does not
// fit, or a missing key or value, leaves the path empty. Without its key
// the agent's own key is looked for, to tell a machine without the agent
// from one whose files cannot be found. The stored type is not looked at;
// the text is always terminated inside its buffer, a trailing odd byte
// dropped. The report gets the directory read, or why there is none.
InstallPath ReadInstallPath(
    platform::Registry& registry, report::Report& report,
    char16_t (&installPath)[product::kInstallPathCapacity]);

}  // namespace registry
