#include "cleanup/delete_tree.h"

#include <memory>
#include <utility>
#include <vector>

#include "cleanup/at_restart.h"
#include "cleanup/busy_retry.h"
#include "cleanup/directory_listing.h"
#include "cleanup/entry_open.h"
#include "cleanup/path_join.h"

namespace cleanup {

namespace {

bool IsDotEntry(const std::u16string& name) {
  return name == u"." || name == u"..";
}

// A directory being emptied, held open and listed while the walk is in it
// or below it.
struct Level {
  Level(platform::Files& files, platform::EntryOwner opened, std::u16string at,
        std::size_t keptSoFar, std::size_t atRestartSoFar)
      : path(std::move(at)),
        directory(std::move(opened)),
        listing(files, directory.get()),
        keptBefore(keptSoFar),
        atRestartBefore(atRestartSoFar) {}

  std::u16string path;
  platform::EntryOwner directory;
  DirectoryListing listing;
  // What the walk had kept, and left to the restart, when it came in.
  std::size_t keptBefore;
  std::size_t atRestartBefore;
};

std::size_t KeptSoFar(const RemovalTally& tally) {
  return tally.filesKept + tally.directoriesKept;
}

std::size_t AtRestartSoFar(const RemovalTally& tally) {
  return tally.filesAtRestart + tally.directoriesAtRestart;
}

class TreeWalk {
 public:
  TreeWalk(platform::Files& files, platform::Clock& clock, AtRestart& atRestart,
           PlacesOnPath above, RemovalTally& tally)
      : files_(files),
        clock_(clock),
        atRestart_(atRestart),
        places_(std::move(above)),
        tally_(tally) {}

  void Run(platform::EntryOwner directory, std::u16string path) {
    Enter(std::move(directory), std::move(path));
    while (!levels_.empty()) {
      Step();
    }
  }

 private:
  void Enter(platform::EntryOwner directory, std::u16string path) {
    places_.push_back({directory.get(), path});
    levels_.push_back(
        std::make_unique<Level>(files_, std::move(directory), std::move(path),
                                KeptSoFar(tally_), AtRestartSoFar(tally_)));
  }

  // Handles the next entry of the deepest directory, or, when it has none
  // left, asks it to go and closes it.
  void Step() {
    Level& level = *levels_.back();
    if (const platform::DirectoryInfo* entry = level.listing.Next()) {
      Handle(level, *entry);
      return;
    }
    const std::unique_ptr<Level> done = std::move(levels_.back());
    levels_.pop_back();
    places_.pop_back();
    // Entries deleted through handles that others still hold go as those
    // close: a directory not yet empty is tried again, unless it holds
    // what the walk kept or left to the restart.
    const auto dispose = [&] {
      return DeleteOnClose(files_, done->directory.get());
    };
    const bool keptNothing = KeptSoFar(tally_) == done->keptBefore;
    const bool holdsScheduled = AtRestartSoFar(tally_) != done->atRestartBefore;
    const platform::Error error = keptNothing && !holdsScheduled
                                      ? RetriedWhileBusy(clock_, dispose)
                                      : dispose();
    if (error != platform::kErrorSuccess &&
        done->listing.Error() != platform::kErrorSuccess) {
      // Kept because nothing in it could be listed, so nothing went.
      tally_.Kept(true, done->path, KeptReason::kUnlisted,
                  done->listing.Error());
    } else {
      atRestart_.CountDirectory(tally_, places_, done->directory.get(),
                                done->path, error,
                                keptNothing && holdsScheduled);
    }
  }  // its handle closes here, and the directory goes

  void Handle(const Level& level, const platform::DirectoryInfo& entry) {
    const bool isDirectory =
        (entry.fileAttributes & platform::kFileAttributeDirectory) != 0;
    if (isDirectory && IsDotEntry(entry.fileName)) {
      return;
    }
    std::u16string path;
    if (!JoinPath(path, level.path, entry.fileName)) {
      tally_.Kept(isDirectory, level.path + u"\\" + entry.fileName,
                  KeptReason::kTooLong, platform::kErrorSuccess);
      return;
    }
    platform::EntryOwner opened(files_);
    if (!isDirectory) {  // it goes as its handle closes, here
      atRestart_.CountFile(tally_, places_, entry.fileName, path,
                           RetriedWhileBusy(clock_,
                                            [&] {
                                              return OpenFileToDelete(
                                                  files_, level.directory.get(),
                                                  entry.fileName, opened);
                                            }),
                           entry.fileAttributes);
      return;
    }
    const platform::Error error = RetriedWhileBusy(clock_, [&] {
      return OpenDirectoryEntry(files_, level.directory.get(), entry.fileName,
                                opened);
    });
    if (error != platform::kErrorSuccess) {
      Count(tally_, true, path, error, entry.fileAttributes);
      return;
    }
    // Walked only when the listing (under Wine 8 the only sign of a link)
    // and the handle both say it is a plain directory.
    std::uint32_t held = 0;
    if (IsPlainDirectory(entry.fileAttributes) &&
        HoldsPlainDirectory(files_, opened.get(), held)) {
      Enter(std::move(opened), std::move(path));  // depth first
      return;
    }
    // A link itself, never its target.
    Count(tally_, true, path, DeleteOnClose(files_, opened.get()),
          entry.fileAttributes | held);
  }

  platform::Files& files_;
  platform::Clock& clock_;
  AtRestart& atRestart_;
  // The install directory, then each directory the walk is in, down to
  // the deepest: what a deletion at the restart goes through.
  PlacesOnPath places_;
  RemovalTally& tally_;
  std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace

void DeleteOpenTree(platform::Files& files, platform::Clock& clock,
                    AtRestart& atRestart, const PlacesOnPath& above,
                    platform::EntryOwner directory, std::u16string path,
                    RemovalTally& tally) {
  TreeWalk(files, clock, atRestart, above, tally)
      .Run(std::move(directory), std::move(path));
}

}  // namespace cleanup
