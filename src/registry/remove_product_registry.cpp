#include "registry/remove_product_registry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handles.h"
#include "product/constants.h"
#include "report/report_text.h"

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

// The subkeys a key holds, for the line of a deletion the registry
// refused: "subkey "<name>"", "subkeys ("<first>" and more)", empty when it
// holds none, nullopt when that cannot be read.
std::optional<std::string> SubkeysHeld(platform::Registry& registry,
                                       const report::Report& report,
                                       const RegistryView& view,
                                       const std::string& path) {
  platform::KeyOwner key(registry);
  if (OpenInView(registry, view, path.c_str(), platform::kKeyRead,
                 key.receive()) != platform::kErrorSuccess) {
    return std::nullopt;
  }
  char name[product::kSubkeyNameCapacity] = {};
  std::uint32_t size = sizeof name;
  const platform::Error first =
      registry.regEnumKeyEx(key.get(), 0, name, &size);
  if (first == platform::kErrorNoMoreItems) {
    return std::string();
  }
  if (first != platform::kErrorSuccess) {
    return std::nullopt;
  }
  const std::string held = report.Quoted(std::string_view(name, size));
  char next[product::kSubkeyNameCapacity] = {};
  size = sizeof next;
  return registry.regEnumKeyEx(key.get(), 1, next, &size) ==
                 platform::kErrorNoMoreItems
             ? "subkey " + held
             : "subkeys (" + held + " and more)";
}

// What a deletion asked of the open parent came to. The registry refuses a
// key that still has subkeys with 5, which is also its answer to a deletion
// not allowed: the key's own subkeys tell which.
std::string DeletionText(platform::Registry& registry,
                         const report::Report& report, const RegistryView& view,
                         const SubkeyDeletion& step, platform::Error error) {
  switch (error) {
    case platform::kErrorSuccess:
      return "deleted";
    case platform::kErrorFileNotFound:
      return "not present";
    case platform::kErrorAccessDenied: {
      const std::optional<std::string> held =
          SubkeysHeld(registry, report, view,
                      std::string(step.parentKey) + "\\" + step.subkey);
      if (!held) {
        return "kept: it still has subkeys, or its deletion was refused " +
               report.InParens(error);
      }
      if (held->empty()) {
        return "kept: its deletion was refused " + report.InParens(error);
      }
      return "kept: it holds " + *held;
    }
    default:
      return "kept " + report.InParens(error);
  }
}

std::string KeyLine(const RegistryView& view, const char* parentKey,
                    const char* subkey) {
  return "Registry key " + report::HklmPath(parentKey) + "\\" + subkey +
         view.label + ": ";
}

// Opens parentKey and deletes one subkey of it; passed over when the key
// does not open.
void DeleteSubkey(platform::Registry& registry, report::Report& report,
                  const RegistryView& view, const SubkeyDeletion& step) {
  const std::string parent = report::HklmPath(step.parentKey);
  const std::string line = KeyLine(view, step.parentKey, step.subkey);
  platform::KeyOwner key(registry);
  const platform::Error openError =
      OpenInView(registry, view, step.parentKey, step.access, key.receive());
  if (openError == platform::kErrorFileNotFound) {
    report.Line(line + "not present");
  } else if (openError != platform::kErrorSuccess) {
    report.Line(line + "not asked: " + parent + " did not open " +
                report.InParens(openError));
  } else {
    const platform::Error error =
        DeleteKeyInView(registry, view, key.get(), step.subkey);
    key.reset();
    report.Line(line + DeletionText(registry, report, view, step, error));
  }
}

// Reading value number 0 of a key: kErrorNoMoreItems when it holds none.
struct FirstValue {
  platform::Error error = platform::kErrorSuccess;
  std::string name;  // ANSI; when error is 0
};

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

// Why a key holding values stays: the first value left, or why it could
// not be read.
std::string ValuesLeftText(const report::Report& report,
                           const FirstValue& value, const char* what) {
  if (value.error == platform::kErrorSuccess) {
    return std::string("kept: ") + what + " (" + report.Quoted(value.name) +
           ")";
  }
  if (value.error == platform::kErrorMoreData) {
    return "kept: it holds a value whose name is too long to read " +
           report.InParens(value.error);
  }
  return "kept: its values could not be read " + report.InParens(value.error);
}

std::string EntryLine(const RegistryView& view) {
  // The maker's key spelt as on the other lines.
  return std::string("Registry value ") + product::kProductEntryValue + " of " +
         report::HklmPath(product::kMakerKey) + "\\" +
         product::kProductsSubkey + view.label + ": ";
}

std::string ListLine(const RegistryView& view) {
  return KeyLine(view, product::kMakerKey, product::kProductsSubkey);
}

// Deletes this product's entry from the maker's product list, and the list
// itself when no value is left in it. A list that does not open, or whose
// values cannot be read, stays.
void RemoveProductEntry(platform::Registry& registry, report::Report& report,
                        const RegistryView& view) {
  FirstValue left;
  {
    platform::KeyOwner products(registry);
    const platform::Error openError =
        OpenInView(registry, view, product::kProductsKey,
                   platform::kKeyAllAccess, products.receive());
    if (openError != platform::kErrorSuccess) {
      const std::string why =
          openError == platform::kErrorFileNotFound
              ? std::string("not present")
              : "kept: it did not open " + report.InParens(openError);
      report.Line(EntryLine(view) + "not asked: the list is " + why);
      report.Line(ListLine(view) + why);
      return;
    }
    const platform::Error deleteError =
        registry.regDeleteValue(products.get(), product::kProductEntryValue);
    left = ReadFirstValue(registry, products.get());
    report.Line(EntryLine(view) +
                (deleteError == platform::kErrorSuccess ? std::string("deleted")
                 : deleteError == platform::kErrorFileNotFound
                     ? std::string("not present")
                     : "kept " + report.InParens(deleteError)));
  }
  if (!HoldsNoValue(left)) {
    report.Line(ListLine(view) +
                ValuesLeftText(report, left, "another product is listed"));
    return;
  }
  DeleteSubkey(
      registry, report, view,
      {product::kMakerKey, platform::kKeyAllAccess, product::kProductsSubkey});
}

// The last request names the maker's key beneath "SOFTWARE". A value left
// in that key belongs to someone, so it is asked to go only when it holds
// none; the single-level deletion keeps it while it has subkeys.
void RemoveMakerKey(platform::Registry& registry, report::Report& report,
                    const RegistryView& view) {
  const std::string line = "Registry key " +
                           report::HklmPath(product::kMakerKey) + view.label +
                           ": ";
  FirstValue value;
  {
    platform::KeyOwner maker(registry);
    const platform::Error openError =
        OpenInView(registry, view, product::kMakerKey, platform::kKeyRead,
                   maker.receive());
    if (openError == platform::kErrorFileNotFound) {
      report.Line(line + "not present");
      return;
    }
    if (openError != platform::kErrorSuccess) {
      report.Line(line + "kept: it did not open for reading " +
                  report.InParens(openError));
      return;
    }
    value = ReadFirstValue(registry, maker.get());
  }
  if (!HoldsNoValue(value)) {
    report.Line(line + ValuesLeftText(report, value, "it holds a value"));
    return;
  }
  DeleteSubkey(registry, report, view,
               {product::kSoftwareKey, platform::kKeyAllAccess,
                product::kMakerSubkeyOfSoftware});
}

// Whether the maker's product list in the view holds this product's entry
// (or that cannot be told).
bool ProductEntryIn(platform::Registry& registry, const RegistryView& view) {
  platform::KeyOwner list(registry);
  const platform::Error openError =
      OpenInView(registry, view, product::kProductsKey, platform::kKeyRead,
                 list.receive());
  if (openError != platform::kErrorSuccess) {
    return openError != platform::kErrorFileNotFound;
  }
  std::uint32_t size = 0;  // the size only: no data is read
  return registry.regQueryValueEx(list.get(), product::kProductEntryValue,
                                  nullptr, nullptr,
                                  &size) != platform::kErrorFileNotFound;
}

bool IsPathValue(std::string_view name) {
  const std::string_view path = "path";
  return name.size() == path.size() &&
         std::equal(name.begin(), name.end(), path.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
         });
}

// The names of a key's values, read until the list ends or a name cannot
// be read.
std::vector<std::string> ValueNames(platform::Registry& registry,
                                    platform::KeyHandle key) {
  std::vector<std::string> names;
  for (std::uint32_t index = 0;; ++index) {
    char name[product::kValueNameCapacity] = {};
    std::uint32_t capacity = product::kValueNameCapacity;
    if (registry.regEnumValue(key, index, name, &capacity) !=
            platform::kErrorSuccess ||
        capacity >= sizeof name) {
      return names;
    }
    names.emplace_back(name, capacity);
  }
}

// Deletes every value of a key the install path keeps, but "Path" itself
// when keepPath, each with its line: nothing of the tree stays beside the
// path. The names are read first, then deleted, so a value whose deletion
// fails is passed once.
void DeleteValuesBeside(platform::Registry& registry, report::Report& report,
                        const RegistryView& view, const char* keyPath,
                        bool keepPath) {
  platform::KeyOwner key(registry);
  if (OpenInView(registry, view, keyPath, platform::kKeyAllAccess,
                 key.receive()) != platform::kErrorSuccess) {
    return;  // its own line, kept for the next run, follows
  }
  for (const std::string& name : ValueNames(registry, key.get())) {
    if (keepPath && IsPathValue(name)) {
      continue;
    }
    const platform::Error error =
        registry.regDeleteValue(key.get(), name.c_str());
    report.Line("Registry value " + report.Quoted(name) + " of " +
                report::HklmPath(keyPath) + view.label + ": " +
                (error == platform::kErrorSuccess
                     ? std::string("deleted")
                     : "kept " + report.InParens(error)));
  }
}

// The keys the install path keeps: "common", which holds it, and the two
// above it.
bool KeptForThePath(const SubkeyDeletion& step) {
  const std::string_view subkey = step.subkey;
  return subkey == product::kCommonSubkey ||
         subkey == product::kCurrentVersionSubkey ||
         subkey == product::kAgentSubkey;
}

// In place of the step's deletion: the key stays for the next run, with
// the install path and nothing else.
void KeepForThePath(platform::Registry& registry, report::Report& report,
                    const RegistryView& view, const SubkeyDeletion& step) {
  const std::string key = std::string(step.parentKey) + "\\" + step.subkey;
  const bool holdsPath =
      std::string_view(step.subkey) == product::kCommonSubkey;
  DeleteValuesBeside(registry, report, view, key.c_str(), holdsPath);
  report.Line(KeyLine(view, step.parentKey, step.subkey) + "kept: " +
              (holdsPath ? "it holds the install path (value " +
                               report::Utf8(product::kPathValue) + ")"
                         : std::string("it leads to the install path")) +
              ", for the next run to finish what this run left (the Result "
              "line says what)");
}

void RemoveInView(platform::Registry& registry, report::Report& report,
                  const RegistryView& view, bool keepInstallPath) {
  for (const SubkeyDeletion& step : kAgentTree) {
    if (keepInstallPath && KeptForThePath(step)) {
      KeepForThePath(registry, report, view, step);
    } else {
      DeleteSubkey(registry, report, view, step);
    }
  }
  RemoveProductEntry(registry, report, view);
  RemoveMakerKey(registry, report, view);
}

}  // namespace

void RemoveProductRegistry(platform::Registry& registry, report::Report& report,
                           const RegistryRemoval& removal) {
  for (const RegistryView& view : removal.views) {
    if (view == kOwnView || AgentTreeIn(registry, view) ||
        ProductEntryIn(registry, view)) {
      RemoveInView(registry, report, view, removal.keepInstallPathIn == view);
    }
  }
}

}  // namespace registry
