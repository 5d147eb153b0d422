#include "cleanup/delete_scratch_files.h"

#include <cctype>
#include <cstring>

#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

bool EndsWithNoCase(const char* name, const char* suffix) {
  const std::size_t nameLength = std::strlen(name);
  const std::size_t suffixLength = std::strlen(suffix);
  if (nameLength < suffixLength) {
    return false;
  }
  const char* tail = name + (nameLength - suffixLength);
  for (std::size_t i = 0; i < suffixLength; ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

void DeleteMatching(platform::Files& files, const char* directory,
                    const char* pattern, const char* extension) {
  PathBuffer search;
  if (!JoinPath(search, directory, pattern)) {
    return;
  }
  platform::FindData entry;
  platform::FindOwner find(files);
  if (files.findFirstFile(search, entry, find.receive()) !=
      platform::kErrorSuccess) {
    return;
  }
  do {
    PathBuffer path;
    if ((entry.fileAttributes & platform::kFileAttributeDirectory) == 0 &&
        EndsWithNoCase(entry.fileName, extension) &&
        JoinPath(path, directory, entry.fileName)) {
      files.deleteFile(path);
    }
  } while (files.findNextFile(find.get(), entry) == platform::kErrorSuccess);
}

}  // namespace

void DeleteScratchFiles(platform::Files& files, const char* directory) {
  DeleteMatching(files, directory, product::kTmpPattern,
                 product::kTmpExtension);
  DeleteMatching(files, directory, product::kLogPattern,
                 product::kLogExtension);
}

}  // namespace cleanup
