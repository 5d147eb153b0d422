// The keys and values of HKEY_LOCAL_MACHINE as an NT registry holds them:
// names compare without regard to case and keep their original spelling,
// values keep the order they were set in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace fake {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

struct RegistryValue {
  std::string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct RegistryKey {
  std::string name;
  RegistryKey* parent = nullptr;  // null for the root and once deleted
  bool deleted = false;
  std::map<std::string, std::shared_ptr<RegistryKey>> subkeys;  // by upper
  std::vector<RegistryValue> values;

  RegistryKey* subkey(std::string_view keyName) const;
  RegistryValue* value(std::string_view valueName);
  // "HKLM\\SOFTWARE\\kelvarn", in the stored spelling.
  std::string path() const;
};

// Splits a subkey argument into key names as NT does: empty parts from
// doubled or trailing separators are dropped, but a leading separator makes
// the name invalid (ERROR_BAD_PATHNAME).
platform::Error splitSubKey(const char* subKey,
                            std::vector<std::string>& names);
// Drops an optional "HKLM\\" prefix from a set-up path.
std::string_view belowMachine(std::string_view path);
// The full form of a set-up path: "HKLM\\SOFTWARE\\kelvarn".
std::string machinePath(std::string_view path);

class RegistryHive {
 public:
  RegistryHive();

  const std::shared_ptr<RegistryKey>& root() const { return root_; }
  // The key names lead to from a key, or null.
  static std::shared_ptr<RegistryKey> descend(
      std::shared_ptr<RegistryKey> from, const std::vector<std::string>& names);
  // A set-up path below HKLM: the key, or null.
  std::shared_ptr<RegistryKey> find(std::string_view path) const;
  // Creates the key and any missing parents.
  RegistryKey& create(std::string_view path);
  // Takes a key out of the hive; open handles keep it alive as deleted.
  static void detach(RegistryKey& key);
  // Every key and value, one sorted line each.
  std::vector<std::string> snapshot() const;

 private:
  std::shared_ptr<RegistryKey> root_;
};

}  // namespace fake
