#include "fake/fake_registry.h"

#include <cstring>
#include <iterator>

#include "fake/code_page.h"
#include "fake/registry_data.h"
#include "fake/text.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

constexpr std::uint32_t kKeyQueryValue = 0x1;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x8;
constexpr std::uint32_t kKeySetValue = 0x2;
// Tested against the key's own mask in deleteLeaf, not against the access of the handle the
// deletion goes through.
constexpr std::uint32_t kDelete = 0x10000;
constexpr platform::Error kErrorKeyDeleted = 1018;

// A null or empty subkey names the base itself, so no trailing backslash is added: "HKLM" with
// "SOFTWARE" gives "HKLM\SOFTWARE", with "" just "HKLM". The result serves both the recorded call
// and the path stored with an open key.
std::string joined(const std::string& base, const char* subKey) {
  if (subKey == nullptr || *subKey == '\0') {
    return base;
  }
  return base + "\\" + subKey;
}

// Null and "" both mean the key's default value, here in the recorded text as in the lookups.
std::string nameArg(const char* name) {
  return name == nullptr || *name == '\0' ? "(default)" : name;
}

}  // namespace

// machine_ has every access bit set, so use never refuses HKLM for lack of rights. It takes its
// root from hive_, which is declared before it and therefore already built; that order of members
// must stay.
FakeRegistry::FakeRegistry(Context& context)
    : context_(context), machine_{hive_.root(), "HKLM", ~0u} {}

// Returns null exactly when error is set. The order decides which error wins: an unknown handle,
// then a deleted key, then missing rights. With needed 0 any live key passes, which is how a key
// serves as the base of an open or a deletion.
FakeRegistry::OpenKey* FakeRegistry::use(platform::KeyHandle handle,
                                         std::uint32_t needed,
                                         platform::Error& error) {
  OpenKey* open = &machine_;
  if (!(handle == platform::kHkeyLocalMachine)) {
    const auto found = open_.find(handle.value);
    open = found == open_.end() ? nullptr : &found->second;
  }
  if (open == nullptr) {
    error = platform::kErrorInvalidHandle;
  } else if (open->key->deleted) {
    error = kErrorKeyDeleted;
  } else if ((open->access & needed) != needed) {
    error = platform::kErrorAccessDenied;
  } else {
    error = platform::kErrorSuccess;
  }
  return error == 0 ? open : nullptr;
}

// Must cope with any handle, because callers build the recorded arguments before use has checked
// it: an unknown one is shown as its hex value.
std::string FakeRegistry::pathOf(platform::KeyHandle handle) const {
  if (handle == platform::kHkeyLocalMachine) {
    return machine_.path;
  }
  const auto found = open_.find(handle.value);
  return found == open_.end() ? hex(handle.value) : found->second.path;
}

// A key with no entry grants everything; otherwise each requested bit must be in the mask. With a
// mask of 0x1, a request for 0x9 leaves 0x8 over and is refused. The match is on the exact path,
// so a mask does not carry over to subkeys.
bool FakeRegistry::granted(const RegistryKey& key, std::uint32_t access) const {
  const auto found =
      granted_.find((in64BitHive(key) ? "64:" : "") + upper(key.path()));
  return found == granted_.end() || (access & ~found->second) == 0;
}

const RegistryHive& FakeRegistry::hive(View view) const {
  return view == View::k64 && context_.windows64 ? hive64_ : hive_;
}

RegistryHive& FakeRegistry::hive(View view) {
  return view == View::k64 && context_.windows64 ? hive64_ : hive_;
}

FakeRegistry::View FakeRegistry::viewOf(std::uint32_t flags) {
  return (flags & platform::kKeyWow6464Key) != 0 ? View::k64 : View::k32;
}

// A key does not store its tree, so this climbs to the topmost parent and compares that with the
// 64-bit root.
bool FakeRegistry::in64BitHive(const RegistryKey& key) const {
  const RegistryKey* top = &key;
  while (top->parent != nullptr) {
    top = top->parent;
  }
  return top == hive64_.root().get();
}

std::shared_ptr<RegistryKey> FakeRegistry::resolve(
    const OpenKey& base, const std::vector<std::string>& names,
    View view) const {
  const RegistryHive& target = hive(view);
  // HKLM is recognised by the address of machine_, so callers must pass the object use returned,
  // not a copy. Its stored key is the 32-bit root, which would be wrong for a call in the other
  // view.
  if (&base == &machine_) {
    return RegistryHive::descend(target.root(), names);
  }
  if (base.key->deleted || in64BitHive(*base.key) == (&target == &hive64_)) {
    return RegistryHive::descend(base.key, names);
  }
  // WOW64 does not remember the view a key was opened in: the same path in
  // the call's view.
  std::vector<std::string> path;
  // For a key at SOFTWARE\A in one view and the name B, the walk starts at the other view's root
  // with SOFTWARE, A, B. Empty parts are dropped, so a path with nothing below the machine adds no
  // names. The result is null if that view lacks the path.
  for (std::string& name : split(belowMachine(base.key->path()), '\\')) {
    if (!name.empty()) {
      path.push_back(std::move(name));
    }
  }
  path.insert(path.end(), names.begin(), names.end());
  return RegistryHive::descend(target.root(), path);
}

platform::Error FakeRegistry::regOpenKeyEx(platform::KeyHandle root,
                                           const char* subKey,
                                           std::uint32_t access,
                                           platform::KeyHandle& key) {
  Invocation call(context_, "RegOpenKeyExA",
                  {joined(pathOf(root), subKey), hex(access)});
  // Cleared first, so that a failed open does not leave an old handle value with the caller.
  key = {};
  return call.complete([&] {
    platform::Error error = 0;
    OpenKey* base = use(root, 0, error);
    std::vector<std::string> names;
    // The first test leaves the error from use in place; the second overwrites it with that of a
    // malformed subkey. Both are reported ahead of a missing key.
    if (base == nullptr || (error = splitSubKey(subKey, names)) != 0) {
      return error;
    }
    std::shared_ptr<RegistryKey> found = resolve(*base, names, viewOf(access));
    if (!found) {
      return platform::kErrorFileNotFound;
    }
    if (!granted(*found, access)) {
      return platform::kErrorAccessDenied;
    }
    key.value = context_.handles.open(HandleKind::Key);
    // base may point into open_ itself; this is sound because inserting into a std::map does not
    // move its other elements. The access kept here is what use later checks, so a mask set after
    // the open does not affect this handle.
    open_[key.value] = {found, joined(base->path, subKey), access};
    return platform::kErrorSuccess;
  });
}

platform::Error FakeRegistry::regQueryValueEx(platform::KeyHandle key,
                                              const char* valueName,
                                              std::uint32_t* type,
                                              std::uint8_t* data,
                                              std::uint32_t* size) {
  // Taken before the query runs, since that overwrites *size with the stored length. Without a
  // data buffer the incoming size has no meaning and is recorded as null.
  const std::string capacity =
      data == nullptr || size == nullptr ? "null" : std::to_string(*size);
  Invocation call(context_, "RegQueryValueExA",
                  {pathOf(key), nameArg(valueName), capacity});
  return call.complete([&] {
    return query(key, valueName == nullptr ? "" : valueName, true, type, data,
                 size);
  });
}

platform::Error FakeRegistry::regQueryValueExW(platform::KeyHandle key,
                                               const char16_t* valueName,
                                               std::uint32_t* type,
                                               std::uint8_t* data,
                                               std::uint32_t* size) {
  const std::u16string name = valueName == nullptr ? u"" : valueName;
  const std::string capacity =
      data == nullptr || size == nullptr ? "null" : std::to_string(*size);
  Invocation call(
      context_, "RegQueryValueExW",
      {pathOf(key), name.empty() ? "(default)" : narrow(name), capacity});
  return call.complete([&] {
    // Names are kept in the ANSI code page: one it cannot hold names no
    // value here.
    const std::string ansiName = toWindows1252(name);
    // A name changed by the trip there and back must not be looked up, as its altered form could
    // match another value.
    if (fromWindows1252(ansiName) != name) {
      platform::Error error = 0;
      // The handle is still checked, so a closed, deleted or unreadable key gives its own error
      // rather than file not found.
      return use(key, kKeyQueryValue, error) == nullptr
                 ? error
                 : platform::kErrorFileNotFound;
    }
    return query(key, ansiName, false, type, data, size);
  });
}

// Serves size probes and reads alike. The text "abcd" with its terminator is kept as 10 bytes: the
// wide query reports 10, the ANSI one 5. An ANSI read into 4 bytes copies nothing, sets *size to 5
// and returns more data; with null data the same size comes back with success.
platform::Error FakeRegistry::query(platform::KeyHandle key,
                                    const std::string& valueName, bool ansi,
                                    std::uint32_t* type, std::uint8_t* data,
                                    std::uint32_t* size) {
  platform::Error error = 0;
  OpenKey* open = use(key, kKeyQueryValue, error);
  if (open == nullptr) {
    return error;
  }
  const RegistryValue* value = open->key->value(valueName);
  if (value == nullptr) {
    return platform::kErrorFileNotFound;
  }
  if (data != nullptr && size == nullptr) {
    return platform::kErrorInvalidParameter;
  }
  if (type != nullptr) {
    *type = value->type;
  }
  const std::vector<std::uint8_t> given =
      ansi ? ansiFromKept(value->type, value->data) : value->data;
  const auto stored = static_cast<std::uint32_t>(given.size());
  // Must be worked out before *size is overwritten below. Reading *size is valid here because data
  // without size was refused above.
  const bool fits = data == nullptr || *size >= stored;
  // An empty vector's data() may be null, which memcpy does not accept even for zero bytes.
  if (data != nullptr && fits && stored != 0) {
    std::memcpy(data, given.data(), stored);
  }
  if (size != nullptr) {
    *size = stored;
  }
  return fits ? platform::kErrorSuccess : platform::kErrorMoreData;
}

platform::Error FakeRegistry::regDeleteKey(platform::KeyHandle key,
                                           const char* subKey) {
  Invocation call(context_, "RegDeleteKeyA", {joined(pathOf(key), subKey)});
  return call.complete([&] { return deleteKey(key, subKey, View::k32); });
}

platform::Error FakeRegistry::regDeleteKeyEx(platform::KeyHandle key,
                                             const char* subKey,
                                             std::uint32_t view) {
  Invocation call(context_, "RegDeleteKeyExA",
                  {joined(pathOf(key), subKey), hex(view)});
  return call.complete([&] { return deleteKey(key, subKey, viewOf(view)); });
}

platform::Error FakeRegistry::deleteKey(platform::KeyHandle key,
                                        const char* subKey, View view) {
  platform::Error error = 0;
  // No right is asked of the base handle; deleteLeaf checks the target's own mask instead.
  OpenKey* base = use(key, 0, error);
  std::vector<std::string> names;
  if (base == nullptr || (error = splitSubKey(subKey, names)) != 0) {
    return error;
  }
  // This shared pointer keeps the key alive while deleteLeaf unlinks it from its parent, which may
  // hold the only other reference.
  const std::shared_ptr<RegistryKey> target = resolve(*base, names, view);
  if (!target) {
    return platform::kErrorFileNotFound;
  }
  return deleteLeaf(*target);
}

// The root, a key that still has subkeys and one whose mask lacks DELETE all give access denied,
// so a caller must remove a tree from its leaves upwards.
platform::Error FakeRegistry::deleteLeaf(RegistryKey& target) {
  if (target.parent == nullptr || !target.subkeys.empty() ||
      !granted(target, kDelete)) {
    return platform::kErrorAccessDenied;
  }
  RegistryHive::detach(target);
  return platform::kErrorSuccess;
}

platform::Error FakeRegistry::regDeleteValue(platform::KeyHandle key,
                                             const char* valueName) {
  Invocation call(context_, "RegDeleteValueA",
                  {pathOf(key), nameArg(valueName)});
  return call.complete([&] {
    platform::Error error = 0;
    OpenKey* open = use(key, kKeySetValue, error);
    if (open == nullptr) {
      return error;
    }
    auto& values = open->key->values;
    const RegistryValue* value =
        open->key->value(valueName == nullptr ? "" : valueName);
    if (value == nullptr) {
      return platform::kErrorFileNotFound;
    }
    // value points into this same vector, so the subtraction gives its index. Later values move
    // down by one: after index 0 is deleted, the former index 1 is enumerated as 0.
    values.erase(values.begin() + (value - values.data()));
    return platform::kErrorSuccess;
  });
}

// Subkeys are listed in the order of their upper-case names, as the hive
// keeps them.
platform::Error FakeRegistry::regEnumKeyEx(platform::KeyHandle key,
                                           std::uint32_t index, char* name,
                                           std::uint32_t* nameSize) {
  const std::string capacity =
      nameSize == nullptr ? "null" : std::to_string(*nameSize);
  Invocation call(context_, "RegEnumKeyExA",
                  {pathOf(key), std::to_string(index), capacity});
  return call.complete([&] {
    platform::Error error = 0;
    OpenKey* open = use(key, kKeyEnumerateSubKeys, error);
    if (open == nullptr) {
      return error;
    }
    const auto& subkeys = open->key->subkeys;
    // Checked before the buffer, so running off the end reports no more items even when the name
    // pointers are null.
    if (index >= subkeys.size()) {
      return platform::kErrorNoMoreItems;
    }
    if (name == nullptr || nameSize == nullptr) {
      return platform::kErrorInvalidParameter;
    }
    const std::string& found = std::next(subkeys.begin(), index)->second->name;
    // The capacity counts the terminator but the size returned does not: "Run" needs 4 and sets
    // *nameSize to 3. A caller must therefore restore the capacity before each call. When the name
    // does not fit, *nameSize is left as it was.
    if (found.size() + 1 > *nameSize) {
      return platform::kErrorMoreData;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<std::uint32_t>(found.size());
    return platform::kErrorSuccess;
  });
}

platform::Error FakeRegistry::regEnumValue(platform::KeyHandle key,
                                           std::uint32_t index, char* name,
                                           std::uint32_t* nameSize) {
  const std::string capacity =
      nameSize == nullptr ? "null" : std::to_string(*nameSize);
  Invocation call(context_, "RegEnumValueA",
                  {pathOf(key), std::to_string(index), capacity});
  return call.complete([&] {
    platform::Error error = 0;
    OpenKey* open = use(key, kKeyQueryValue, error);
    if (open == nullptr) {
      return error;
    }
    // Values are listed in the order they were first set; setting one again keeps its place.
    const auto& values = open->key->values;
    if (index >= values.size()) {
      return platform::kErrorNoMoreItems;
    }
    if (name == nullptr || nameSize == nullptr) {
      return platform::kErrorInvalidParameter;
    }
    const std::string& found = values[index].name;
    if (found.size() + 1 > *nameSize) {
      return platform::kErrorMoreData;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<std::uint32_t>(found.size());
    return platform::kErrorSuccess;
  });
}

platform::Error FakeRegistry::regCloseKey(platform::KeyHandle key) {
  Invocation call(context_, "RegCloseKey", {pathOf(key)});
  return call.complete([&] {
    if (key == platform::kHkeyLocalMachine) {
      return platform::kErrorSuccess;  // predefined: a no-op
    }
    if (!context_.handles.close(HandleKind::Key, key.value)) {
      return platform::kErrorInvalidHandle;
    }
    // Drops this handle's share of the key, and from here use answers invalid handle for it. The
    // recorded path was read above, while the entry still existed.
    open_.erase(key.value);
    return platform::kErrorSuccess;
  });
}

void FakeRegistry::createKey(std::string_view path, View view) {
  hive(view).create(path);
}

void FakeRegistry::setString(std::string_view path, std::string_view name,
                             std::string_view text, View view) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  // The terminator is part of the stored data and counts in the sizes reported: "ab" is 3 bytes of
  // ANSI text.
  data.push_back(0);
  setValue(path, name, std::move(data), kRegSz, view);
}

void FakeRegistry::setValue(std::string_view path, std::string_view name,
                            std::vector<std::uint8_t> data, std::uint32_t type,
                            View view) {
  setWideValue(path, name, keptFromAnsi(type, std::move(data)), type, view);
}

void FakeRegistry::setWideString(std::string_view path, std::string_view name,
                                 std::u16string_view text, View view,
                                 std::uint32_t type) {
  std::vector<std::uint8_t> data = utf16Bytes(text);
  // Two zero bytes make one UTF-16 terminator, so "ab" is stored as 6 bytes.
  data.push_back(0);
  data.push_back(0);
  setWideValue(path, name, std::move(data), type, view);
}

void FakeRegistry::setWideValue(std::string_view path, std::string_view name,
                                std::vector<std::uint8_t> data,
                                std::uint32_t type, View view) {
  RegistryKey& key = hive(view).create(path);
  // An existing value is replaced in place, which avoids duplicate names and keeps the enumeration
  // index steady.
  if (RegistryValue* existing = key.value(name)) {
    existing->type = type;
    existing->data = std::move(data);
    return;
  }
  key.values.push_back({std::string(name), type, std::move(data)});
}

void FakeRegistry::denyAccess(std::string_view path, std::uint32_t granted,
                              View view) {
  // Compares hives rather than views, so that on 32-bit Windows, where both views share one hive,
  // no prefix is added and the text matches the one granted builds. Only the path is stored, so
  // the key need not exist yet, and a second call replaces the mask.
  const bool in64 = &hive(view) == &hive64_;
  granted_[(in64 ? "64:" : "") + upper(machinePath(path))] = granted;
}

bool FakeRegistry::keyExists(std::string_view path, View view) const {
  return hive(view).find(path) != nullptr;
}

bool FakeRegistry::valueExists(std::string_view path, std::string_view name,
                               View view) const {
  return value(path, name, view).has_value();
}

// A missing key and a missing value both give nullopt, while a value that holds no bytes gives an
// empty vector.
std::optional<std::vector<std::uint8_t>> FakeRegistry::value(
    std::string_view path, std::string_view name, View view) const {
  const std::shared_ptr<RegistryKey> key = hive(view).find(path);
  const RegistryValue* found = key ? key->value(name) : nullptr;
  if (found == nullptr) {
    return std::nullopt;
  }
  return ansiFromKept(found->type, found->data);
}

void FakeRegistry::removeValue(std::string_view path, std::string_view name,
                               View view) {
  const std::shared_ptr<RegistryKey> key = hive(view).find(path);
  if (RegistryValue* found = key ? key->value(name) : nullptr) {
    key->values.erase(key->values.begin() + (found - key->values.data()));
  }
}

std::optional<std::vector<std::uint8_t>> FakeRegistry::wideValue(
    std::string_view path, std::string_view name, View view) const {
  const std::shared_ptr<RegistryKey> key = hive(view).find(path);
  const RegistryValue* found = key ? key->value(name) : nullptr;
  if (found == nullptr) {
    return std::nullopt;
  }
  return found->data;
}

}  // namespace fake
