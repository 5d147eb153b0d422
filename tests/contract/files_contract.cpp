// What the program relies on of the file-system operations: the wide
// functions on paths in the long-path form ("\\?\"), as the program calls
// them.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;
using fake::narrow;
using fake::widen;

// The long-path form of a full path given in UTF-8.
std::u16string Long(const std::string& path) { return widen("\\\\?\\" + path); }

class FilesContract : public ContractTest {
 protected:
  platform::Files& files() { return world->files(); }
  std::string scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
  // Every entry the pattern enumerates, in the order given, names in UTF-8.
  Entries list(const std::u16string& pattern) {
    Entries entries;
    platform::FindData entry;
    platform::FindOwner find(files());
    if (files().findFirstFile(pattern, entry, find.receive()) != 0) {
      return entries;
    }
    do {
      entries.emplace_back(narrow(entry.fileName), entry.fileAttributes);
    } while (files().findNextFile(find.get(), entry) == 0);
    return entries;
  }
  std::vector<std::string> sortedNames(const std::u16string& pattern) {
    std::vector<std::string> names;
    for (const auto& [name, attributes] : list(pattern)) {
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesContract, EnumerationStartsWithDotEntries) {
  world->createFile(scratch("only.txt"));
  for (const std::u16string& pattern :
       {Long(scratch("*")), widen(scratch("*.*"))}) {
    const Entries entries = list(pattern);
    ASSERT_EQ(entries.size(), 3u) << narrow(pattern);
    EXPECT_EQ(entries[0].first, ".");
    EXPECT_EQ(entries[1].first, "..");
    EXPECT_NE(entries[0].second & platform::kFileAttributeDirectory, 0u);
    EXPECT_NE(entries[1].second & platform::kFileAttributeDirectory, 0u);
    EXPECT_EQ(entries[2].first, "only.txt");
  }
}

TEST_F(FilesContract, FailedFindGivesInvalidHandle) {
  world->createFile(scratch("only.txt"));
  const std::pair<std::u16string, platform::Error> cases[] = {
      {Long(scratch("missing\\*")), 3},
      {Long(scratch("*.zzz")), 2},
      {Long(scratch(".\\*")), 123},
  };
  for (const auto& [pattern, error] : cases) {
    platform::FindData entry;
    platform::FindHandle find;
    EXPECT_EQ(files().findFirstFile(pattern, entry, find), error)
        << narrow(pattern);
    EXPECT_EQ(find, platform::kInvalidFindHandle) << narrow(pattern);
  }
}

TEST_F(FilesContract, ClosingInvalidFindHandleIsInvalidHandle) {
  EXPECT_EQ(files().findClose(platform::kInvalidFindHandle), 6u);
}

// "*.tmp" also returns names whose short 8.3 name ends so: "agent.tmpl",
// and "x.tmpл", whose extension has a character no short name holds.
TEST_F(FilesContract, ExtensionPatternAlsoMatchesThroughShortNames) {
  for (const char* name :
       {"agent.tmp", "agent.tmpl", "notes.log", "notes.logbook", "other.txt",
        ".tmp", ".log", "x.tmpл", "作業.tmp", "день.tm"}) {
    world->createFile(scratch(name));
  }
  EXPECT_EQ(sortedNames(Long(scratch("*.tmp"))),
            (std::vector<std::string>{".tmp", "agent.tmp", "agent.tmpl",
                                      "x.tmpл", "作業.tmp"}));
  EXPECT_EQ(sortedNames(Long(scratch("*.LOG"))),
            (std::vector<std::string>{".log", "notes.log", "notes.logbook"}));
}

// Names are stored and listed in UTF-16 as created, characters outside the
// Basic Multilingual Plane included, and compare without regard to case
// beyond ASCII.
TEST_F(FilesContract, WideNamesAreListedAndDeletedAsStored) {
  world->createFile(scratch("журнал\\день.log"));
  world->createFile(scratch("日志.txt"));
  world->createFile(scratch("😀.log"));
  EXPECT_EQ(
      sortedNames(Long(scratch("*"))),
      (std::vector<std::string>{".", "..", "журнал", "日志.txt", "😀.log"}));
  EXPECT_EQ(sortedNames(Long(scratch("ЖУРНАЛ\\*"))),
            (std::vector<std::string>{".", "..", "день.log"}));
  EXPECT_EQ(files().deleteFile(Long(scratch("Журнал\\ДЕНЬ.LOG"))), 0u);
  EXPECT_EQ(files().removeDirectory(Long(scratch("ЖУРНАЛ"))), 0u);
  EXPECT_EQ(files().deleteFile(Long(scratch("日志.txt"))), 0u);
  EXPECT_EQ(files().deleteFile(Long(scratch("😀.log"))), 0u);
  EXPECT_EQ(sortedNames(Long(scratch("*"))),
            (std::vector<std::string>{".", ".."}));
}

// The long-path form is taken as given: "." and ".." parts and empty parts
// are invalid names (123), and a name with a trailing dot or space is
// reached as stored, which a normalized path cannot reach.
TEST_F(FilesContract, LongPathFormIsNotNormalized) {
  world->createFile(scratch("d\\x.txt"));
  world->createFile("\\\\?\\" + scratch("trail."));
  world->createFile("\\\\?\\" + scratch("space "));
  const std::pair<std::u16string, platform::Error> cases[] = {
      {Long(scratch("d\\x.txt")), 0},
      {Long(scratch("d\\.\\x.txt")), 123},
      {Long(scratch("d\\..\\d\\x.txt")), 123},
      {Long(scratch("d\\\\x.txt")), 123},
      {Long(scratch("trail.")), 0},
      {widen(scratch("trail.")), 2},
      {Long(scratch("space ")), 0},
      {widen(scratch("space ")), 2},
  };
  for (const auto& [path, error] : cases) {
    std::uint32_t attributes = 0;
    EXPECT_EQ(files().getFileAttributes(path, attributes), error)
        << narrow(path);
  }
  EXPECT_EQ(files().deleteFile(Long(scratch("trail."))), 0u);
  EXPECT_EQ(files().deleteFile(Long(scratch("space "))), 0u);
  EXPECT_EQ(sortedNames(Long(scratch("*"))),
            (std::vector<std::string>{".", "..", "d"}));
}

// Entries far beyond 260 characters are listed and removed through the
// long-path form.
TEST_F(FilesContract, LongPathFormReachesDeepEntries) {
  std::string directory = scratch("deep");
  while (directory.size() < 1000) {
    directory += "\\" + std::string(90, 'd');
  }
  const std::string file = directory + "\\файл.txt";
  world->createFile(file);
  EXPECT_EQ(sortedNames(Long(directory + "\\*")),
            (std::vector<std::string>{".", "..", "файл.txt"}));
  EXPECT_EQ(files().deleteFile(Long(file)), 0u);
  EXPECT_FALSE(world->pathExists(file));
  for (std::string d = directory; d.size() > scratch("").size();
       d = d.substr(0, d.rfind('\\'))) {
    EXPECT_EQ(files().removeDirectory(Long(d)), 0u) << d.size();
  }
  EXPECT_FALSE(world->pathExists(scratch("deep")));
}

TEST_F(FilesContract, DeletionErrors) {
  world->createFile(scratch("full\\inside.txt"));
  world->createFile(scratch("plain.txt"));
  world->createFile(scratch("readonly.txt"));
  world->makeReadOnly(scratch("readonly.txt"));
  world->createFile(scratch("held.txt"));
  world->holdOpen(scratch("held.txt"));
  using Removal = platform::Error (platform::Files::*)(const std::u16string&);
  constexpr Removal kFile = &platform::Files::deleteFile;
  constexpr Removal kDirectory = &platform::Files::removeDirectory;
  struct Case {
    Removal removal;
    std::string path;
    platform::Error error;
  };
  const Case cases[] = {
      {kFile, scratch("missing.txt"), 2},
      {kFile, scratch("missing\\file.txt"), 3},
      {kFile, scratch("readonly.txt"), 5},
      {kFile, scratch("held.txt"), 32},
      {kFile, scratch("full"), 5},
      {kDirectory, scratch("missing"), 2},
      {kDirectory, scratch("full"), 145},
      {kDirectory, scratch("plain.txt"), 267},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((files().*c.removal)(Long(c.path)), c.error) << c.path;
  }
  for (const char* kept : {"full\\inside.txt", "readonly.txt", "held.txt"}) {
    EXPECT_TRUE(world->pathExists(scratch(kept))) << kept;
  }
}

TEST_F(FilesContract, DirectoryLinkIsListedAsReparsePointAndShowsTarget) {
  world->createFile(scratch("target\\keep.txt"));
  world->createDirectoryLink(scratch("dir\\link"), scratch("target"));
  const Entries entries = list(Long(scratch("dir\\*")));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].first, "link");
  EXPECT_EQ(entries[2].second & 0x410u, 0x410u);
  EXPECT_EQ(sortedNames(Long(scratch("dir\\link\\*"))),
            (std::vector<std::string>{".", "..", "keep.txt"}));
}

// A path's own attributes: a link as the last part is reported as a link
// (directory and reparse-point bits), not followed; a link on the way is
// followed.
TEST_F(FilesContract, AttributesAreThoseOfThePathItself) {
  world->createFile(scratch("dir\\file.txt"));
  world->createFile(scratch("target\\keep.txt"));
  world->createDirectoryLink(scratch("link"), scratch("target"));
  constexpr std::uint32_t kKind =
      platform::kFileAttributeDirectory | platform::kFileAttributeReparsePoint;
  struct Case {
    std::string path;
    platform::Error error;
    std::uint32_t kind;  // the directory and reparse-point bits
  };
  const Case cases[] = {
      {scratch("dir"), 0, platform::kFileAttributeDirectory},
      {scratch("dir\\file.txt"), 0, 0},
      {scratch("link"), 0, kKind},
      {scratch("link\\keep.txt"), 0, 0},
      {scratch("missing"), 2, kKind},
      {scratch("missing\\file.txt"), 3, kKind},
  };
  for (const Case& c : cases) {
    for (const std::u16string& path : {Long(c.path), widen(c.path)}) {
      std::uint32_t attributes = 0;
      EXPECT_EQ(files().getFileAttributes(path, attributes), c.error)
          << narrow(path);
      if (c.error == 0) {
        EXPECT_EQ(attributes & kKind, c.kind) << narrow(path);
      } else {
        EXPECT_EQ(attributes, platform::kInvalidFileAttributes) << narrow(path);
      }
    }
  }
}

// Windows removes a directory link itself and keeps its target. Wine 8
// refuses to remove a Unix symbolic link whose target holds anything (145)
// and keeps both.
TEST_F(FilesContract, RemovingDirectoryLinkNeverRemovesTargetContent) {
  world->createFile(scratch("target\\keep.txt"));
  world->createDirectoryLink(scratch("link"), scratch("target"));
  const platform::Error result = files().removeDirectory(Long(scratch("link")));
  if (world->underWine()) {
    EXPECT_EQ(result, platform::kErrorDirNotEmpty);
    EXPECT_TRUE(world->pathExists(scratch("link")));
  } else {
    EXPECT_EQ(result, platform::kErrorSuccess);
    EXPECT_FALSE(world->pathExists(scratch("link")));
  }
  EXPECT_TRUE(world->pathExists(scratch("target\\keep.txt")));
}

// Windows removes a link to an empty directory and keeps the directory.
// Wine 8 (a fault of Wine's) removes the empty target instead, reports
// success and leaves the link dangling.
TEST_F(FilesContract, RemovingLinkToEmptyDirectory) {
  world->createDirectory(scratch("empty"));
  world->createDirectoryLink(scratch("link"), scratch("empty"));
  EXPECT_EQ(files().removeDirectory(Long(scratch("link"))), 0u);
  EXPECT_EQ(world->pathExists(scratch("empty")), !world->underWine());
  if (!world->underWine()) {
    EXPECT_FALSE(world->pathExists(scratch("link")));
  }
}

// The full form of a path as the system resolves it.
TEST_F(FilesContract, FullPathNamesResolveRootsHoweverSpelled) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\.", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"C:\\..", "C:\\"},
      {"C:\\Agent\\..\\..", "C:\\"},
      {"C:\\Agent\\.", "C:\\Agent"},
      {"C:/Agent//sub/..", "C:\\Agent"},
      {"C:\\Agent. ", "C:\\Agent"},
      {"C:\\Agent\\", "C:\\Agent\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\..", "\\\\server\\share\\"},
      {"\\\\server\\share\\x\\..\\..", "\\\\server\\share\\"},
      {"\\\\server\\share\\Agent", "\\\\server\\share\\Agent"},
  };
  for (const auto& [path, full] : cases) {
    std::u16string result;
    EXPECT_EQ(files().getFullPathName(widen(path), result), 0u) << path;
    EXPECT_EQ(narrow(result), full) << path;
  }
  // A relative path is resolved against the current directory.
  std::u16string result;
  EXPECT_EQ(files().getFullPathName(u"Agent", result), 0u);
  EXPECT_GT(result.size(), 9u);
  EXPECT_EQ(result.substr(1, 2), u":\\");
  EXPECT_EQ(result.substr(result.size() - 6), u"\\Agent");
}

// Counted in UTF-16 units, the terminator included in the size needed.
TEST_F(FilesContract, WindowsDirectoryTellsSizeNeededWhenBufferTooSmall) {
  char16_t tiny[3] = {u'z', u'z', u'z'};
  const std::uint32_t needed = files().getWindowsDirectory(tiny, 3);
  EXPECT_GT(needed, 3u);
  EXPECT_EQ(std::u16string(tiny, 3), u"zzz");
  std::vector<char16_t> buffer(needed, u'z');
  EXPECT_EQ(files().getWindowsDirectory(buffer.data(), needed), needed - 1);
  EXPECT_EQ(std::u16string(buffer.data()).size(), needed - 1);
  EXPECT_EQ(std::u16string(buffer.data(), 2).substr(1), u":");
}

}  // namespace
}  // namespace contract
