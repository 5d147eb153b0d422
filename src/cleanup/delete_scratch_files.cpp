#include "cleanup/delete_scratch_files.h"

#include <string_view>
#include <vector>

#include "cleanup/at_restart.h"
#include "cleanup/busy_retry.h"
#include "cleanup/directory_listing.h"
#include "cleanup/entry_open.h"
#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The extensions are ASCII, so only ASCII letters fold.
bool EndsWithNoCase(std::u16string_view name, std::u16string_view suffix) {
  // Without this check the subtraction below would wrap: a name of 1 character against ".tmp"
  // gives 1 - 4 in an unsigned type.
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

void Delete(platform::Files& files, platform::Clock& clock,
            AtRestart& atRestart, const PlacesOnPath& places,
            const platform::DirectoryInfo& entry, RemovalTally& tally) {
  const platform::EntryHandle directory = places.back().handle;
  const std::u16string& directoryPath = places.back().path;
  std::u16string path;
  if (!JoinPath(path, directoryPath, entry.fileName)) {
    return;
  }
  platform::EntryOwner file(files);
  atRestart.CountFile(tally, places, entry.fileName, path,
                      RetriedWhileBusy(clock,
                                       [&] {
                                         return OpenFileToDelete(
                                             files, directory, entry.fileName,
                                             file);
                                       }),
                      entry.fileAttributes);
}  // the file goes as its handle closes

}  // namespace

bool IsScratchName(std::u16string_view name) {
  return EndsWithNoCase(name, product::kTmpExtension) ||
         EndsWithNoCase(name, product::kLogExtension);
}

RemovalTally DeleteScratchFilesIn(platform::Files& files,
                                  platform::Clock& clock,
                                  platform::EntryHandle opened,
                                  const std::u16string& directory,
                                  AtRestart& atRestart) {
  RemovalTally tally;
  const PlacesOnPath places = {{opened, directory}};
  // One listing: the ".tmp" files go as they come, the ".log" files after.
  std::vector<platform::DirectoryInfo> logs;
  DirectoryListing listing(files, opened);
  while (const platform::DirectoryInfo* entry = listing.Next()) {
    if ((entry->fileAttributes & platform::kFileAttributeDirectory) != 0) {
      continue;
    }
    if (EndsWithNoCase(entry->fileName, product::kTmpExtension)) {
      Delete(files, clock, atRestart, places, *entry, tally);
    } else if (EndsWithNoCase(entry->fileName, product::kLogExtension)) {
      logs.push_back(*entry);
    }
  }
  for (const platform::DirectoryInfo& entry : logs) {
    Delete(files, clock, atRestart, places, entry, tally);
  }
  tally.searchError = listing.Error();
  return tally;
}

}  // namespace cleanup
