/*
 * Checks the fake file system through the same calls the program makes, with paths in UTF-8
 * widened on the way in. The first fixture covers path rules by asking for attributes and full
 * names; the second derives from it and works on handles owned by EntryOwner, which closes them
 * through the same FakeFiles. Set-up calls shape the tree first, then a Windows-style call is
 * judged by its error number and what it hands back. The handle tests also count the machine's
 * open handles, so a leaked or doubly closed one shows.
 */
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

// Google Test builds a new fixture for each test, so every test starts with its own machine and no
// entries or faults carry over.
class FakeFilesTest : public ::testing::Test {
 protected:
  platform::Error attributesOf(const std::string& path,
                               std::uint32_t& attributes) {
    return files().getFileAttributes(widen(path), attributes);
  }
  FakeFiles& files() { return machine.files(); }

  Machine machine;
};

// The long-path form is not normalized; other paths are, and stop at 260
// units.
TEST_F(FakeFilesTest, LongPathFormIsTakenAsGiven) {
  // Set up in the long-path form because the plain form would lose the trailing dot. That is why
  // the plain spelling below finds nothing (2) while the long one succeeds.
  files().addFile("\\\\?\\C:\\d\\trail.");
  files().addFile("C:\\d\\x");
  const std::string longest = "\\\\?\\C:\\d\\" + std::string(32767 - 9, 'y');
  // In the long form a dot part, a doubled backslash or a forward slash is an invalid name (123),
  // as nothing tidies it. Letter case is still ignored. The plain path with 300 z's has 306 units,
  // over the ordinary limit, hence 206.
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
  // 0x10 is the directory attribute: adding the file also made the directories above it.
  EXPECT_EQ(attributes, 0x10u);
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

TEST_F(FakeFilesTest, ALinkIsItselfAsTheLastPartAndFollowedOnTheWay) {
  files().addFile("C:\\target\\keep.txt");
  files().addDirectoryLink("C:\\dir\\link", "C:\\target");
  std::uint32_t attributes = 0;
  EXPECT_EQ(attributesOf("C:\\dir\\link", attributes), 0u);
  // 0x410 is a directory (0x10) that is also a reparse point (0x400), so the link was not
  // followed. Below, the path runs through the link and reaches the ordinary file, 0x80.
  EXPECT_EQ(attributes, 0x410u);
  EXPECT_EQ(attributesOf("C:\\dir\\link\\keep.txt", attributes), 0u);
  EXPECT_EQ(attributes, 0x80u);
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
  // The first call starts the listing and later ones carry on from it. Leaving the restart class
  // in place would return the first batch again and again, and the loop would not end.
  std::uint32_t infoClass = platform::kFileFullDirectoryRestartInfo;
  platform::Error error = 0;
  while ((error = files().getFileInformationByHandleEx(dir.get(), infoClass,
                                                       batch)) == 0) {
    sizes.push_back(batch.size());
    infoClass = platform::kFileFullDirectoryInfo;
  }
  // 20 files plus the two dot entries make 22, so 8 + 8 + 6. The end is reported by a further call
  // with an error and an empty batch, not by the short batch.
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
  files().removeByOther("C:\\d\\sub\\inner.txt");
  files().removeByOther("C:\\d\\sub");
  EXPECT_FALSE(files().exists("C:\\d\\sub"));
  // The detached directory still answers through its handle.
  platform::FileAttributeTagInfo info;
  EXPECT_EQ(files().getFileInformationByHandleEx(sub.get(), info), 0u);
  EXPECT_EQ(info.fileAttributes, platform::kFileAttributeDirectory);
  // Asking for deletion still succeeds although the name is already gone, so a caller that loses
  // the race to another process sees no error here.
  EXPECT_EQ(files().setFileInformationByHandle(
                sub.get(), platform::FileDispositionInfo{true}),
            0u);
  sub.reset();
  // Only the handle on C:\d remains. Closing sub must release its own handle and leave the parent
  // directory in place, which the last line checks.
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
  // An owner holding a value here would later close a handle that was never opened.
  EXPECT_FALSE(dir.valid());
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_TRUE(machine.log().calls("NtCreateFile").at(0).injected);
}

TEST_F(FakeFilesTest, WindowsDirectoryNeedsRoomForItsTerminator) {
  // The name is 8 UTF-16 units but 9 bytes in UTF-8, so a count taken in bytes would fail here.
  // With room for 8 the call returns 9, the size needed with the terminator, and leaves the buffer
  // alone; with room for 9 it returns 8, the length without it.
  files().setWindowsDirectory("C:\\W\u00CFNNT");
  char16_t buffer[9] = u"unused!";
  EXPECT_EQ(files().getWindowsDirectory(buffer, 8), 9u);
  EXPECT_EQ(std::u16string(buffer), u"unused!");
  EXPECT_EQ(files().getWindowsDirectory(buffer, 9), 8u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\W\u00CFNNT");
}

}  // namespace
}  // namespace fake
