#include "cleanup/install_directory.h"

#include <cstdio>

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_tree.h"
#include "cleanup/path_join.h"

namespace cleanup {

namespace {

void DeleteSubtree(platform::Files& files, const char* format,
                   const char* installPath) {
  PathBuffer path;
  const int length = std::snprintf(path, sizeof path, format, installPath);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof path) {
    DeleteTree(files, path);
  }
}

}  // namespace

void CleanInstallDirectory(platform::Files& files, const char* installPath) {
  DeleteSubtree(files, product::kLogDirectoryFormat, installPath);
  DeleteSubtree(files, product::kDrinfoDirectoryFormat, installPath);
  DeleteScratchFiles(files, installPath);
}

}  // namespace cleanup
