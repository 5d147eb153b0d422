// Removes the agent's registry configuration, leaf keys first, and its
// entry in the maker's product list. The list goes only when no other
// product is left in it, the maker's key only when nothing at all is left in
// it. A key that still holds subkeys this removal does not name stays, and so
// do its ancestors.
#pragma once

#include "platform/registry.h"
#include "report/report.h"

namespace registry {

// Every failure is passed over. Each key and value asked to go gets its
// line in the report as it is asked: deleted, not present, or kept and why.
void RemoveProductRegistry(platform::Registry& registry,
                           report::Report& report);

}  // namespace registry
