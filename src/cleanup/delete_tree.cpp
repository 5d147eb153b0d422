#include "cleanup/delete_tree.h"

#include <memory>
#include <utility>
#include <vector>

#include "cleanup/path_join.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

bool IsDotEntry(const std::u16string& name) {
  return name == u"." || name == u"..";
}

// A directory being emptied, with its enumeration open while the walk is
// in it or below it.
struct Level {
  Level(platform::Files& files, std::u16string path)
      : directory(std::move(path)), find(files) {}

  std::u16string directory;
  platform::FindOwner find;
  platform::FindData entry;
  bool pending = false;  // entry holds an entry not yet handled
  // Why its entries could not be listed; 0 when they could.
  platform::Error listError = platform::kErrorSuccess;
};

class TreeWalk {
 public:
  TreeWalk(platform::Files& files, RemovalTally& tally)
      : files_(files), tally_(tally) {}

  void Run(const std::u16string& directory) {
    Enter(directory);
    while (!levels_.empty()) {
      Step();
    }
  }

 private:
  void Enter(std::u16string directory) {
    auto level = std::make_unique<Level>(files_, std::move(directory));
    std::u16string pattern;
    if (JoinPath(pattern, level->directory, product::kAllEntriesPattern)) {
      level->listError =
          files_.findFirstFile(pattern, level->entry, level->find.receive());
      level->pending = level->listError == platform::kErrorSuccess;
    }
    levels_.push_back(std::move(level));
  }

  // Handles the next entry of the deepest directory, or, when it has none
  // left, closes its enumeration and removes it.
  void Step() {
    Level& level = *levels_.back();
    if (!level.pending && !Next(level)) {
      std::u16string directory = std::move(level.directory);
      const platform::Error listError = level.listError;
      levels_.pop_back();
      const platform::Error error = files_.removeDirectory(directory);
      if (error != platform::kErrorSuccess &&
          listError != platform::kErrorSuccess) {
        // Kept because nothing in it could be listed, so nothing went.
        tally_.Kept(true, directory, KeptReason::kUnlisted, listError);
      } else {
        Count(tally_, true, directory, error,
              platform::kFileAttributeDirectory);
      }
      return;
    }
    level.pending = false;
    Handle(level);
  }

  bool Next(Level& level) {
    return level.find.valid() &&
           files_.findNextFile(level.find.get(), level.entry) ==
               platform::kErrorSuccess;
  }

  void Handle(const Level& level) {
    const platform::FindData& entry = level.entry;
    const bool isDirectory =
        (entry.fileAttributes & platform::kFileAttributeDirectory) != 0;
    if (isDirectory && IsDotEntry(entry.fileName)) {
      return;
    }
    std::u16string path;
    if (!JoinPath(path, level.directory, entry.fileName)) {
      tally_.Kept(isDirectory, level.directory + u"\\" + entry.fileName,
                  KeptReason::kTooLong, platform::kErrorSuccess);
      return;
    }
    if (!isDirectory) {
      Count(tally_, false, path, files_.deleteFile(path), entry.fileAttributes);
    } else if ((entry.fileAttributes & platform::kFileAttributeReparsePoint) !=
               0) {
      // The link itself, never its target.
      Count(tally_, true, path, files_.removeDirectory(path),
            entry.fileAttributes);
    } else {
      Enter(std::move(path));  // depth first
    }
  }

  platform::Files& files_;
  RemovalTally& tally_;
  std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace

RemovalTally DeleteTree(platform::Files& files,
                        const std::u16string& directory) {
  RemovalTally tally;
  TreeWalk(files, tally).Run(directory);
  return tally;
}

}  // namespace cleanup
