#include "registry/remove_product_registry.h"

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
constexpr std::array<SubkeyDeletion, RegistryRemoval::kAgentTreeSteps>
    kAgentTree = {{
        {product::kCurrentVersionKey, platform::kKeyRead,
         product::kCommonSubkey},
        {product::kCompressionKey, platform::kKeyAllAccess,
         product::kPkwSubkey},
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
KeyDeletion DeleteSubkey(platform::Registry& registry,
                         const SubkeyDeletion& step) {
  KeyDeletion result{step.parentKey, step.subkey};
  platform::KeyOwner key(registry);
  result.openError = registry.regOpenKeyEx(
      platform::kHkeyLocalMachine, step.parentKey, step.access, key.receive());
  if (result.openError == platform::kErrorSuccess) {
    result.deleteError = registry.regDeleteKey(key.get(), step.subkey);
  }
  return result;
}

// The key's value number 0. Only kErrorNoMoreItems means it holds none: a
// first name that does not fit the buffer means values are left.
FirstValue ReadFirstValue(platform::Registry& registry,
                          platform::KeyHandle key) {
  char name[product::kValueNameCapacity] = {};
  std::uint32_t capacity = product::kValueNameCapacity;
  FirstValue value;
  value.error = registry.regEnumValue(key, 0, name, &capacity);
  if (value.error == platform::kErrorSuccess) {
    value.name.assign(name, capacity < sizeof name ? capacity : 0);
  }
  return value;
}

bool HoldsNoValue(const FirstValue& value) {
  return value.error == platform::kErrorNoMoreItems;
}

// Deletes this product's entry from the maker's product list and reads
// what the list holds then. A list that does not open counts as not empty,
// so it stays.
ProductEntryRemoval RemoveProductEntry(platform::Registry& registry) {
  ProductEntryRemoval result;
  platform::KeyOwner products(registry);
  result.openError =
      registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kProductsKey,
                            platform::kKeyAllAccess, products.receive());
  if (result.openError != platform::kErrorSuccess) {
    return result;
  }
  result.deleteError =
      registry.regDeleteValue(products.get(), product::kProductEntryValue);
  result.left = ReadFirstValue(registry, products.get());
  return result;
}

// The last request names the maker's key beneath "SOFTWARE". A value left
// in that key belongs to someone, so it is asked to go only when it holds
// none; the single-level deletion keeps it while it has subkeys.
void RemoveMakerKey(platform::Registry& registry, RegistryRemoval& result) {
  {
    platform::KeyOwner maker(registry);
    result.makerOpenError =
        registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kMakerKey,
                              platform::kKeyRead, maker.receive());
    if (result.makerOpenError != platform::kErrorSuccess) {
      return;
    }
    result.makerValue = ReadFirstValue(registry, maker.get());
  }
  if (!HoldsNoValue(result.makerValue)) {
    return;
  }
  result.makerKey =
      DeleteSubkey(registry, {product::kSoftwareKey, platform::kKeyAllAccess,
                              product::kMakerSubkeyOfSoftware});
}

}  // namespace

RegistryRemoval RemoveProductRegistry(platform::Registry& registry) {
  RegistryRemoval result;
  for (std::size_t i = 0; i < kAgentTree.size(); ++i) {
    result.agentTree[i] = DeleteSubkey(registry, kAgentTree[i]);
  }
  result.productEntry = RemoveProductEntry(registry);
  if (HoldsNoValue(result.productEntry.left) &&
      result.productEntry.openError == platform::kErrorSuccess) {
    result.productList =
        DeleteSubkey(registry, {product::kMakerKey, platform::kKeyAllAccess,
                                product::kProductsSubkey});
  }
  RemoveMakerKey(registry, result);
  return result;
}

}  // namespace registry
