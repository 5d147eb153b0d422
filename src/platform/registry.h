// The registry operations the program relies on, in the shapes of the
// ANSI registry API, and the wide query for text the ANSI code page may not
// hold. Every call returns a Windows error number.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

class Registry {
 public:
  virtual ~Registry() = default;

  // RegOpenKeyExA(root, subKey, 0, access, &key). On 64-bit Windows the
  // view comes from access alone (kKeyWow6464Key for the 64-bit one), also
  // for a subkey of a key opened in the other view.
  virtual Error regOpenKeyEx(KeyHandle root, const char* subKey,
                             std::uint32_t access, KeyHandle& key) = 0;
  // RegQueryValueExA(key, name, nullptr, type, data, size): on entry *size is
  // the capacity of data, on return the size of the stored data.
  virtual Error regQueryValueEx(KeyHandle key, const char* valueName,
                                std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* size) = 0;
  // RegQueryValueExW(key, name, nullptr, type, data, size): the data as
  // stored, a string as its UTF-16 text, with no conversion; *size counts
  // bytes, as above.
  virtual Error regQueryValueExW(KeyHandle key, const char16_t* valueName,
                                 std::uint32_t* type, std::uint8_t* data,
                                 std::uint32_t* size) = 0;
  // RegDeleteKeyA: deletes one subkey that has no subkeys of its own.
  // On 64-bit Windows it deletes in the 32-bit view, whatever view key was
  // opened in.
  virtual Error regDeleteKey(KeyHandle key, const char* subKey) = 0;
  // RegDeleteKeyExA(key, subKey, view, 0): the same in the view named by
  // view (kKeyWow6464Key or kKeyWow6432Key). Windows has it from XP x64
  // and Vista on; where it is missing, kErrorCallNotImplemented.
  virtual Error regDeleteKeyEx(KeyHandle key, const char* subKey,
                               std::uint32_t view) = 0;
  virtual Error regDeleteValue(KeyHandle key, const char* valueName) = 0;
  // RegEnumValueA(key, index, name, nameSize, nullptr x4): the name only.
  virtual Error regEnumValue(KeyHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameSize) = 0;
  // RegEnumKeyExA(key, index, name, nameSize, nullptr x4): the subkey's
  // name only; kErrorNoMoreItems past the last.
  virtual Error regEnumKeyEx(KeyHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameSize) = 0;
  virtual Error regCloseKey(KeyHandle key) = 0;
};

}  // namespace platform
