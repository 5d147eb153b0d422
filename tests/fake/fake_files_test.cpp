#include "fake/fake_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake/machine.h"

namespace fake {
namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

class FakeFilesTest : public ::testing::Test {
 protected:
  // Every entry the pattern enumerates, with the handle closed again.
  Entries list(const std::string& pattern) {
    Entries entries;
    platform::FindData entry;
    platform::FindHandle find;
    if (files().findFirstFile(pattern.c_str(), entry, find) != 0) {
      return entries;
    }
    do {
      entries.emplace_back(entry.fileName, entry.fileAttributes);
    } while (files().findNextFile(find, entry) == 0);
    files().findClose(find);
    return entries;
  }
  FakeFiles& files() { return machine.files(); }

  Machine machine;
};

TEST_F(FakeFilesTest, EnumerationGivesDotsFirstThenNamesInUpperCaseOrder) {
  files().addFile("C:\\dir\\b.txt");
  files().addFile("C:\\dir\\A.txt", 0x21);
  files().addDirectory("C:\\dir\\c");

  const Entries expected = {
      {".", 0x10}, {"..", 0x10}, {"A.txt", 0x21}, {"b.txt", 0x80}, {"c", 0x10}};
  EXPECT_EQ(list("C:\\DIR\\*.*"), expected);
  EXPECT_EQ(list("C:\\dir\\*"), expected);
  EXPECT_EQ(list("C:\\dir\\*.txt"),
            (Entries{{"A.txt", 0x21}, {"b.txt", 0x80}}));
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

TEST_F(FakeFilesTest, DriveRootHasNoDotEntries) {
  files().addDirectory("C:\\only");
  EXPECT_EQ(list("C:\\*"), (Entries{{"only", 0x10}}));
}

TEST_F(FakeFilesTest, FailedFindGivesInvalidHandleAndNoOpenHandle) {
  files().addFile("C:\\dir\\a.txt");
  const std::string deep = "C:\\dir\\" + std::string(260, 'x');
  files().addDirectory(deep);  // set-up may exceed what the API takes
  const std::pair<std::string, platform::Error> cases[] = {
      {"C:\\dir\\*.zzz", 2},
      {"C:\\missing\\*.*", 3},
      {"C:\\dir\\a.txt\\*", 3},
      {deep + "\\*.*", 206},
  };
  for (const auto& [pattern, error] : cases) {
    platform::FindData entry;
    platform::FindHandle find{1234};
    EXPECT_EQ(files().findFirstFile(pattern.c_str(), entry, find), error)
        << pattern;
    EXPECT_EQ(find, platform::kInvalidFindHandle) << pattern;
  }
  EXPECT_TRUE(files().exists(deep));
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

TEST_F(FakeFilesTest, LinkListsItsTargetsContentAndDeletesReachTheTarget) {
  files().addFile("C:\\target\\keep.txt");
  files().addDirectoryLink("C:\\dir\\link", "C:\\target");

  EXPECT_EQ(list("C:\\dir\\*"),
            (Entries{{".", 0x10}, {"..", 0x10}, {"link", 0x410}}));
  EXPECT_EQ(list("C:\\dir\\link\\*"),
            (Entries{{".", 0x10}, {"..", 0x10}, {"keep.txt", 0x80}}));
  EXPECT_EQ(files().deleteFile("C:\\dir\\link\\keep.txt"), 0u);
  EXPECT_FALSE(files().exists("C:\\target\\keep.txt"));
}

TEST_F(FakeFilesTest, RemovingLinkRemovesOnlyTheLinkUnlessRefused) {
  files().addFile("C:\\target\\keep.txt");
  files().addDirectoryLink("C:\\dir\\link", "C:\\target");
  const std::vector<std::string> before = files().snapshot();

  files().linkRemovalRefused(true);
  EXPECT_EQ(files().removeDirectory("C:\\dir\\link"), 145u);
  EXPECT_EQ(files().snapshot(), before);
  files().linkRemovalRefused(false);
  EXPECT_EQ(files().removeDirectory("C:\\dir\\link"), 0u);
  EXPECT_EQ(files().deleteFile("C:\\dir\\link"), 2u);
  EXPECT_TRUE(files().exists("C:\\target\\keep.txt"));
}

TEST_F(FakeFilesTest, DeletionErrors) {
  files().addFile("C:\\d\\plain.txt");
  files().addFile("C:\\d\\ro.txt");
  files().setReadOnly("C:\\d\\ro.txt");
  files().addFile("C:\\d\\held.txt");
  files().holdOpen("C:\\d\\held.txt");
  files().addFile("C:\\d\\full\\x.txt");
  files().addDirectory("C:\\d\\empty");
  using Removal = platform::Error (platform::Files::*)(const char*);
  constexpr Removal kFile = &platform::Files::deleteFile;
  constexpr Removal kDirectory = &platform::Files::removeDirectory;
  struct Case {
    Removal removal;
    const char* path;
    platform::Error error;
  };
  const Case cases[] = {
      {kFile, "C:\\d\\missing.txt", 2}, {kFile, "C:\\nowhere\\a.txt", 3},
      {kFile, "C:\\d\\ro.txt", 5},      {kFile, "C:\\d\\empty", 5},
      {kFile, "C:\\d\\held.txt", 32},   {kDirectory, "C:\\d\\missing", 2},
      {kDirectory, "C:\\d\\full", 145}, {kDirectory, "C:\\d\\plain.txt", 267},
      {kDirectory, "C:\\D\\EMPTY", 0},  {kFile, "c:/d/PLAIN.TXT", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((files().*c.removal)(c.path), c.error) << c.path;
  }
  EXPECT_EQ(files().snapshot(),
            (std::vector<std::string>{
                "C: dir 0x10", "C:\\d dir 0x10", "C:\\d\\full dir 0x10",
                "C:\\d\\full\\x.txt file 0x80",
                "C:\\d\\held.txt file 0x80 open", "C:\\d\\ro.txt file 0x1"}));
}

TEST_F(FakeFilesTest, WindowsDirectoryNeedsRoomForItsTerminator) {
  files().setWindowsDirectory("C:\\WINNT");
  char buffer[9] = "unused!";
  EXPECT_EQ(files().getWindowsDirectory(buffer, 8), 9u);
  EXPECT_STREQ(buffer, "unused!");
  EXPECT_EQ(files().getWindowsDirectory(buffer, 9), 8u);
  EXPECT_STREQ(buffer, "C:\\WINNT");
}

}  // namespace
}  // namespace fake
