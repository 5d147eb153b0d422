#include "cleanup/install_directory.h"

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_subtree.h"
#include "cleanup/entry_open.h"
#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

// A subtree of an install directory that did not open.
RemovalTally Unopened(const std::u16string& directory, const char16_t* name,
                      platform::Error error) {
  std::u16string path;
  if (!JoinPath(path, directory, name)) {
    RemovalTally tally;
    tally.Kept(true, directory + u"\\" + name, KeptReason::kTooLong,
               platform::kErrorSuccess);
    return tally;
  }
  return Unreachable(path, error);
}

}  // namespace

InstallDirectoryCleanup CleanInstallDirectory(platform::Files& files,
                                              const std::u16string& directory) {
  InstallDirectoryCleanup cleanup;
  platform::EntryOwner opened(files);
  platform::Error error = OpenDirectoryByPath(files, directory, opened);
  if (error != platform::kErrorSuccess) {
    if (error == platform::kErrorDirectory) {
      error = platform::kErrorPathNotFound;  // a file holds no subtree
    }
    cleanup.log = Unopened(directory, product::kLogDirectoryName, error);
    cleanup.drinfo = Unopened(directory, product::kDrinfoDirectoryName, error);
    return cleanup;
  }
  cleanup.log =
      DeleteSubtree(files, opened.get(), directory, product::kLogDirectoryName);
  cleanup.drinfo = DeleteSubtree(files, opened.get(), directory,
                                 product::kDrinfoDirectoryName);
  cleanup.scratch = DeleteScratchFilesIn(files, opened.get(), directory);
  return cleanup;
}

}  // namespace cleanup
