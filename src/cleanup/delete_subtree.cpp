#include "cleanup/delete_subtree.h"

#include <utility>

#include "cleanup/busy_retry.h"
#include "cleanup/delete_tree.h"
#include "cleanup/entry_open.h"
#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

RemovalTally Unreachable(const std::u16string& path, platform::Error error) {
  RemovalTally tally;
  if (IsAbsent(error)) {
    tally.found = Found::kNothing;
  } else {
    tally.Kept(true, path, ReasonFor(error, 0), error);
  }
  return tally;
}

RemovalTally DeleteSubtree(platform::Files& files, platform::Clock& clock,
                           platform::EntryHandle parent,
                           const std::u16string& parentPath,
                           const std::u16string& name, AtRestart& atRestart) {
  RemovalTally tally;
  std::u16string path;
  if (!JoinPath(path, parentPath, name)) {
    tally.Kept(true, parentPath + u"\\" + name, KeptReason::kTooLong,
               platform::kErrorSuccess);
    return tally;
  }
  // GetFileAttributesW reports the last part of a path itself, a link with
  // its reparse-point bit, on Windows and under Wine alike (Wine follows a
  // Unix symbolic link when it opens one, but not for this query): for
  // this directory it is what the listing is for an entry inside a tree.
  std::uint32_t attributes = platform::kInvalidFileAttributes;
  const platform::Error read = files.getFileAttributes(path, attributes);
  const bool listedPlain =
      read == platform::kErrorSuccess && IsPlainDirectory(attributes);
  if (read != platform::kErrorSuccess) {
    attributes = 0;
  }
  platform::EntryOwner opened(files);
  const platform::Error error = RetriedWhileBusy(
      clock, [&] { return OpenDirectoryEntry(files, parent, name, opened); });
  if (error != platform::kErrorSuccess) {
    if (!listedPlain && IsAbsent(error)) {
      tally.found = Found::kNothing;
    } else if (error == platform::kErrorDirectory) {
      // A file there: it is not a directory to remove, and stays.
      tally.found = Found::kFile;
      tally.Kept(false, path, KeptReason::kOther, error);
    } else {
      Count(tally, true, path, error, attributes);
    }
    return tally;
  }
  std::uint32_t held = 0;
  if (listedPlain && HoldsPlainDirectory(files, opened.get(), held)) {
    DeleteOpenTree(files, clock, atRestart, {{parent, parentPath}},
                   std::move(opened), std::move(path), tally);
    return tally;
  }
  // A link itself, never its target; or an empty directory.
  if (((attributes | held) & platform::kFileAttributeReparsePoint) != 0) {
    tally.found = Found::kLink;
  }
  Count(tally, true, path, DeleteOnClose(files, opened.get()),
        attributes | held);
  return tally;
}

}  // namespace cleanup
