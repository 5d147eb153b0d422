#include "cleanup/profile_folders.h"

#include <optional>
#include <string>

#include "cleanup/folder_value.h"
#include "platform/handles.h"
#include "product/constants.h"

namespace cleanup {

namespace {

constexpr std::uint32_t kAccess = platform::kKeyRead | platform::kKeyWow6464Key;

void Add(std::vector<SystemFolder>& folders, std::string name,
         std::optional<std::u16string> path) {
  if (path) {
    folders.push_back({std::move(name), std::move(*path)});
  }
}

// The profile folder of the account whose subkey of the open list is sid.
std::optional<std::u16string> AccountFolder(platform::Registry& registry,
                                            platform::SystemInfo& system,
                                            platform::KeyHandle list,
                                            const char* sid) {
  platform::KeyOwner account(registry);
  if (registry.regOpenKeyEx(list, sid, kAccess, account.receive()) !=
      platform::kErrorSuccess) {
    return std::nullopt;
  }
  return ReadFolderValue(registry, system, account.get(),
                         product::kProfileImagePathValue);
}

// The subkey's name as the report shows it: a security identifier is ASCII,
// and any other byte (ANSI text the report's UTF-8 would misread) is "?".
std::string ShownName(const char* sid) {
  std::string shown(sid);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      c = '?';
    }
  }
  return shown;
}

}  // namespace

std::optional<std::u16string> ProfilesDirectory(platform::Registry& registry,
                                                platform::SystemInfo& system) {
  platform::KeyOwner list(registry);
  if (registry.regOpenKeyEx(platform::kHkeyLocalMachine,
                            product::kProfileListKey, kAccess,
                            list.receive()) != platform::kErrorSuccess) {
    return std::nullopt;
  }
  return ReadFolderValue(registry, system, list.get(),
                         product::kProfilesDirectoryValue);
}

std::vector<SystemFolder> ProfileFolders(platform::Registry& registry,
                                         platform::SystemInfo& system) {
  std::vector<SystemFolder> folders;
  platform::KeyOwner list(registry);
  if (registry.regOpenKeyEx(platform::kHkeyLocalMachine,
                            product::kProfileListKey, kAccess,
                            list.receive()) != platform::kErrorSuccess) {
    return folders;
  }
  Add(folders, "the default profile folder",
      ReadFolderValue(registry, system, list.get(),
                      product::kDefaultProfileValue));
  // A key name always fits its buffer: any error, the end of the list
  // (259) or another, ends the reading.
  for (std::uint32_t index = 0;; ++index) {
    char sid[product::kSubkeyNameCapacity] = {};
    std::uint32_t size = product::kSubkeyNameCapacity;
    if (registry.regEnumKeyEx(list.get(), index, sid, &size) !=
        platform::kErrorSuccess) {
      break;
    }
    Add(folders, "the profile folder of " + ShownName(sid),
        AccountFolder(registry, system, list.get(), sid));
  }
  return folders;
}

}  // namespace cleanup
