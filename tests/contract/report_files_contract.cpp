// What the run report relies on of the new-file operations: creation that
// never opens a taken name, writing, and the temporary directory.
#include <string>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

std::u16string Wide(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

std::string Narrow(std::u16string_view ascii) {
  std::string text;
  for (const char16_t c : ascii) {
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

class ReportFilesContract : public ContractTest {
 protected:
  platform::NewFiles& newFiles() { return world->newFiles(); }
  std::string scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
  // CreateFileW exactly as the report calls it.
  platform::Error createNew(const std::string& path,
                            platform::FileOwner& file) {
    return newFiles().createFile(
        Wide(path).c_str(), platform::kGenericWrite, platform::kFileShareRead,
        platform::kCreateNew,
        platform::kFileAttributeNormal | platform::kFileFlagOpenReparsePoint,
        file.receive());
  }
  platform::Error write(platform::FileOwner& file, const std::string& bytes) {
    std::uint32_t written = 0;
    const platform::Error error =
        newFiles().writeFile(file.get(), bytes.data(),
                             static_cast<std::uint32_t>(bytes.size()), written);
    EXPECT_EQ(written, error == 0 ? bytes.size() : 0u);
    return error;
  }
};

// Deletes the file at path (UTF-8) through a handle, as the cleanup does:
// opened by its name in its directory to be deleted on close.
platform::Error DeleteThroughHandle(platform::Files& files,
                                    const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  platform::EntryOwner directory(files);
  platform::Error error = files.ntCreateFile(
      platform::kNoRootDirectory, fake::widen("\\??\\" + path.substr(0, slash)),
      platform::kFileListDirectory | platform::kSynchronize, 7,
      platform::kFileOpen,
      platform::kFileDirectoryFile | platform::kFileSynchronousIoNonalert,
      directory.receive());
  if (error != platform::kErrorSuccess) {
    return error;
  }
  platform::EntryOwner file(files);
  return files.ntCreateFile(
      directory.get(), fake::widen(path.substr(slash + 1)),
      platform::kDelete | platform::kSynchronize, 7, platform::kFileOpen,
      platform::kFileNonDirectoryFile | platform::kFileDeleteOnClose |
          platform::kFileSynchronousIoNonalert,
      file.receive());
}

TEST_F(ReportFilesContract, CreateNewOnAFreshNameWritesWhatWasGiven) {
  const std::string path = scratch("fresh.log");
  platform::FileOwner file(newFiles());
  ASSERT_EQ(createNew(path, file), platform::kErrorSuccess);
  EXPECT_TRUE(file.valid());
  EXPECT_EQ(write(file, "first line\r\n"), platform::kErrorSuccess);
  EXPECT_EQ(write(file, "second \xC3\xA9 line\r\n"), platform::kErrorSuccess);
  // Shared for reading: the report can be read while the run goes on.
  EXPECT_EQ(world->readFile(path), "first line\r\nsecond \xC3\xA9 line\r\n");
  // While it is open it cannot be deleted.
  EXPECT_EQ(DeleteThroughHandle(world->files(), path),
            platform::kErrorSharingViolation);
  EXPECT_EQ(newFiles().closeHandle(file.release()), platform::kErrorSuccess);
  EXPECT_EQ(world->readFile(path), "first line\r\nsecond \xC3\xA9 line\r\n");
}

TEST_F(ReportFilesContract, CreateNewOnATakenNameFailsAndChangesNothing) {
  world->createFileWithContent(scratch("file.log"), "planted\r\n");
  world->createDirectory(scratch("dir.log"));
  world->createFileWithContent(scratch("target.txt"), "target\r\n");
  world->createFileLink(scratch("link.log"), scratch("target.txt"));
  world->createFileLink(scratch("dangling.log"), scratch("missing.txt"));
  world->createDirectory(scratch("targetdir"));
  world->createDirectoryLink(scratch("dirlink.log"), scratch("targetdir"));

  for (const char* name :
       {"file.log", "dir.log", "link.log", "dangling.log", "dirlink.log"}) {
    platform::FileOwner file(newFiles());
    EXPECT_EQ(createNew(scratch(name), file), platform::kErrorFileExists)
        << name;
    EXPECT_EQ(file.get(), platform::kInvalidFileHandle) << name;
    EXPECT_TRUE(world->entryExists(scratch(name))) << name;
  }
  EXPECT_EQ(world->readFile(scratch("file.log")), "planted\r\n");
  EXPECT_EQ(world->readFile(scratch("link.log")), "target\r\n");
  EXPECT_EQ(world->readFile(scratch("target.txt")), "target\r\n");
  EXPECT_FALSE(world->pathExists(scratch("missing.txt")));
  EXPECT_TRUE(world->pathExists(scratch("targetdir")));
}

TEST_F(ReportFilesContract, CreateNewInAMissingDirectoryFailsWith3) {
  platform::FileOwner file(newFiles());
  EXPECT_EQ(createNew(scratch("missing\\report.log"), file),
            platform::kErrorPathNotFound);
  EXPECT_EQ(file.get(), platform::kInvalidFileHandle);
  EXPECT_FALSE(world->pathExists(scratch("missing")));
}

// The owner never closes kInvalidFileHandle: it is also the handle of the
// process itself, whose closing succeeds.
TEST_F(ReportFilesContract, WritingOrClosingAClosedFileIsInvalidHandle) {
  platform::FileOwner file(newFiles());
  ASSERT_EQ(createNew(scratch("closed.log"), file), platform::kErrorSuccess);
  const platform::FileHandle closed = file.release();
  ASSERT_EQ(newFiles().closeHandle(closed), platform::kErrorSuccess);
  std::uint32_t written = 7;
  EXPECT_EQ(newFiles().writeFile(closed, "x", 1, written),
            platform::kErrorInvalidHandle);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(newFiles().closeHandle(closed), platform::kErrorInvalidHandle);
  EXPECT_EQ(world->readFile(scratch("closed.log")), "");
}

TEST_F(ReportFilesContract, TempPathEndsInABackslashAndNamesADirectory) {
  std::u16string path = u"stale";
  ASSERT_EQ(newFiles().getTempPath(path), platform::kErrorSuccess);
  ASSERT_GT(path.size(), 1u);
  EXPECT_EQ(path.find(u'\0'), std::u16string::npos);
  EXPECT_EQ(path.back(), u'\\');
  const std::string directory = Narrow(path.substr(0, path.size() - 1));
  EXPECT_TRUE(world->pathExists(directory)) << directory;
}

}  // namespace
}  // namespace contract
