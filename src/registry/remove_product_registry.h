// Removes the agent's registry configuration, leaf keys first, and its
// entry in the maker's product list, in each registry view that holds
// them. The list goes only when no other product is left in it, the
// maker's key only when nothing at all is left in it. A key that still
// holds subkeys this removal does not name stays, and so do its ancestors.
#pragma once

#include <optional>

#include "platform/registry.h"
#include "registry/registry_view.h"
#include "report/report.h"

namespace registry {

struct RegistryRemoval {
  // The program's own view always, any other only where it holds the
  // agent's tree or its product entry.
  Views views;
  // The view the install path was read from, when the cleanup left
  // something in it: there the value "Path" and the keys above it stay
  // (every other value and key of the tree goes), so that the next run
  // finds the install directory and finishes the cleanup.
  std::optional<RegistryView> keepInstallPathIn;
};

// Every failure is passed over. Each key and value asked to go, or kept
// for the next run, gets its line in the report as it is asked: deleted,
// not present, or kept and why; a view other than the program's own is
// named on its lines.
void RemoveProductRegistry(platform::Registry& registry, report::Report& report,
                           const RegistryRemoval& removal);

}  // namespace registry
