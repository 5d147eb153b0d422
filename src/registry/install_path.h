// Reads the agent's install directory from the registry.
#pragma once

#include "platform/registry.h"
#include "platform/system_info.h"
#include "product/constants.h"
#include "registry/registry_view.h"
#include "report/report.h"

namespace registry {

// What the read of the install directory came to.
enum class InstallPath {
  kRead,     // read into the buffer
  kNoAgent,  // neither the agent's registry tree nor its service was
             // there: nothing is installed
  kUnknown,  // the tree or the service is there, but no usable "Path"
};

// Where the install directory is looked for, and what else tells that the
// agent is installed.
struct InstallPathSearch {
  Views views;  // in this order; the first whose tree gives a path wins
  // Whether the agent's service was found (and its deletion accepted): a
  // machine without the tree is then not one where nothing is installed.
  bool serviceFound = false;
};

// Fills installPath from the value "Path" of the agent's "common" key,
// opened for reading, in the first view that holds the agent's tree and a
// usable path, and sets from to that view. The value is read with the wide
// function: the text as stored, with no code page between the registry and
// the disk (an ANSI read turns what the code page lacks into '?' or, best
// fit, into another directory's name), with a capacity of 255 UTF-16
// units; one that does not fit, or a missing key or value, leaves the path
// empty. Its type is not looked at, except that a REG_EXPAND_SZ value is
// expanded in the program's own environment (ExpandEnvironmentStringsW)
// into the whole buffer, 255 characters and the terminator; an expansion
// that fails or does not fit leaves the path empty, as a value too long
// does. The text is always terminated inside its buffer, a trailing odd
// byte dropped. The report gets the directory read (and, expanded, as
// stored), or why there is none, naming any view but the program's own.
[[nodiscard]] InstallPath ReadInstallPath(
    platform::Registry& registry, platform::SystemInfo& system,
    report::Report& report, const InstallPathSearch& search,
    char16_t (&installPath)[product::kInstallPathCapacity], RegistryView& from);

}  // namespace registry
