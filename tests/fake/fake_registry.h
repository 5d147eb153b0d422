// The registry of a fake machine: HKEY_LOCAL_MACHINE with NT semantics,
// access checks per key and one-level key deletion. On 64-bit Windows (the
// machine's default) it has two views, as a 32-bit program sees them: its
// own, the 32-bit view, and the 64-bit view, reached only with
// KEY_WOW64_64KEY. The view of each open or deletion comes from that call's
// flags alone (RegDeleteKeyA has none: the 32-bit view), also relative to a
// key opened in the other view, whose path is then looked up in the call's
// view, as WOW64 does. On 32-bit Windows the flags are ignored: one view.
// The program works under SOFTWARE only, which WOW64 redirects, so the
// views share no key here.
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

// A set-up or inspection's view: the 32-bit view is the program's own.
enum class RegistryView { k32, k64 };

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
  platform::Error regDeleteKeyEx(platform::KeyHandle key, const char* subKey,
                                 std::uint32_t view) override;
  platform::Error regDeleteValue(platform::KeyHandle key,
                                 const char* valueName) override;
  platform::Error regEnumKeyEx(platform::KeyHandle key, std::uint32_t index,
                               char* name, std::uint32_t* nameSize) override;
  platform::Error regEnumValue(platform::KeyHandle key, std::uint32_t index,
                               char* name, std::uint32_t* nameSize) override;
  platform::Error regCloseKey(platform::KeyHandle key) override;

  // Set-up and inspection, in the 32-bit view unless another is named.
  // Paths are below HKLM, "HKLM\\" optional; key and value names are kept
  // in the ANSI code page (Windows-1252). Values are kept as NT keeps them
  // (see registry_data.h): a string as UTF-16.
  using View = RegistryView;
  void createKey(std::string_view path, View view = View::k32);
  // A REG_SZ value stored with its terminating NUL, as installers store it,
  // set as RegSetValueExA sets it: text of the ANSI code page.
  void setString(std::string_view path, std::string_view name,
                 std::string_view text, View view = View::k32);
  // As RegSetValueExA sets it: a string type's bytes are ANSI text.
  void setValue(std::string_view path, std::string_view name,
                std::vector<std::uint8_t> data, std::uint32_t type,
                View view = View::k32);
  // A value of UTF-16 text and its terminator (REG_SZ unless another type
  // is given), as RegSetValueExW sets it: text no code page need hold.
  void setWideString(std::string_view path, std::string_view name,
                     std::u16string_view text, View view = View::k32,
                     std::uint32_t type = kRegSz);
  // As RegSetValueExW sets it: the bytes kept as given.
  void setWideValue(std::string_view path, std::string_view name,
                    std::vector<std::uint8_t> data, std::uint32_t type,
                    View view = View::k32);
  // Another program's deletion of the value; nothing when it is missing.
  void removeValue(std::string_view path, std::string_view name,
                   View view = View::k32);
  // Opens of the key asking for more than granted fail with 5; so does
  // deleting it unless granted includes DELETE (0x10000).
  void denyAccess(std::string_view path, std::uint32_t granted,
                  View view = View::k32);
  bool keyExists(std::string_view path, View view = View::k32) const;
  bool valueExists(std::string_view path, std::string_view name,
                   View view = View::k32) const;
  // The value's data as RegQueryValueExA gives it.
  std::optional<std::vector<std::uint8_t>> value(std::string_view path,
                                                 std::string_view name,
                                                 View view = View::k32) const;
  // The value's data as kept (a string as UTF-16), as the wide query
  // gives it.
  std::optional<std::vector<std::uint8_t>> wideValue(
      std::string_view path, std::string_view name,
      View view = View::k32) const;
  std::vector<std::string> snapshot(View view = View::k32) const {
    return hive(view).snapshot();
  }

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
  // The hive of a view: on 32-bit Windows both are the one hive.
  const RegistryHive& hive(View view) const;
  RegistryHive& hive(View view);
  // The view a call's access or view flags name.
  static View viewOf(std::uint32_t flags);
  bool in64BitHive(const RegistryKey& key) const;
  // The key names lead to from an open key in the call's view: from the
  // view's root for HKLM, and for a key of the other view from the same
  // path in the call's view.
  std::shared_ptr<RegistryKey> resolve(const OpenKey& base,
                                       const std::vector<std::string>& names,
                                       View view) const;
  platform::Error deleteKey(platform::KeyHandle key, const char* subKey,
                            View view);
  platform::Error deleteLeaf(RegistryKey& target);
  // Both queries: the data kept, or as the ANSI function gives it.
  platform::Error query(platform::KeyHandle key, const std::string& valueName,
                        bool ansi, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size);

  Context& context_;
  RegistryHive hive_;    // the 32-bit view, the program's own
  RegistryHive hive64_;  // the 64-bit view, on 64-bit Windows
  OpenKey machine_;
  std::map<std::uintptr_t, OpenKey> open_;
  // By upper-case path, "64:" before it in the 64-bit view.
  std::map<std::string, std::uint32_t> granted_;
};

}  // namespace fake
