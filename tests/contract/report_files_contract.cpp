// What the run report relies on of the new-file and system-fact
// operations: creation that never opens a taken name, writing, the
// temporary directory, and the facts and texts the report's header and
// lines show.
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

constexpr std::uint32_t kBuffer = 512;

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
  platform::SystemInfo& system() { return world->systemInfo(); }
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
  EXPECT_EQ(world->files().deleteFile(fake::widen(path)),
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
  std::vector<char16_t> buffer(kBuffer, u'#');
  const std::uint32_t length = newFiles().getTempPath(kBuffer, buffer.data());
  ASSERT_GT(length, 1u);
  ASSERT_LT(length, kBuffer);
  EXPECT_EQ(buffer[length], u'\0');
  EXPECT_EQ(buffer[length - 1], u'\\');
  const std::string directory =
      Narrow(std::u16string_view(buffer.data(), length - 1));
  EXPECT_TRUE(world->pathExists(directory)) << directory;
  // Too small a buffer: the size needed, terminator included.
  std::vector<char16_t> small(2, u'#');
  EXPECT_EQ(newFiles().getTempPath(2, small.data()), length + 1);
}

TEST_F(ReportFilesContract, ErrorNumbersHaveSystemTextsEndingInALineBreak) {
  for (const platform::Error error : {2u, 3u, 5u, 32u, 80u, 112u}) {
    std::vector<char16_t> buffer(kBuffer, u'#');
    const std::uint32_t length =
        system().formatMessage(platform::kFormatMessageFromSystem |
                                   platform::kFormatMessageIgnoreInserts,
                               error, buffer.data(), kBuffer);
    ASSERT_GT(length, 2u) << error;
    EXPECT_EQ(buffer[length], u'\0') << error;
    EXPECT_EQ(buffer[length - 1], u'\n') << error;
    EXPECT_EQ(buffer[length - 2], u'\r') << error;
  }
}

TEST_F(ReportFilesContract, AnErrorNumberWithoutTextGivesNothing) {
  std::vector<char16_t> buffer(kBuffer, u'#');
  const platform::Error unknown = 0x2000DEADu;  // a customer code
  EXPECT_EQ(system().formatMessage(platform::kFormatMessageFromSystem |
                                       platform::kFormatMessageIgnoreInserts,
                                   unknown, buffer.data(), kBuffer),
            platform::kErrorSuccess);
}

TEST_F(ReportFilesContract, ComputerNameLengthExcludesItsTerminator) {
  std::vector<char16_t> buffer(kBuffer, u'#');
  std::uint32_t size = kBuffer;
  ASSERT_EQ(system().getComputerName(buffer.data(), size),
            platform::kErrorSuccess);
  ASSERT_GT(size, 0u);
  ASSERT_LT(size, kBuffer);
  EXPECT_EQ(buffer[size], u'\0');
  EXPECT_NE(buffer[size - 1], u'\0');
  std::uint32_t small = 1;
  EXPECT_EQ(system().getComputerName(buffer.data(), small),
            platform::kErrorBufferOverflow);
  EXPECT_EQ(small, size + 1);
}

TEST_F(ReportFilesContract, UserNameLengthIncludesItsTerminator) {
  std::vector<char16_t> buffer(kBuffer, u'#');
  std::uint32_t size = kBuffer;
  ASSERT_EQ(system().getUserName(buffer.data(), size), platform::kErrorSuccess);
  ASSERT_GT(size, 1u);
  ASSERT_LE(size, kBuffer);
  EXPECT_EQ(buffer[size - 1], u'\0');
  EXPECT_NE(buffer[size - 2], u'\0');
  std::uint32_t small = 1;
  EXPECT_EQ(system().getUserName(buffer.data(), small),
            platform::kErrorInsufficientBuffer);
  EXPECT_EQ(small, size);
}

TEST_F(ReportFilesContract, ModuleFileNameIsTheExecutableAndTruncates) {
  std::vector<char16_t> buffer(kBuffer, u'#');
  std::uint32_t length = 0;
  ASSERT_EQ(system().getModuleFileName(buffer.data(), kBuffer, length), 0u);
  ASSERT_GT(length, 4u);
  ASSERT_LT(length, kBuffer);
  EXPECT_EQ(buffer[length], u'\0');
  std::string tail = Narrow(std::u16string_view(buffer.data() + length - 4, 4));
  for (char& c : tail) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(tail, ".exe");
  EXPECT_EQ(buffer[1], u':');

  // Truncated: Windows terminates the text inside the buffer, Wine (as
  // Windows XP did) does not.
  std::vector<char16_t> small(4, u'#');
  EXPECT_EQ(system().getModuleFileName(small.data(), 4, length),
            platform::kErrorInsufficientBuffer);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::u16string(small.data(), 3), std::u16string(buffer.data(), 3));
}

TEST_F(ReportFilesContract, LocalTimeIsADate) {
  const platform::LocalTime time = system().getLocalTime();
  EXPECT_GE(time.year, 2000);
  EXPECT_GE(time.month, 1);
  EXPECT_LE(time.month, 12);
  EXPECT_GE(time.day, 1);
  EXPECT_LE(time.day, 31);
  EXPECT_LE(time.dayOfWeek, 6);
  EXPECT_LE(time.hour, 23);
  EXPECT_LE(time.minute, 59);
  EXPECT_LE(time.second, 59);
  EXPECT_LE(time.milliseconds, 999);
}

TEST_F(ReportFilesContract, AnsiTextBecomesWide) {
  const char text[] = "Agent \xE9t\xE9";  // "Agent été" in code page 1252
  const std::uint32_t length = sizeof text - 1;
  EXPECT_EQ(
      system().multiByteToWideChar(platform::kCpAcp, text, length, nullptr, 0),
      length);
  std::vector<char16_t> buffer(kBuffer, u'#');
  ASSERT_EQ(system().multiByteToWideChar(platform::kCpAcp, text, length,
                                         buffer.data(), kBuffer),
            length);
  EXPECT_EQ(std::u16string(buffer.data(), length), u"Agent \u00E9t\u00E9");
}

}  // namespace
}  // namespace contract
