#include "cleanup/install_directory.h"

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_tree.h"
#include "cleanup/path_join.h"

namespace cleanup {

namespace {

// Whether the subtree may be walked: only when its own attributes, read
// first, say it is a directory and not a reparse point (a junction or
// directory symbolic link to anywhere), exactly as for an entry met inside a
// tree. Anything else (a link, a file, a missing path, attributes that
// cannot be read) is only asked to go as a directory, which removes a link
// itself or an empty directory and nothing else.
//
// GetFileAttributesW reports the last part of a path itself, a link with
// its reparse-point bit, on Windows and under Wine alike (Wine follows a
// Unix symbolic link when it opens one, but not for this query), so no
// search of the parent is needed.
bool MayWalk(platform::Files& files, const std::u16string& path) {
  std::uint32_t attributes = platform::kInvalidFileAttributes;
  return files.getFileAttributes(path, attributes) == platform::kErrorSuccess &&
         (attributes & (platform::kFileAttributeDirectory |
                        platform::kFileAttributeReparsePoint)) ==
             platform::kFileAttributeDirectory;
}

void DeleteSubtree(platform::Files& files, const std::u16string& directory,
                   const char16_t* name) {
  std::u16string path;
  if (!JoinPath(path, directory, name)) {
    return;
  }
  if (MayWalk(files, path)) {
    DeleteTree(files, path);
  } else {
    files.removeDirectory(path);  // a link itself, never its target
  }
}

}  // namespace

void CleanInstallDirectory(platform::Files& files,
                           const std::u16string& directory) {
  DeleteSubtree(files, directory, product::kLogDirectoryName);
  DeleteSubtree(files, directory, product::kDrinfoDirectoryName);
  DeleteScratchFiles(files, directory);
}

}  // namespace cleanup
