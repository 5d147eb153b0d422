// Removes the agent's registry configuration, leaf keys first, and its
// entry in the maker's product list. The list goes only when no other
// product is left in it, the maker's key only when nothing at all is left in
// it. A key that still holds subkeys this removal does not name stays, and so
// do its ancestors.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace registry {

// One single-level deletion: parentKey (below HKLM) opened, subkey asked
// to go.
struct KeyDeletion {
  const char* parentKey = nullptr;
  const char* subkey = nullptr;
  // The parent's open; when it failed nothing was asked.
  platform::Error openError = platform::kErrorSuccess;
  platform::Error deleteError = platform::kErrorSuccess;  // RegDeleteKey's
};

// Reading value number 0 of a key: kErrorNoMoreItems when it holds none.
struct FirstValue {
  platform::Error error = platform::kErrorSuccess;
  std::string name;  // ANSI; when error is 0
};

// This product's entry in the maker's product list.
struct ProductEntryRemoval {
  // The list's open; when it failed nothing was done and the list stays.
  platform::Error openError = platform::kErrorSuccess;
  platform::Error deleteError = platform::kErrorSuccess;  // RegDeleteValue's
  FirstValue left;  // what the list holds afterwards
};

struct RegistryRemoval {
  static constexpr std::size_t kAgentTreeSteps = 8;
  // The agent's tree, each key's subkeys before the key itself.
  std::array<KeyDeletion, kAgentTreeSteps> agentTree;
  ProductEntryRemoval productEntry;
  // Asked only when the list holds no value.
  std::optional<KeyDeletion> productList;
  // The maker's key opened for reading (openError) and its value number 0;
  // a value left there keeps the key.
  platform::Error makerOpenError = platform::kErrorSuccess;
  FirstValue makerValue;
  // Asked only when the maker's key opened and holds no value.
  std::optional<KeyDeletion> makerKey;
};

// Every failure is passed over: the result tells what each step came to.
RegistryRemoval RemoveProductRegistry(platform::Registry& registry);

}  // namespace registry
