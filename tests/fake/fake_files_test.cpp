#include "fake/fake_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake/machine.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace fake {
namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

class FakeFilesTest : public ::testing::Test {
 protected:
  // Every entry the pattern (UTF-8) enumerates, with the handle closed
  // again; names in UTF-8.
  Entries list(const std::string& pattern) {
    Entries entries;
    platform::FindData entry;
    platform::FindHandle find;
    if (files().findFirstFile(widen(pattern), entry, find) != 0) {
      return entries;
    }
    do {
      entries.emplace_back(narrow(entry.fileName), entry.fileAttributes);
    } while (files().findNextFile(find, entry) == 0);
    files().findClose(find);
    return entries;
  }
  platform::Error attributesOf(const std::string& path,
                               std::uint32_t& attributes) {
    return files().getFileAttributes(widen(path), attributes);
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
  EXPECT_EQ(list("\\\\?\\C:\\dir\\*"), expected);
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
      {"C:\\dir\\*.zzz", 2},         {"C:\\missing\\*.*", 3},
      {"C:\\dir\\a.txt\\*", 3},      {deep + "\\*.*", 206},
      {"\\\\?\\C:\\dir\\.\\*", 123},
  };
  for (const auto& [pattern, error] : cases) {
    platform::FindData entry;
    platform::FindHandle find{1234};
    EXPECT_EQ(files().findFirstFile(widen(pattern), entry, find), error)
        << pattern;
    EXPECT_EQ(find, platform::kInvalidFindHandle) << pattern;
  }
  EXPECT_TRUE(files().exists(deep));
  EXPECT_EQ(list("\\\\?\\" + deep + "\\*"),
            (Entries{{".", 0x10}, {"..", 0x10}}));
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

// Names are UTF-16 and compare without regard to case beyond ASCII;
// characters outside the Basic Multilingual Plane are kept as stored.
TEST_F(FakeFilesTest, WideNamesCompareWithoutRegardToCase) {
  files().addFile("C:\\d\\журнал\\День.log");
  files().addFile("C:\\d\\Café.tmp");
  files().addFile("C:\\d\\😀.log");
  EXPECT_EQ(list("C:\\D\\ЖУРНАЛ\\*.LOG"), (Entries{{"День.log", 0x80}}));
  EXPECT_EQ(files().deleteFile(widen("\\\\?\\C:\\d\\CAFÉ.TMP")), 0u);
  EXPECT_EQ(files().deleteFile(widen("\\\\?\\C:\\d\\журнал\\ДЕНЬ.LOG")), 0u);
  EXPECT_EQ(list("\\\\?\\C:\\d\\*.log"), (Entries{{"😀.log", 0x80}}));
  EXPECT_EQ(files().deleteFile(widen("\\\\?\\C:\\d\\😀.log")), 0u);
  EXPECT_EQ(files().removeDirectory(widen("\\\\?\\C:\\d\\Журнал")), 0u);
  EXPECT_EQ(files().snapshot(),
            (std::vector<std::string>{"C: dir 0x10", "C:\\d dir 0x10"}));
}

// The long-path form is not normalized; other paths are, and stop at 260
// units.
TEST_F(FakeFilesTest, LongPathFormIsTakenAsGiven) {
  files().addFile("\\\\?\\C:\\d\\trail.");
  files().addFile("C:\\d\\x");
  const std::string longest = "\\\\?\\C:\\d\\" + std::string(32767 - 9, 'y');
  const std::pair<std::string, platform::Error> cases[] = {
      {"\\\\?\\C:\\d\\trail.", 0},
      {"C:\\d\\trail.", 2},
      {"C:\\d\\.\\x", 0},
      {"\\\\?\\C:\\d\\.\\x", 123},
      {"\\\\?\\C:\\d\\..\\d\\x", 123},
      {"\\\\?\\C:\\d\\\\x", 123},
      {"\\\\?\\C:\\d/x", 123},
      {"C:/d//x", 0},
      {"\\\\?\\c:\\D\\X", 0},
      {"C:\\d\\" + std::string(300, 'z'), 206},
      {longest, 2},
      {longest + "y", 206},
  };
  for (const auto& [path, error] : cases) {
    std::uint32_t attributes = 0;
    EXPECT_EQ(attributesOf(path, attributes), error) << path;
  }
}

TEST_F(FakeFilesTest, SharesAreReachedThroughTheLongUncForm) {
  files().addFile("\\\\server\\share\\Agent\\LOG\\a.log");
  std::uint32_t attributes = 0;
  EXPECT_EQ(attributesOf("\\\\?\\UNC\\server\\share\\Agent\\LOG", attributes),
            0u);
  EXPECT_EQ(attributes, 0x10u);
  EXPECT_EQ(list("\\\\?\\UNC\\SERVER\\share\\Agent\\LOG\\*"),
            (Entries{{".", 0x10}, {"..", 0x10}, {"a.log", 0x80}}));
  EXPECT_EQ(list("\\\\server\\share\\*"), (Entries{{"Agent", 0x10}}));
  EXPECT_EQ(files().removeDirectory(widen("\\\\?\\UNC\\server\\share")), 5u);
}

TEST_F(FakeFilesTest, FullPathNamesResolveAsWindowsDoes) {
  files().setCurrentDirectory("C:\\windows\\system32");
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\.", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"C:\\..", "C:\\"},
      {"C:\\Agent\\..\\..", "C:\\"},
      {"C:\\Agent\\.", "C:\\Agent"},
      {"C:/Agent//x/", "C:\\Agent\\x\\"},
      {"C:\\Agent. ", "C:\\Agent"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\..", "\\\\server\\share\\"},
      {"\\\\server\\share\\x\\..\\..\\..", "\\\\server\\share\\"},
      {"\\\\server", "\\\\server"},
      {"Agent", "C:\\windows\\system32\\Agent"},
      {"C:Agent", "C:\\windows\\system32\\Agent"},
      {"D:Agent", "D:\\Agent"},
      {"\\Agent", "C:\\Agent"},
      {"C:", "C:\\windows\\system32"},
      {"\\\\?\\C:\\a\\..", "\\\\?\\C:\\a\\.."},
  };
  for (const auto& [path, full] : cases) {
    std::u16string result;
    EXPECT_EQ(files().getFullPathName(widen(path), result), 0u) << path;
    EXPECT_EQ(narrow(result), full) << path;
  }
}

TEST_F(FakeFilesTest, LinkListsItsTargetsContentAndDeletesReachTheTarget) {
  files().addFile("C:\\target\\keep.txt");
  files().addDirectoryLink("C:\\dir\\link", "C:\\target");

  EXPECT_EQ(list("C:\\dir\\*"),
            (Entries{{".", 0x10}, {"..", 0x10}, {"link", 0x410}}));
  EXPECT_EQ(list("C:\\dir\\link\\*"),
            (Entries{{".", 0x10}, {"..", 0x10}, {"keep.txt", 0x80}}));
  std::uint32_t attributes = 0;
  EXPECT_EQ(attributesOf("C:\\dir\\link", attributes), 0u);
  EXPECT_EQ(attributes, 0x410u);
  EXPECT_EQ(files().deleteFile(u"C:\\dir\\link\\keep.txt"), 0u);
  EXPECT_FALSE(files().exists("C:\\target\\keep.txt"));
}

TEST_F(FakeFilesTest, RemovingLinkRemovesOnlyTheLinkUnlessRefused) {
  files().addFile("C:\\target\\keep.txt");
  files().addDirectoryLink("C:\\dir\\link", "C:\\target");
  const std::vector<std::string> before = files().snapshot();

  files().linkRemovalRefused(true);
  EXPECT_EQ(files().removeDirectory(u"C:\\dir\\link"), 145u);
  EXPECT_EQ(files().snapshot(), before);
  files().linkRemovalRefused(false);
  EXPECT_EQ(files().removeDirectory(u"C:\\dir\\link"), 0u);
  EXPECT_EQ(files().deleteFile(u"C:\\dir\\link"), 2u);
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
  using Removal = platform::Error (platform::Files::*)(const std::u16string&);
  constexpr Removal kFile = &platform::Files::deleteFile;
  constexpr Removal kDirectory = &platform::Files::removeDirectory;
  struct Case {
    Removal removal;
    const char16_t* path;
    platform::Error error;
  };
  const Case cases[] = {
      {kFile, u"C:\\d\\missing.txt", 2}, {kFile, u"C:\\nowhere\\a.txt", 3},
      {kFile, u"C:\\d\\ro.txt", 5},      {kFile, u"C:\\d\\empty", 5},
      {kFile, u"C:\\d\\held.txt", 32},   {kDirectory, u"C:\\d\\missing", 2},
      {kDirectory, u"C:\\d\\full", 145}, {kDirectory, u"C:\\d\\plain.txt", 267},
      {kDirectory, u"C:\\D\\EMPTY", 0},  {kFile, u"c:/d/PLAIN.TXT", 0},
      {kDirectory, u"\\\\?\\C:\\", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((files().*c.removal)(c.path), c.error) << narrow(c.path);
  }
  EXPECT_EQ(files().snapshot(),
            (std::vector<std::string>{
                "C: dir 0x10", "C:\\d dir 0x10", "C:\\d\\full dir 0x10",
                "C:\\d\\full\\x.txt file 0x80",
                "C:\\d\\held.txt file 0x80 open", "C:\\d\\ro.txt file 0x1"}));
}

// Counted in UTF-16 units, whatever the code page could hold.
// The handle-based operations, where the fake's own choices show: a
// listing comes kListingBatch entries at a time; an entry taken out of the
// tree while a handle holds it lives on, detached, until that handle
// closes; a faulted open hands out no handle.
class FakeEntryHandlesTest : public FakeFilesTest {
 protected:
  platform::Error open(platform::EntryHandle root, const std::string& name,
                       std::uint32_t options, platform::EntryOwner& entry) {
    return files().ntCreateFile(
        root, widen(name),
        platform::kDelete | platform::kFileListDirectory |
            platform::kFileReadAttributes,
        0x7, platform::kFileOpen, options, entry.receive());
  }
};

TEST_F(FakeEntryHandlesTest, AListingComesInBatches) {
  for (int i = 0; i < 20; ++i) {
    files().addFile("C:\\d\\f" + std::to_string(100 + i));
  }
  platform::EntryOwner dir(files());
  ASSERT_EQ(open(platform::kNoRootDirectory, "\\??\\C:\\d",
                 platform::kFileDirectoryFile, dir),
            0u);
  std::vector<std::size_t> sizes;
  std::vector<platform::DirectoryInfo> batch;
  std::uint32_t infoClass = platform::kFileFullDirectoryRestartInfo;
  platform::Error error = 0;
  while ((error = files().getFileInformationByHandleEx(dir.get(), infoClass,
                                                       batch)) == 0) {
    sizes.push_back(batch.size());
    infoClass = platform::kFileFullDirectoryInfo;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 8, 6}));  // 22 with the dots
  EXPECT_EQ(error, platform::kErrorNoMoreFiles);
  EXPECT_TRUE(batch.empty());
}

TEST_F(FakeEntryHandlesTest, AnEntryHeldOpenOutlivesItsName) {
  files().addFile("C:\\d\\sub\\inner.txt");
  platform::EntryOwner dir(files());
  ASSERT_EQ(open(platform::kNoRootDirectory, "\\??\\C:\\d",
                 platform::kFileDirectoryFile, dir),
            0u);
  platform::EntryOwner sub(files());
  ASSERT_EQ(open(dir.get(), "sub", platform::kFileDirectoryFile, sub), 0u);
  EXPECT_EQ(files().deleteFile(u"\\\\?\\C:\\d\\sub\\inner.txt"), 0u);
  EXPECT_EQ(files().removeDirectory(u"\\\\?\\C:\\d\\sub"), 0u);
  EXPECT_FALSE(files().exists("C:\\d\\sub"));
  // The detached directory still answers through its handle.
  platform::FileAttributeTagInfo info;
  EXPECT_EQ(files().getFileInformationByHandleEx(sub.get(), info), 0u);
  EXPECT_EQ(info.fileAttributes, platform::kFileAttributeDirectory);
  EXPECT_EQ(files().setFileInformationByHandle(
                sub.get(), platform::FileDispositionInfo{true}),
            0u);
  sub.reset();
  EXPECT_EQ(machine.openHandleCount(), 1u);
  dir.reset();
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.badCloses(), 0u);
  EXPECT_TRUE(files().exists("C:\\d"));
}

TEST_F(FakeEntryHandlesTest, AFaultedOpenHandsOutNoHandle) {
  files().addDirectory("C:\\d");
  machine.faults().fail("NtCreateFile", platform::kErrorAccessDenied);
  platform::EntryOwner dir(files());
  EXPECT_EQ(open(platform::kNoRootDirectory, "\\??\\C:\\d",
                 platform::kFileDirectoryFile, dir),
            platform::kErrorAccessDenied);
  EXPECT_FALSE(dir.valid());
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_TRUE(machine.log().calls("NtCreateFile").at(0).injected);
}

TEST_F(FakeFilesTest, WindowsDirectoryNeedsRoomForItsTerminator) {
  files().setWindowsDirectory("C:\\W\u00CFNNT");
  char16_t buffer[9] = u"unused!";
  EXPECT_EQ(files().getWindowsDirectory(buffer, 8), 9u);
  EXPECT_EQ(std::u16string(buffer), u"unused!");
  EXPECT_EQ(files().getWindowsDirectory(buffer, 9), 8u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\W\u00CFNNT");
}

}  // namespace
}  // namespace fake
