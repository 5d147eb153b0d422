// Removes the agent's registry configuration, leaf keys first, and its
// entry in the maker's product list. The list goes only when no other
// product is left in it, the maker's key only when nothing at all is left in
// it. A key that still holds subkeys this removal does not name stays, and so
// do its ancestors.
#pragma once

#include "app/uninstall_state.h"
#include "platform/registry.h"

namespace registry {

// Sets state.productsEmpty when the product list holds no value once this
// product's entry is gone. Every failure is passed over silently.
void RemoveProductRegistry(platform::Registry& registry,
                           app::UninstallState& state);

}  // namespace registry
