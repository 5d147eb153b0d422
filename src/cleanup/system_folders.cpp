#include "cleanup/system_folders.h"

#include <optional>

#include "cleanup/folder_value.h"
#include "cleanup/profile_folders.h"
#include "cleanup/same_path.h"
#include "platform/handles.h"
#include "product/constants.h"

namespace cleanup {

namespace {

// A known folder's path as the system keeps it, or nothing.
std::optional<std::u16string> KnownFolder(platform::Files& files,
                                          const platform::KnownFolderId& id) {
  std::u16string path;
  if (files.shGetKnownFolderPath(id, platform::kKfFlagDontVerify, path) !=
          platform::kSOk ||
      path.empty()) {
    return std::nullopt;
  }
  return path;
}

// The 64-bit Program Files: ProgramFilesDir in the 64-bit registry view,
// where Windows keeps it for 64-bit programs (a 32-bit program's view holds
// the x86 one under that name). On 32-bit Windows, the only Program Files.
std::optional<std::u16string> NativeProgramFiles(platform::Registry& registry,
                                                 platform::SystemInfo& system) {
  platform::KeyOwner key(registry);
  if (registry.regOpenKeyEx(platform::kHkeyLocalMachine,
                            product::kWindowsCurrentVersionKey,
                            platform::kKeyRead | platform::kKeyWow6464Key,
                            key.receive()) != platform::kErrorSuccess) {
    return std::nullopt;
  }
  return ReadFolderValue(registry, system, key.get(),
                         product::kProgramFilesDirValue);
}

// Adds the folder unless it has no path or is one already there.
void Add(std::vector<SystemFolder>& folders, platform::SystemInfo& system,
         std::string name, std::optional<std::u16string> path) {
  if (!path) {
    return;
  }
  for (const SystemFolder& folder : folders) {
    if (SamePath(system, folder.path, *path)) {
      return;
    }
  }
  folders.push_back({std::move(name), std::move(*path)});
}

}  // namespace

std::vector<SystemFolder> SystemFolders(platform::Files& files,
                                        platform::Registry& registry,
                                        platform::SystemInfo& system) {
  std::vector<SystemFolder> folders;
  const auto known = [&](const char* name, const platform::KnownFolderId& id) {
    Add(folders, system, name, KnownFolder(files, id));
  };
  known("the Windows directory", platform::kFolderIdWindows);
  known("the system directory", platform::kFolderIdSystem);
  known("the 32-bit system directory", platform::kFolderIdSystemX86);
  Add(folders, system, "Program Files", NativeProgramFiles(registry, system));
  known("Program Files (x86)", platform::kFolderIdProgramFilesX86);
  // The program's own Program Files: the x86 one on 64-bit Windows, the
  // only one on 32-bit Windows, here in case the registry gave neither.
  known("Program Files", platform::kFolderIdProgramFiles);
  known("the program-data folder", platform::kFolderIdProgramData);
  Add(folders, system, "the profiles folder",
      ProfilesDirectory(registry, system));
  known("the public profile folder", platform::kFolderIdPublic);
  for (SystemFolder& profile : ProfileFolders(registry, system)) {
    Add(folders, system, std::move(profile.name), std::move(profile.path));
  }
  return folders;
}

const SystemFolder* SystemFolderAt(platform::Files& files,
                                   platform::SystemInfo& system,
                                   const std::vector<SystemFolder>& folders,
                                   std::u16string_view resolvedPath,
                                   std::u16string_view finalPath) {
  for (const SystemFolder& folder : folders) {
    if (SamePath(system, resolvedPath, folder.path) ||
        SamePath(system, finalPath, folder.path)) {
      return &folder;
    }
  }
  for (const SystemFolder& folder : folders) {
    std::u16string own;
    if (FinalPathOf(files, folder.path, own) == platform::kErrorSuccess &&
        SamePath(system, finalPath, own)) {
      return &folder;
    }
  }
  return nullptr;
}

}  // namespace cleanup
