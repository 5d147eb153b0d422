// Deletes a file through a handle, as the cleanup does, for tests on
// either side of the port: the file opened by its name in its directory's
// handle, to be deleted on close.
#pragma once

#include <string>

#include "fake/wide_text.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace fake {

// path: a full path in UTF-8 ("C:\windows\Temp\x.log").
inline platform::Error deleteThroughHandle(platform::Files& files,
                                           const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  platform::EntryOwner directory(files);
  platform::Error error = files.ntCreateFile(
      platform::kNoRootDirectory, widen("\\??\\" + path.substr(0, slash)),
      platform::kFileListDirectory | platform::kSynchronize, 7,
      platform::kFileOpen,
      platform::kFileDirectoryFile | platform::kFileSynchronousIoNonalert,
      directory.receive());
  if (error != platform::kErrorSuccess) {
    return error;
  }
  platform::EntryOwner file(files);
  return files.ntCreateFile(
      directory.get(), widen(path.substr(slash + 1)),
      platform::kDelete | platform::kSynchronize, 7, platform::kFileOpen,
      platform::kFileNonDirectoryFile | platform::kFileDeleteOnClose |
          platform::kFileSynchronousIoNonalert,
      file.receive());
}

}  // namespace fake
