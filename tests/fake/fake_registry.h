// The registry of a fake machine: HKEY_LOCAL_MACHINE with NT semantics,
// access checks per key and one-level key deletion.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake/context.h"
#include "fake/registry_hive.h"
#include "platform/registry.h"

namespace fake {

class FakeRegistry final : public platform::Registry {
 public:
  explicit FakeRegistry(Context& context);

  platform::Error regOpenKeyEx(platform::KeyHandle root, const char* subKey,
                               std::uint32_t access,
                               platform::KeyHandle& key) override;
  platform::Error regQueryValueEx(platform::KeyHandle key,
                                  const char* valueName, std::uint32_t* type,
                                  std::uint8_t* data,
                                  std::uint32_t* size) override;
  platform::Error regQueryValueExW(platform::KeyHandle key,
                                   const char16_t* valueName,
                                   std::uint32_t* type, std::uint8_t* data,
                                   std::uint32_t* size) override;
  platform::Error regDeleteKey(platform::KeyHandle key,
                               const char* subKey) override;
  platform::Error regDeleteValue(platform::KeyHandle key,
                                 const char* valueName) override;
  platform::Error regEnumKeyEx(platform::KeyHandle key, std::uint32_t index,
                               char* name, std::uint32_t* nameSize) override;
  platform::Error regEnumValue(platform::KeyHandle key, std::uint32_t index,
                               char* name, std::uint32_t* nameSize) override;
  platform::Error regCloseKey(platform::KeyHandle key) override;

  // Set-up and inspection. Paths are below HKLM, "HKLM\\" optional; key and
  // value names are kept in the ANSI code page (Windows-1252). Values are
  // kept as NT keeps them (see registry_data.h): a string as UTF-16.
  void createKey(std::string_view path);
  // A REG_SZ value stored with its terminating NUL, as installers store it,
  // set as RegSetValueExA sets it: text of the ANSI code page.
  void setString(std::string_view path, std::string_view name,
                 std::string_view text);
  // As RegSetValueExA sets it: a string type's bytes are ANSI text.
  void setValue(std::string_view path, std::string_view name,
                std::vector<std::uint8_t> data, std::uint32_t type);
  // A REG_SZ value of UTF-16 text and its terminator, as RegSetValueExW
  // sets it: text no code page need hold.
  void setWideString(std::string_view path, std::string_view name,
                     std::u16string_view text);
  // As RegSetValueExW sets it: the bytes kept as given.
  void setWideValue(std::string_view path, std::string_view name,
                    std::vector<std::uint8_t> data, std::uint32_t type);
  // Opens of the key asking for more than granted fail with 5; so does
  // deleting it unless granted includes DELETE (0x10000).
  void denyAccess(std::string_view path, std::uint32_t granted);
  bool keyExists(std::string_view path) const;
  bool valueExists(std::string_view path, std::string_view name) const;
  // The value's data as RegQueryValueExA gives it.
  std::optional<std::vector<std::uint8_t>> value(std::string_view path,
                                                 std::string_view name) const;
  std::vector<std::string> snapshot() const { return hive_.snapshot(); }

 private:
  struct OpenKey {
    std::shared_ptr<RegistryKey> key;
    std::string path;  // as the program named it
    std::uint32_t access = 0;
  };

  // The open key behind a handle, HKLM included; error 6 or 1018 otherwise.
  OpenKey* use(platform::KeyHandle handle, std::uint32_t needed,
               platform::Error& error);
  std::string pathOf(platform::KeyHandle handle) const;
  bool granted(const RegistryKey& key, std::uint32_t access) const;
  platform::Error deleteLeaf(RegistryKey& target);
  // Both queries: the data kept, or as the ANSI function gives it.
  platform::Error query(platform::KeyHandle key, const std::string& valueName,
                        bool ansi, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size);

  Context& context_;
  RegistryHive hive_;
  OpenKey machine_;
  std::map<std::uintptr_t, OpenKey> open_;
  std::map<std::string, std::uint32_t> granted_;  // by upper-case path
};

}  // namespace fake
