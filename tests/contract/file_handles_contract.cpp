// What the tree removal relies on of the handle-based file operations: an
// entry opened by its name in its directory's handle (or a directory by
// its full native name), its attributes and reparse tag read on the
// handle, a directory listed from its handle, and an entry deleted through
// its own handle. Where Wine 8 differs from Windows (it follows a symbolic
// link even when asked to open the link itself), the test says so.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

using fake::narrow;
using fake::widen;
using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

constexpr std::uint32_t kShareAll = platform::kFileShareRead |
                                    platform::kFileShareWrite |
                                    platform::kFileShareDelete;
constexpr std::uint32_t kAccess =
    platform::kDelete | platform::kFileReadAttributes | platform::kSynchronize;
constexpr std::uint32_t kListAccess = kAccess | platform::kFileListDirectory;
constexpr std::uint32_t kOptions = platform::kFileOpenReparsePoint |
                                   platform::kFileOpenForBackupIntent |
                                   platform::kFileSynchronousIoNonalert;
constexpr std::uint32_t kDirectory = kOptions | platform::kFileDirectoryFile;
constexpr std::uint32_t kFile = kOptions | platform::kFileNonDirectoryFile;
constexpr std::uint32_t kLinkBits =
    platform::kFileAttributeDirectory | platform::kFileAttributeReparsePoint;

class FileHandlesContract : public ContractTest {
 protected:
  platform::Files& Files() { return world->files(); }
  std::string Scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
  // A directory by its full native name ("\??\C:\..."), through a link.
  platform::Error OpenFull(const std::string& path, platform::EntryOwner& out,
                           std::uint32_t access = kListAccess) {
    return Files().ntCreateFile(
        platform::kNoRootDirectory, widen("\\??\\" + path), access, kShareAll,
        platform::kFileOpen,
        platform::kFileDirectoryFile | platform::kFileOpenForBackupIntent |
            platform::kFileSynchronousIoNonalert,
        out.receive());
  }
  platform::Error Open(const platform::EntryOwner& root,
                       const std::string& name, std::uint32_t access,
                       std::uint32_t options, platform::EntryOwner& out) {
    return Files().ntCreateFile(root.get(), widen(name), access, kShareAll,
                                platform::kFileOpen, options, out.receive());
  }
  platform::FileAttributeTagInfo Tag(const platform::EntryOwner& entry) {
    platform::FileAttributeTagInfo info;
    EXPECT_EQ(Files().getFileInformationByHandleEx(entry.get(), info), 0u);
    return info;
  }
  // Every entry the handle lists, from the first, in the order given.
  Entries List(const platform::EntryOwner& directory) {
    Entries entries;
    std::vector<platform::DirectoryInfo> batch;
    std::uint32_t infoClass = platform::kFileFullDirectoryRestartInfo;
    while (Files().getFileInformationByHandleEx(directory.get(), infoClass,
                                                batch) == 0) {
      for (const platform::DirectoryInfo& entry : batch) {
        entries.emplace_back(narrow(entry.fileName), entry.fileAttributes);
      }
      infoClass = platform::kFileFullDirectoryInfo;
    }
    return entries;
  }
  std::vector<std::string> SortedNames(const platform::EntryOwner& directory) {
    std::vector<std::string> names;
    for (const auto& [name, attributes] : List(directory)) {
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  platform::Error Dispose(const platform::EntryOwner& entry) {
    return Files().setFileInformationByHandle(
        entry.get(), platform::FileDispositionInfo{true});
  }
};

// An entry opens by its name in its directory's handle, the name compared
// without regard to case; a directory only as a directory, a file only as
// a file.
TEST_F(FileHandlesContract, EntriesOpenByNameInTheirDirectorysHandle) {
  world->createFile(Scratch("dir\\sub\\inner.txt"));
  world->createFile(Scratch("dir\\file.txt"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(Scratch("dir"), dir), 0u);
  struct Case {
    const char* name;
    std::uint32_t options;
    platform::Error error;
    std::uint32_t attributes;  // the directory bit, when it opened
  };
  const Case cases[] = {
      {"sub", kDirectory, 0, platform::kFileAttributeDirectory},
      {"SUB", kDirectory, 0, platform::kFileAttributeDirectory},
      {"file.txt", kFile, 0, 0},
      {"FILE.TXT", kFile, 0, 0},
      {"missing", kFile, 2, 0},
      {"missing", kDirectory, 2, 0},
      {"file.txt", kDirectory, 267, 0},
      {"sub", kFile, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::EntryOwner entry(Files());
    EXPECT_EQ(Open(dir, c.name, kListAccess, c.options, entry), c.error);
    EXPECT_EQ(entry.valid(), c.error == 0);
    if (c.error == 0) {
      const platform::FileAttributeTagInfo info = Tag(entry);
      EXPECT_EQ(info.fileAttributes & kLinkBits, c.attributes);
      EXPECT_EQ(info.reparseTag, 0u);
    }
  }
  platform::EntryOwner inner(Files());
  platform::EntryOwner sub(Files());
  ASSERT_EQ(Open(dir, "sub", kListAccess, kDirectory, sub), 0u);
  EXPECT_EQ(Open(sub, "inner.txt", kAccess, kFile, inner), 0u);
}

TEST_F(FileHandlesContract, AFullNameThatIsMissingOrAFileDoesNotOpen) {
  world->createFile(Scratch("file.txt"));
  const std::pair<std::string, platform::Error> cases[] = {
      {Scratch("missing"), 2},
      {Scratch("missing\\below"), 3},
      {Scratch("file.txt"), 267},
  };
  for (const auto& [path, error] : cases) {
    platform::EntryOwner entry(Files());
    EXPECT_EQ(OpenFull(path, entry), error) << path;
    EXPECT_FALSE(entry.valid()) << path;
  }
}

// A listing from a handle gives "." and ".." first, then every entry once
// with its attributes and its name as stored; a directory link with the
// directory and reparse-point bits. It starts again with the restart class
// and ends with 18.
TEST_F(FileHandlesContract, ADirectoryIsListedFromItsHandle) {
  world->createFile(Scratch("dir\\журнал\\день.log"));
  world->createFile(Scratch("dir\\😀.log"));
  world->createFile(Scratch("dir\\readonly.txt"));
  world->makeReadOnly(Scratch("dir\\readonly.txt"));
  world->createFile("\\\\?\\" + Scratch("dir\\trail."));
  world->createFile(Scratch("target\\keep.txt"));
  world->createDirectoryLink(Scratch("dir\\link"), Scratch("target"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(Scratch("dir"), dir), 0u);
  const Entries entries = List(dir);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, ".");
  EXPECT_EQ(entries[1].first, "..");
  EXPECT_EQ(SortedNames(dir),
            (std::vector<std::string>{".", "..", "link", "readonly.txt",
                                      "trail.", "журнал", "😀.log"}));
  for (const auto& [name, attributes] : entries) {
    SCOPED_TRACE(name);
    if (name == "link") {
      EXPECT_EQ(attributes & kLinkBits, kLinkBits);
    } else if (name == "журнал" || name == "." || name == "..") {
      EXPECT_EQ(attributes & kLinkBits, platform::kFileAttributeDirectory);
    } else {
      EXPECT_EQ(attributes & kLinkBits, 0u);
    }
    EXPECT_EQ((attributes & platform::kFileAttributeReadOnly) != 0,
              name == "readonly.txt");
  }
  std::vector<platform::DirectoryInfo> batch;
  EXPECT_EQ(Files().getFileInformationByHandleEx(
                dir.get(), platform::kFileFullDirectoryInfo, batch),
            platform::kErrorNoMoreFiles);
  EXPECT_EQ(List(dir), entries);  // the restart class starts it again
}

// Windows opens a link itself when asked (its handle shows the reparse
// point and its tag), and a delete disposition on it removes the link and
// leaves the target. Wine 8 follows the Unix symbolic link all the same:
// the handle is the target's (a plain directory, no tag), and the
// disposition on it fails with 145 while the target holds anything, so
// under Wine only the listing tells a link.
TEST_F(FileHandlesContract, ALinkOpensItselfOnWindowsButIsFollowedByWine) {
  world->createFile(Scratch("target\\keep.txt"));
  world->createDirectoryLink(Scratch("dir\\link"), Scratch("target"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(Scratch("dir"), dir), 0u);
  platform::EntryOwner link(Files());
  ASSERT_EQ(Open(dir, "link", kListAccess, kDirectory, link), 0u);
  const platform::FileAttributeTagInfo info = Tag(link);
  if (world->underWine()) {
    EXPECT_EQ(info.fileAttributes & kLinkBits,
              platform::kFileAttributeDirectory);
    EXPECT_EQ(info.reparseTag, 0u);
    EXPECT_EQ(Dispose(link), platform::kErrorDirNotEmpty);
  } else {
    EXPECT_EQ(info.fileAttributes & kLinkBits, kLinkBits);
    EXPECT_NE(info.reparseTag & 0x20000000u, 0u);  // a name surrogate
    EXPECT_EQ(Dispose(link), 0u);
  }
  link.reset();
  EXPECT_EQ(world->pathExists(Scratch("dir\\link")), world->underWine());
  EXPECT_TRUE(world->pathExists(Scratch("target\\keep.txt")));
}

// A full native name is followed through a link at its end, as the install
// directory is: the handle is the target's.
TEST_F(FileHandlesContract, AFullNameLeadsThroughALink) {
  world->createFile(Scratch("target\\keep.txt"));
  world->createDirectoryLink(Scratch("link"), Scratch("target"));
  platform::EntryOwner link(Files());
  ASSERT_EQ(OpenFull(Scratch("link"), link), 0u);
  EXPECT_EQ(Tag(link).fileAttributes & kLinkBits,
            platform::kFileAttributeDirectory);
  EXPECT_EQ(SortedNames(link),
            (std::vector<std::string>{".", "..", "keep.txt"}));
}

// A handle holds the directory it opened, not its name: renamed away, with
// a link to elsewhere put at its name, it still lists and opens what was
// in it.
TEST_F(FileHandlesContract, AHandleFollowsItsDirectoryNotItsName) {
  world->createFile(Scratch("dir\\sub\\mine.txt"));
  world->createFile(Scratch("outside\\theirs.txt"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(Scratch("dir"), dir), 0u);
  platform::EntryOwner sub(Files());
  ASSERT_EQ(Open(dir, "sub", kListAccess, kDirectory, sub), 0u);
  world->renameEntry(Scratch("dir\\sub"), Scratch("moved"));
  world->createDirectoryLink(Scratch("dir\\sub"), Scratch("outside"));
  EXPECT_EQ(SortedNames(sub),
            (std::vector<std::string>{".", "..", "mine.txt"}));
  platform::EntryOwner file(Files());
  EXPECT_EQ(Open(sub, "mine.txt", kAccess, kFile, file), 0u);
  platform::EntryOwner theirs(Files());
  EXPECT_EQ(Open(sub, "theirs.txt", kAccess, kFile, theirs), 2u);
}

// What deletion through a handle refuses, and what it removes: the entry
// goes when its handle closes.
TEST_F(FileHandlesContract, DeletionThroughAHandle) {
  world->createFile(Scratch("plain.txt"));
  world->createFile(Scratch("readonly.txt"));
  world->makeReadOnly(Scratch("readonly.txt"));
  world->createFile(Scratch("full\\inside.txt"));
  world->createDirectory(Scratch("empty"));
  world->createFile(Scratch("noright.txt"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(world->scratchRoot(), dir), 0u);
  struct Case {
    const char* name;
    std::uint32_t access;
    std::uint32_t options;
    platform::Error error;
    bool gone;
  };
  const Case cases[] = {
      {"plain.txt", kAccess, kFile, 0, true},
      {"readonly.txt", kAccess, kFile, 5, false},
      {"full", kListAccess, kDirectory, 145, false},
      {"empty", kListAccess, kDirectory, 0, true},
      {"noright.txt", platform::kFileReadAttributes | platform::kSynchronize,
       kFile, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::EntryOwner entry(Files());
    ASSERT_EQ(Open(dir, c.name, c.access, c.options, entry), 0u);
    EXPECT_EQ(Dispose(entry), c.error);
    entry.reset();
    EXPECT_EQ(world->pathExists(Scratch(c.name)), !c.gone);
  }
  EXPECT_TRUE(world->pathExists(Scratch("full\\inside.txt")));
}

// Opened to be deleted on close, a file goes when its handle closes; the
// open is refused for a read-only file (5) and for one another process
// holds open without sharing deletion (32), as DeleteFileW is refused.
TEST_F(FileHandlesContract, AFileOpenedToBeDeletedOnCloseGoesWithItsHandle) {
  world->createFile(Scratch("plain.txt"));
  world->createFile(Scratch("readonly.txt"));
  world->makeReadOnly(Scratch("readonly.txt"));
  world->createFile(Scratch("held.txt"));
  world->holdOpen(Scratch("held.txt"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(world->scratchRoot(), dir), 0u);
  const std::pair<const char*, platform::Error> cases[] = {
      {"plain.txt", 0}, {"readonly.txt", 5}, {"held.txt", 32}};
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    platform::EntryOwner entry(Files());
    EXPECT_EQ(
        Open(dir, name, kAccess, kFile | platform::kFileDeleteOnClose, entry),
        error);
    entry.reset();
    EXPECT_EQ(world->pathExists(Scratch(name)), error != 0);
  }
  // Held open, it does not open with the right to delete at all.
  platform::EntryOwner held(Files());
  EXPECT_EQ(Open(dir, "held.txt", kAccess, kFile, held), 32u);
}

// Names are stored and listed in UTF-16 as created, characters outside the
// Basic Multilingual Plane included, open by name without regard to case
// beyond ASCII, and are deleted through their handles as stored.
TEST_F(FileHandlesContract, WideNamesAreListedAndDeletedAsStored) {
  world->createFile(Scratch("журнал\\день.log"));
  world->createFile(Scratch("日志.txt"));
  world->createFile(Scratch("😀.log"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(world->scratchRoot(), dir), 0u);
  EXPECT_EQ(SortedNames(dir), (std::vector<std::string>{".", "..", "журнал",
                                                        "日志.txt", "😀.log"}));
  platform::EntryOwner sub(Files());
  ASSERT_EQ(Open(dir, "ЖУРНАЛ", kListAccess, kDirectory, sub), 0u);
  EXPECT_EQ(SortedNames(sub),
            (std::vector<std::string>{".", "..", "день.log"}));
  constexpr std::uint32_t kGoes = kFile | platform::kFileDeleteOnClose;
  for (const auto& [parent, name] :
       {std::pair{&sub, "ДЕНЬ.LOG"}, {&dir, "日志.txt"}, {&dir, "😀.log"}}) {
    platform::EntryOwner file(Files());
    EXPECT_EQ(Open(*parent, name, kAccess, kGoes, file), 0u) << name;
  }
  EXPECT_EQ(Dispose(sub), 0u);
  sub.reset();
  EXPECT_EQ(SortedNames(dir), (std::vector<std::string>{".", ".."}));
}

// An entry whose deletion another handle has asked for is there until that
// handle closes, and on Windows every new open of it is refused as delete
// pending (STATUS_DELETE_PENDING, given as 303), told apart from a refused
// access; it goes once the handle closes. Wine 8 opens it as usual, and
// deletes it when the last handle closes.
TEST_F(FileHandlesContract, AnEntryBeingDeletedOpensAsDeletePending) {
  world->createFile(Scratch("going.txt"));
  world->createDirectory(Scratch("going-dir"));
  platform::EntryOwner dir(Files());
  ASSERT_EQ(OpenFull(world->scratchRoot(), dir), 0u);
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"going.txt", kFile}, {"going-dir", kDirectory}};
  for (const auto& [name, options] : cases) {
    SCOPED_TRACE(name);
    platform::EntryOwner going(Files());
    ASSERT_EQ(Open(dir, name, kListAccess, options, going), 0u);
    ASSERT_EQ(Dispose(going), 0u);
    platform::EntryOwner again(Files());
    const platform::Error error = Open(dir, name, kAccess, options, again);
    if (world->underWine()) {
      EXPECT_EQ(error, 0u);
    } else {
      EXPECT_EQ(error, platform::kErrorDeletePending);
    }
    EXPECT_EQ(again.valid(), error == 0);
    again.reset();
    going.reset();
    EXPECT_FALSE(world->pathExists(Scratch(name)));
  }
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// An open directory's final path is where it really is, in the long-path
// form: a directory opened through a link gives its target's.
TEST_F(FileHandlesContract, AFinalPathIsWhereTheDirectoryReallyIs) {
  world->createFile(Scratch("target\\inner.txt"));
  world->createDirectoryLink(Scratch("link"), Scratch("target"));
  platform::EntryOwner direct(Files());
  ASSERT_EQ(OpenFull(Scratch("target"), direct), 0u);
  std::u16string path;
  ASSERT_EQ(Files().getFinalPathNameByHandle(direct.get(), path), 0u);
  EXPECT_EQ(Lower(narrow(path)), Lower("\\\\?\\" + Scratch("target")));

  platform::EntryOwner through(Files());
  ASSERT_EQ(OpenFull(Scratch("link"), through), 0u);
  ASSERT_EQ(Files().getFinalPathNameByHandle(through.get(), path), 0u);
  EXPECT_EQ(Lower(narrow(path)), Lower("\\\\?\\" + Scratch("target")));

  platform::EntryOwner root(Files());
  ASSERT_EQ(OpenFull("C:\\", root), 0u);
  ASSERT_EQ(Files().getFinalPathNameByHandle(root.get(), path), 0u);
  EXPECT_EQ(Lower(narrow(path)), "\\\\?\\c:\\");
}

// A file another program holds without sharing deletion is refused (32),
// and its deletion at the next restart is asked for by its path, as is
// that of the directory that holds it: the request is accepted and nothing
// is touched now (under Wine 8 too, which writes the same registry value
// and carries it out at its next boot).
TEST_F(FileHandlesContract, AHeldFileIsScheduledForTheNextRestart) {
  world->createFile(Scratch("later\\held.log"));
  world->holdOpen(Scratch("later\\held.log"));
  platform::EntryOwner parent(Files());
  ASSERT_EQ(OpenFull(Scratch("later"), parent), platform::kErrorSuccess);
  platform::EntryOwner file(Files());
  EXPECT_EQ(Open(parent, "held.log", kAccess,
                 kFile | platform::kFileDeleteOnClose, file),
            platform::kErrorSharingViolation);
  parent.reset();
  for (const std::string& path :
       {Scratch("later\\held.log"), Scratch("later")}) {
    EXPECT_EQ(Files().moveFileEx(widen("\\\\?\\" + path), nullptr,
                                 platform::kMovefileDelayUntilReboot),
              platform::kErrorSuccess)
        << path;
    EXPECT_TRUE(world->pathExists(path)) << path;
  }
}

}  // namespace
}  // namespace contract
