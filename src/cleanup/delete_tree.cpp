#include "cleanup/delete_tree.h"

#include <cstring>

#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

void DeleteEntry(platform::Files& files, const char* directory,
                 const platform::FindData& entry) {
  const bool isDirectory =
      (entry.fileAttributes & platform::kFileAttributeDirectory) != 0;
  if (isDirectory && IsDotEntry(entry.fileName)) {
    return;
  }
  PathBuffer path;
  if (!JoinPath(path, directory, entry.fileName)) {
    return;
  }
  if (!isDirectory) {
    files.deleteFile(path);
  } else if ((entry.fileAttributes & platform::kFileAttributeReparsePoint) !=
             0) {
    files.removeDirectory(path);  // the link itself, never its target
  } else {
    DeleteTree(files, path);
  }
}

}  // namespace

void DeleteTree(platform::Files& files, const char* directory) {
  PathBuffer pattern;
  if (!JoinPath(pattern, directory, product::kAllEntriesPattern)) {
    return;
  }
  {
    platform::FindData entry;
    platform::FindOwner find(files);
    if (files.findFirstFile(pattern, entry, find.receive()) ==
        platform::kErrorSuccess) {
      do {
        DeleteEntry(files, directory, entry);
      } while (files.findNextFile(find.get(), entry) ==
               platform::kErrorSuccess);
    }
  }
  files.removeDirectory(directory);
}

}  // namespace cleanup
