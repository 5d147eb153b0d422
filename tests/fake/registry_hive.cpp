/*
 * Holds a tree of registry keys in memory and renders it as text. Paths are cut into key names,
 * and each name is upper-cased to index its parent's subkeys, so lookup ignores case while the key
 * keeps the spelling it was created with. A parent owns its subkeys through shared pointers; a
 * subkey points back with a raw parent pointer, which detach clears before the key leaves the map.
 * The snapshot walks the tree from the root and sorts the lines, so the order of creation does not
 * show in it.
 */
#include "fake/registry_hive.h"

#include <algorithm>
#include <cstdio>

#include "fake/registry_data.h"
#include "fake/text.h"

namespace fake {
namespace {

// Empty parts are dropped, so a doubled, trailing or even leading separator is harmless here,
// while splitSubKey refuses a leading one.
std::vector<std::string> setUpNames(std::string_view path) {
  std::vector<std::string> names;
  for (std::string& name : split(belowMachine(path), '\\')) {
    if (!name.empty()) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::string typeName(std::uint32_t type) {
  switch (type) {
    case 0:
      return "REG_NONE";
    case kRegSz:
      return "REG_SZ";
    case 2:
      return "REG_EXPAND_SZ";
    case kRegBinary:
      return "REG_BINARY";
    case kRegDword:
      return "REG_DWORD";
    case 7:
      return "REG_MULTI_SZ";
    default:
      return "type " + std::to_string(type);
  }
}

// A string type's UTF-16 text in quotes, each unit outside printable ASCII
// escaped ("\x00", "\u0410") and a trailing odd byte shown after it
// (" +\x41"); hex bytes for any other type.
std::string dataText(const RegistryValue& value) {
  std::string result;
  if (!isStringType(value.type)) {
    for (const std::uint8_t byte : value.data) {
      char hexByte[4];
      (void)std::snprintf(hexByte, sizeof hexByte, "%02X", byte);
      result += (result.empty() ? "" : " ") + std::string(hexByte);
    }
    return result;
  }
  for (const char16_t unit : utf16Units(value.data)) {
    char escaped[8];
    if (unit >= 0x20 && unit < 0x7F) {
      escaped[0] = static_cast<char>(unit);
      escaped[1] = '\0';
    } else {
      (void)std::snprintf(escaped, sizeof escaped,
                          unit <= 0xFF ? "\\x%02X" : "\\u%04X",
                          static_cast<unsigned>(unit));
    }
    result += escaped;
  }
  result = "\"" + result + "\"";
  // An odd size is at least 1, so back() has a byte to return.
  if (value.data.size() % 2 != 0) {
    char odd[8];
    (void)std::snprintf(odd, sizeof odd, "\\x%02X", value.data.back());
    result += std::string(" +") + odd;
  }
  return result;
}

// The path is built once per key because path() climbs through the parents on each call.
void describe(const RegistryKey& key, std::vector<std::string>& lines) {
  const std::string path = key.path();
  lines.push_back(path);
  for (const RegistryValue& value : key.values) {
    lines.push_back(path + " : " +
                    (value.name.empty() ? "(default)" : value.name) + " = " +
                    typeName(value.type) + " " + dataText(value));
  }
  for (const auto& [upperName, subkey] : key.subkeys) {
    describe(*subkey, lines);
  }
}

}  // namespace

// The pointer is borrowed: it stays valid only while the map or another shared pointer holds the
// key.
RegistryKey* RegistryKey::subkey(std::string_view keyName) const {
  const auto found = subkeys.find(upper(keyName));
  return found == subkeys.end() ? nullptr : found->second.get();
}

// The pointer leads into the values vector, so adding or erasing a value may invalidate it.
RegistryValue* RegistryKey::value(std::string_view valueName) {
  const auto found =
      std::find_if(values.begin(), values.end(), [&](const RegistryValue& v) {
        return equalsIgnoringCase(v.name, valueName);
      });
  return found == values.end() ? nullptr : &*found;
}

// Recursion ends at a null parent. A detached key therefore gives its bare name, no longer the
// full path.
std::string RegistryKey::path() const {
  return parent == nullptr ? name : parent->path() + "\\" + name;
}

platform::Error splitSubKey(const char* subKey,
                            std::vector<std::string>& names) {
  // Cleared first, so that a refused name leaves no names from an earlier call behind.
  names.clear();
  // Null means the key itself: no names and success, with which descend returns the key it started
  // from.
  if (subKey == nullptr) {
    return platform::kErrorSuccess;
  }
  if (subKey[0] == '\\') {
    return platform::kErrorBadPathname;
  }
  for (std::string& name : split(subKey, '\\')) {
    if (!name.empty()) {
      names.push_back(std::move(name));
    }
  }
  return platform::kErrorSuccess;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view belowMachine(std::string_view path) {
  constexpr std::string_view kPrefix = "HKLM\\";
  if (path.size() >= kPrefix.size() &&
      equalsIgnoringCase(path.substr(0, kPrefix.size()), kPrefix)) {
    path.remove_prefix(kPrefix.size());
  }
  return path;
}

std::string machinePath(std::string_view path) {
  std::string full = "HKLM";
  for (const std::string& name : setUpNames(path)) {
    full += "\\" + name;
  }
  return full;
}

RegistryHive::RegistryHive() : root_(std::make_shared<RegistryKey>()) {
  root_->name = "HKLM";
}

std::shared_ptr<RegistryKey> RegistryHive::descend(
    std::shared_ptr<RegistryKey> from, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const auto found = from->subkeys.find(upper(name));
    if (found == from->subkeys.end()) {
      return nullptr;
    }
    from = found->second;
  }
  return from;
}

std::shared_ptr<RegistryKey> RegistryHive::find(std::string_view path) const {
  return descend(root_, setUpNames(path));
}

RegistryKey& RegistryHive::create(std::string_view path) {
  RegistryKey* key = root_.get();
  for (const std::string& name : setUpNames(path)) {
    // operator[] adds an empty slot for a new name, which the test below fills. Creating
    // "Software" and then "SOFTWARE" gives the same key, still spelt "Software".
    auto& slot = key->subkeys[upper(name)];
    if (!slot) {
      slot = std::make_shared<RegistryKey>();
      slot->name = name;
      slot->parent = key;
    }
    key = slot.get();
  }
  return *key;
}

// The key must have a parent: the root or a key already detached would dereference null. The
// caller's reference may dangle afterwards unless a shared pointer still holds the key.
void RegistryHive::detach(RegistryKey& key) {
  RegistryKey* parent = key.parent;
  key.deleted = true;
  key.parent = nullptr;
  parent->subkeys.erase(upper(key.name));  // may destroy key
}

std::vector<std::string> RegistryHive::snapshot() const {
  std::vector<std::string> lines;
  describe(*root_, lines);
  // This must come before the sort, while the root's path is still the first line.
  lines.erase(lines.begin());  // the root itself is always there
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace fake
