#include "cleanup/delete_scratch_files.h"

#include <string_view>

#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The extensions are ASCII, so only ASCII letters fold.
bool EndsWithNoCase(std::u16string_view name, std::u16string_view suffix) {
  if (name.size() < suffix.size()) {
    return false;
  }
  const std::u16string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (AsciiLower(tail[i]) != AsciiLower(suffix[i])) {
      return false;
    }
  }
  return true;
}

void DeleteMatching(platform::Files& files, const std::u16string& directory,
                    std::u16string_view pattern, std::u16string_view extension,
                    RemovalTally& tally) {
  std::u16string search;
  if (!JoinPath(search, directory, pattern)) {
    return;
  }
  platform::FindData entry;
  platform::FindOwner find(files);
  const platform::Error error =
      files.findFirstFile(search, entry, find.receive());
  if (error != platform::kErrorSuccess) {
    // Nothing matching, or no directory, is no failure of the search.
    if (!IsAbsent(error) && error != platform::kErrorNoMoreFiles) {
      tally.searchError = error;
    }
    return;
  }
  do {
    std::u16string path;
    if ((entry.fileAttributes & platform::kFileAttributeDirectory) == 0 &&
        EndsWithNoCase(entry.fileName, extension) &&
        JoinPath(path, directory, entry.fileName)) {
      Count(tally, false, path, files.deleteFile(path), entry.fileAttributes);
    }
  } while (files.findNextFile(find.get(), entry) == platform::kErrorSuccess);
}

}  // namespace

RemovalTally DeleteScratchFiles(platform::Files& files,
                                const std::u16string& directory) {
  RemovalTally tally;
  DeleteMatching(files, directory, product::kTmpPattern, product::kTmpExtension,
                 tally);
  DeleteMatching(files, directory, product::kLogPattern, product::kLogExtension,
                 tally);
  return tally;
}

}  // namespace cleanup
