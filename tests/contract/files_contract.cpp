// What the program relies on of the file-system operations.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "contract/contract_test.h"
#include "platform/handles.h"

namespace contract {
namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

class FilesContract : public ContractTest {
 protected:
  platform::Files& files() { return world->files(); }
  std::string scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
  // Every entry the pattern enumerates, in the order given.
  Entries list(const std::string& pattern) {
    Entries entries;
    platform::FindData entry;
    platform::FindOwner find(files());
    if (files().findFirstFile(pattern.c_str(), entry, find.receive()) != 0) {
      return entries;
    }
    do {
      entries.emplace_back(entry.fileName, entry.fileAttributes);
    } while (files().findNextFile(find.get(), entry) == 0);
    return entries;
  }
  std::vector<std::string> sortedNames(const std::string& pattern) {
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
  const Entries entries = list(scratch("*.*"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, ".");
  EXPECT_EQ(entries[1].first, "..");
  EXPECT_NE(entries[0].second & platform::kFileAttributeDirectory, 0u);
  EXPECT_NE(entries[1].second & platform::kFileAttributeDirectory, 0u);
  EXPECT_EQ(entries[2].first, "only.txt");
}

TEST_F(FilesContract, FailedFindGivesInvalidHandle) {
  world->createFile(scratch("only.txt"));
  const std::pair<std::string, platform::Error> cases[] = {
      {scratch("missing\\*.*"), 3},
      {scratch("*.zzz"), 2},
  };
  for (const auto& [pattern, error] : cases) {
    platform::FindData entry;
    platform::FindHandle find;
    EXPECT_EQ(files().findFirstFile(pattern.c_str(), entry, find), error)
        << pattern;
    EXPECT_EQ(find, platform::kInvalidFindHandle) << pattern;
  }
}

TEST_F(FilesContract, ClosingInvalidFindHandleIsInvalidHandle) {
  EXPECT_EQ(files().findClose(platform::kInvalidFindHandle), 6u);
}

TEST_F(FilesContract, ExtensionPatternAlsoMatchesThroughShortNames) {
  for (const char* name : {"agent.tmp", "agent.tmpl", "notes.log",
                           "notes.logbook", "other.txt", ".tmp", ".log"}) {
    world->createFile(scratch(name));
  }
  EXPECT_EQ(sortedNames(scratch("*.tmp")),
            (std::vector<std::string>{".tmp", "agent.tmp", "agent.tmpl"}));
  EXPECT_EQ(sortedNames(scratch("*.LOG")),
            (std::vector<std::string>{".log", "notes.log", "notes.logbook"}));
}

TEST_F(FilesContract, DeletionErrors) {
  world->createFile(scratch("full\\inside.txt"));
  world->createFile(scratch("plain.txt"));
  world->createFile(scratch("readonly.txt"));
  world->makeReadOnly(scratch("readonly.txt"));
  world->createFile(scratch("held.txt"));
  world->holdOpen(scratch("held.txt"));
  using Removal = platform::Error (platform::Files::*)(const char*);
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
    EXPECT_EQ((files().*c.removal)(c.path.c_str()), c.error) << c.path;
  }
  for (const char* kept : {"full\\inside.txt", "readonly.txt", "held.txt"}) {
    EXPECT_TRUE(world->pathExists(scratch(kept))) << kept;
  }
}

TEST_F(FilesContract, PathsOfMaxPathOrMoreAreRefused) {
  const std::string path = scratch(std::string(300, 'x'));
  platform::FindData entry;
  platform::FindHandle find;
  EXPECT_EQ(files().findFirstFile((path + "\\*.*").c_str(), entry, find), 206u);
  EXPECT_EQ(find, platform::kInvalidFindHandle);
  EXPECT_EQ(files().deleteFile(path.c_str()), 206u);
  EXPECT_EQ(files().removeDirectory(path.c_str()), 206u);
}

TEST_F(FilesContract, DirectoryLinkIsListedAsReparsePointAndShowsTarget) {
  world->createFile(scratch("target\\keep.txt"));
  world->createDirectoryLink(scratch("dir\\link"), scratch("target"));
  const Entries entries = list(scratch("dir\\*.*"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].first, "link");
  EXPECT_EQ(entries[2].second & 0x410u, 0x410u);
  EXPECT_EQ(sortedNames(scratch("dir\\link\\*.*")),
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
    std::uint32_t attributes = 0;
    EXPECT_EQ(files().getFileAttributes(c.path.c_str(), attributes), c.error)
        << c.path;
    if (c.error == 0) {
      EXPECT_EQ(attributes & kKind, c.kind) << c.path;
    } else {
      EXPECT_EQ(attributes, platform::kInvalidFileAttributes) << c.path;
    }
  }
}

// Windows removes a directory link itself and keeps its target. Wine 8
// refuses to remove a Unix symbolic link whose target holds anything (145)
// and keeps both.
TEST_F(FilesContract, RemovingDirectoryLinkNeverRemovesTargetContent) {
  world->createFile(scratch("target\\keep.txt"));
  world->createDirectoryLink(scratch("link"), scratch("target"));
  const platform::Error result =
      files().removeDirectory(scratch("link").c_str());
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
  EXPECT_EQ(files().removeDirectory(scratch("link").c_str()), 0u);
  EXPECT_EQ(world->pathExists(scratch("empty")), !world->underWine());
  if (!world->underWine()) {
    EXPECT_FALSE(world->pathExists(scratch("link")));
  }
}

TEST_F(FilesContract, WindowsDirectoryTellsSizeNeededWhenBufferTooSmall) {
  char tiny[3] = {'z', 'z', 'z'};
  const std::uint32_t needed = files().getWindowsDirectory(tiny, sizeof tiny);
  EXPECT_GT(needed, sizeof tiny);
  std::vector<char> buffer(needed);
  EXPECT_EQ(files().getWindowsDirectory(buffer.data(), needed), needed - 1);
  EXPECT_EQ(std::strlen(buffer.data()), needed - 1);
  EXPECT_EQ(std::string(buffer.data(), 2).substr(1), ":");
}

}  // namespace
}  // namespace contract
