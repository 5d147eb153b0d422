#include "cleanup/same_path.h"

#include <optional>

#include "paths/full_path.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

// The path as a place: a full path or one in the long-path form, trailing
// backslashes dropped; nothing for any other text.
std::optional<paths::FullPath> Place(std::u16string_view path) {
  std::optional<paths::FullPath> place = paths::FullPath::FromLong(path);
  return place ? place : paths::FullPath::FromFull(path);
}

}  // namespace

bool SamePath(platform::SystemInfo& system, std::u16string_view a,
              std::u16string_view b) {
  const std::optional<paths::FullPath> first = Place(a);
  const std::optional<paths::FullPath> second = Place(b);
  return first && second &&
         system.compareStringOrdinal(first->Shown(), second->Shown(), true) ==
             platform::kCstrEqual;
}

platform::Error FinalPathOf(platform::Files& files, std::u16string_view path,
                            std::u16string& finalPath) {
  finalPath.clear();
  const std::optional<paths::FullPath> place = Place(path);
  if (!place) {
    return platform::kErrorPathNotFound;
  }
  // A drive's root keeps its backslash: without it the name is the volume.
  std::u16string name = place->Nt();
  if (place->Shown().size() == 2) {
    name += u'\\';
  }
  platform::EntryOwner directory(files);
  const platform::Error error = files.ntCreateFile(
      platform::kNoRootDirectory, name,
      platform::kFileReadAttributes | platform::kSynchronize,
      platform::kFileShareRead | platform::kFileShareWrite |
          platform::kFileShareDelete,
      platform::kFileOpen,
      platform::kFileDirectoryFile | platform::kFileOpenForBackupIntent |
          platform::kFileSynchronousIoNonalert,
      directory.receive());
  if (error != platform::kErrorSuccess) {
    return error;
  }
  return files.getFinalPathNameByHandle(directory.get(), finalPath);
}

}  // namespace cleanup
