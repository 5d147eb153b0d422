#include "registry/remove_product_registry.h"

#include <array>
#include <cstdint>

#include "platform/handles.h"
#include "product/constants.h"

namespace registry {

namespace {

struct SubkeyDeletion {
  const char* parentKey;
  std::uint32_t access;
  const char* subkey;
};

// The agent's tree, each key's subkeys before the key itself. The first
// parent is opened for reading only; deletion needs no more through it.
constexpr std::array<SubkeyDeletion, 8> kAgentTree = {{
    {product::kCurrentVersionKey, platform::kKeyRead, product::kCommonSubkey},
    {product::kCompressionKey, platform::kKeyAllAccess, product::kPkwSubkey},
    {product::kCurrentVersionKey, platform::kKeyAllAccess,
     product::kCompressionSubkey},
    {product::kEncryptionKey, platform::kKeyAllAccess, product::kFwSubkey},
    {product::kCurrentVersionKey, platform::kKeyAllAccess,
     product::kEncryptionSubkey},
    {product::kCurrentVersionKey, platform::kKeyAllAccess,
     product::kParametersSubkey},
    {product::kAgentKey, platform::kKeyAllAccess,
     product::kCurrentVersionSubkey},
    {product::kMakerKey, platform::kKeyAllAccess, product::kAgentSubkey},
}};

// Opens parentKey and deletes one subkey of it; passed over when the key
// does not open.
void DeleteSubkey(platform::Registry& registry, const SubkeyDeletion& step) {
  platform::KeyOwner key(registry);
  if (registry.regOpenKeyEx(platform::kHkeyLocalMachine, step.parentKey,
                            step.access,
                            key.receive()) == platform::kErrorSuccess) {
    registry.regDeleteKey(key.get(), step.subkey);
  }
}

// True only when the key's value number 0 is reported missing. A first
// name that does not fit the buffer means values are left.
bool HoldsNoValue(platform::Registry& registry, platform::KeyHandle key) {
  char name[product::kValueNameCapacity] = {};
  std::uint32_t capacity = product::kValueNameCapacity;
  return registry.regEnumValue(key, 0, name, &capacity) ==
         platform::kErrorNoMoreItems;
}

// Deletes this product's entry from the maker's product list; true when the
// list then holds no value at all. A list that does not open counts as not
// empty, so it stays.
bool RemoveProductEntry(platform::Registry& registry) {
  platform::KeyOwner products(registry);
  if (registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kProductsKey,
                            platform::kKeyAllAccess,
                            products.receive()) != platform::kErrorSuccess) {
    return false;
  }
  registry.regDeleteValue(products.get(), product::kProductEntryValue);
  return HoldsNoValue(registry, products.get());
}

bool MakerKeyHoldsNoValue(platform::Registry& registry) {
  platform::KeyOwner maker(registry);
  return registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kMakerKey,
                               platform::kKeyRead,
                               maker.receive()) == platform::kErrorSuccess &&
         HoldsNoValue(registry, maker.get());
}

// The last request names the maker's key beneath "SOFTWARE". A value left
// in that key belongs to someone, so it is asked to go only when it holds
// none; the single-level deletion keeps it while it has subkeys.
void RemoveMakerKey(platform::Registry& registry) {
  if (!MakerKeyHoldsNoValue(registry)) {
    return;
  }
  DeleteSubkey(registry, {product::kSoftwareKey, platform::kKeyAllAccess,
                          product::kMakerSubkeyOfSoftware});
}

}  // namespace

void RemoveProductRegistry(platform::Registry& registry) {
  for (const SubkeyDeletion& step : kAgentTree) {
    DeleteSubkey(registry, step);
  }
  const bool productsEmpty = RemoveProductEntry(registry);
  if (productsEmpty) {
    DeleteSubkey(registry, {product::kMakerKey, platform::kKeyAllAccess,
                            product::kProductsSubkey});
  }
  RemoveMakerKey(registry);
}

}  // namespace registry
