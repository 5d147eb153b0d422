// What the run report relies on of the new-file operations: creation that
// never opens a taken name, writing, and the temporary directory.
#include <string>

#include "contract/contract_test.h"
#include "fake/delete_through_handle.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

// Each byte becomes one UTF-16 unit with no UTF-8 decoding, so the paths passed in have to be
// ASCII.
std::u16string Wide(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

// A unit of 0x80 or above becomes a question mark, so the result keeps its length but would no
// longer name the same path.
std::string Narrow(std::u16string_view ascii) {
  std::string text;
  for (const char16_t c : ascii) {
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

class ReportFilesContract : public ContractTest {
 protected:
  platform::NewFiles& NewFiles() { return world->newFiles(); }
  // The part below the root may itself hold backslashes, as "missing\\report.log" does.
  std::string Scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
  // CreateFileW exactly as the report calls it.
  platform::Error CreateNew(const std::string& path,
                            platform::FileOwner& file) {
    // kCreateNew refuses a taken name, and kFileShareRead lets others read but neither write nor
    // delete while the handle is open. The reparse flag makes a link count as the taken entry
    // itself, instead of being followed to its target. The widened path is a temporary that lives
    // until the call returns.
    return NewFiles().createFile(
        Wide(path).c_str(), platform::kGenericWrite, platform::kFileShareRead,
        platform::kCreateNew,
        platform::kFileAttributeNormal | platform::kFileFlagOpenReparsePoint,
        file.receive());
  }
  platform::Error Write(platform::FileOwner& file, const std::string& bytes) {
    std::uint32_t written = 0;
    const platform::Error error =
        NewFiles().writeFile(file.get(), bytes.data(),
                             static_cast<std::uint32_t>(bytes.size()), written);
    // A success has to account for the whole buffer, so a short write fails here, and an error has
    // to report zero bytes.
    EXPECT_EQ(written, error == 0 ? bytes.size() : 0u);
    return error;
  }
};

TEST_F(ReportFilesContract, CreateNewOnAFreshNameWritesWhatWasGiven) {
  const std::string path = Scratch("fresh.log");
  platform::FileOwner file(NewFiles());
  ASSERT_EQ(CreateNew(path, file), platform::kErrorSuccess);
  EXPECT_TRUE(file.valid());
  EXPECT_EQ(Write(file, "first line\r\n"), platform::kErrorSuccess);
  // The accented letter is two UTF-8 bytes, so this write is 16 bytes long, and it has to land
  // after the first line.
  EXPECT_EQ(Write(file, "second \xC3\xA9 line\r\n"), platform::kErrorSuccess);
  // Shared for reading: the report can be read while the run goes on.
  EXPECT_EQ(world->readFile(path), "first line\r\nsecond \xC3\xA9 line\r\n");
  // While it is open it cannot be deleted.
  EXPECT_EQ(fake::deleteThroughHandle(world->files(), path),
            platform::kErrorSharingViolation);
  // The handle is released from the owner first, so that the result of closing can be checked and
  // the owner does not close it a second time.
  EXPECT_EQ(NewFiles().closeHandle(file.release()), platform::kErrorSuccess);
  EXPECT_EQ(world->readFile(path), "first line\r\nsecond \xC3\xA9 line\r\n");
}

TEST_F(ReportFilesContract, CreateNewOnATakenNameFailsAndChangesNothing) {
  // Five kinds of taken name: a file, a directory, a link to a file, a link whose target is
  // missing and a link to a directory.
  world->createFileWithContent(Scratch("file.log"), "planted\r\n");
  world->createDirectory(Scratch("dir.log"));
  world->createFileWithContent(Scratch("target.txt"), "target\r\n");
  world->createFileLink(Scratch("link.log"), Scratch("target.txt"));
  world->createFileLink(Scratch("dangling.log"), Scratch("missing.txt"));
  world->createDirectory(Scratch("targetdir"));
  world->createDirectoryLink(Scratch("dirlink.log"), Scratch("targetdir"));

  for (const char* name :
       {"file.log", "dir.log", "link.log", "dangling.log", "dirlink.log"}) {
    // A new owner for each name, so no handle is carried over from the pass before.
    platform::FileOwner file(NewFiles());
    EXPECT_EQ(CreateNew(Scratch(name), file), platform::kErrorFileExists)
        << name;
    EXPECT_EQ(file.get(), platform::kInvalidFileHandle) << name;
    EXPECT_TRUE(world->entryExists(Scratch(name))) << name;
  }
  EXPECT_EQ(world->readFile(Scratch("file.log")), "planted\r\n");
  EXPECT_EQ(world->readFile(Scratch("link.log")), "target\r\n");
  EXPECT_EQ(world->readFile(Scratch("target.txt")), "target\r\n");
  // Creation must not have gone through the dangling link and made its target.
  EXPECT_FALSE(world->pathExists(Scratch("missing.txt")));
  EXPECT_TRUE(world->pathExists(Scratch("targetdir")));
}

TEST_F(ReportFilesContract, CreateNewInAMissingDirectoryFailsWith3) {
  platform::FileOwner file(NewFiles());
  EXPECT_EQ(CreateNew(Scratch("missing\\report.log"), file),
            platform::kErrorPathNotFound);
  EXPECT_EQ(file.get(), platform::kInvalidFileHandle);
  // The missing parent must not be created on the way.
  EXPECT_FALSE(world->pathExists(Scratch("missing")));
}

// The owner never closes kInvalidFileHandle: it is also the handle of the
// process itself, whose closing succeeds.
TEST_F(ReportFilesContract, WritingOrClosingAClosedFileIsInvalidHandle) {
  platform::FileOwner file(NewFiles());
  ASSERT_EQ(CreateNew(Scratch("closed.log"), file), platform::kErrorSuccess);
  // The raw value is kept for use after closing. Nothing may open a handle between here and the
  // last close, since the system can give the same value out again.
  const platform::FileHandle closed = file.release();
  ASSERT_EQ(NewFiles().closeHandle(closed), platform::kErrorSuccess);
  // Starts at 7 so that the zero expected below has to come from the failing call.
  std::uint32_t written = 7;
  EXPECT_EQ(NewFiles().writeFile(closed, "x", 1, written),
            platform::kErrorInvalidHandle);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(NewFiles().closeHandle(closed), platform::kErrorInvalidHandle);
  EXPECT_EQ(world->readFile(Scratch("closed.log")), "");
}

TEST_F(ReportFilesContract, TempPathEndsInABackslashAndNamesADirectory) {
  std::u16string path = u"stale";
  ASSERT_EQ(NewFiles().getTempPath(path), platform::kErrorSuccess);
  // At least one character has to remain once the backslash is cut off.
  ASSERT_GT(path.size(), 1u);
  EXPECT_EQ(path.find(u'\0'), std::u16string::npos);
  EXPECT_EQ(path.back(), u'\\');
  // For example, "C:\\Temp\\" is looked up as "C:\\Temp".
  const std::string directory = Narrow(path.substr(0, path.size() - 1));
  EXPECT_TRUE(world->pathExists(directory)) << directory;
}

// A disk file is told from a device on its handle: a device's name in any
// directory ("NUL", and under Windows 10 and Wine "nul.log" too) opens the
// device, even for CREATE_NEW, and nothing is created.
TEST_F(ReportFilesContract, GetFileTypeTellsADiskFileFromADevice) {
  platform::FileOwner file(NewFiles());
  ASSERT_EQ(CreateNew(Scratch("report.log"), file), platform::kErrorSuccess);
  std::uint32_t type = platform::kFileTypeUnknown;
  EXPECT_EQ(NewFiles().getFileType(file.get(), type), platform::kErrorSuccess);
  EXPECT_EQ(type, platform::kFileTypeDisk);

  platform::FileOwner device(NewFiles());
  ASSERT_EQ(CreateNew(Scratch("NUL"), device), platform::kErrorSuccess);
  EXPECT_EQ(NewFiles().getFileType(device.get(), type),
            platform::kErrorSuccess);
  EXPECT_EQ(type, platform::kFileTypeChar);
  // Nothing took the name: it opens the device again, new as before.
  platform::FileOwner again(NewFiles());
  EXPECT_EQ(CreateNew(Scratch("NUL"), again), platform::kErrorSuccess);
}

}  // namespace
}  // namespace contract
