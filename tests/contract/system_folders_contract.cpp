// What the program relies on to know the system's own folders, which the
// install directory cleanup never works in: the shell's known folders as a
// 32-bit program is given them, the environment's variables expanded (a
// REG_EXPAND_SZ profile path), and paths compared as the file system
// compares names.
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"

namespace contract {
namespace {

using fake::narrow;
using fake::upper;

class SystemFoldersContract : public ContractTest {
 protected:
  platform::Files& Files() { return world->files(); }
  platform::SystemInfo& System() { return world->systemInfo(); }
  // The length returned leaves out the terminator. When the buffer is too small it is the size
  // needed instead, which is why it has to stay below kMaxPath.
  std::u16string WindowsDirectory() {
    char16_t buffer[platform::kMaxPath] = {};
    const std::uint32_t length =
        Files().getWindowsDirectory(buffer, platform::kMaxPath);
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, platform::kMaxPath);
    // The expectations above do not stop the method, so an oversized length is turned into an
    // empty string here rather than read past the buffer.
    return std::u16string(buffer, length < platform::kMaxPath ? length : 0);
  }
  // The folder's path, "stale" going in; checks that a success gives one.
  platform::HResult Known(const platform::KnownFolderId& id,
                          std::u16string& path,
                          std::uint32_t flags = platform::kKfFlagDontVerify) {
    // The old text shows whether the call sets the path itself: a failure has to clear it, not
    // merely leave it alone. Callers compare the returned result on their own.
    path = u"stale";
    const platform::HResult result =
        Files().shGetKnownFolderPath(id, flags, path);
    if (result == platform::kSOk) {
      EXPECT_FALSE(path.empty());
      EXPECT_EQ(path.find(u'\0'), std::u16string::npos) << narrow(path);
    } else {
      EXPECT_TRUE(path.empty()) << narrow(path);
    }
    return result;
  }
  // True for a 32-bit process on 64-bit Windows. If the query fails, the failure is recorded and
  // the answer stays false.
  bool Wow64() {
    bool wow64 = false;
    EXPECT_EQ(System().isWow64Process(wow64), platform::kErrorSuccess);
    return wow64;
  }
};

TEST_F(SystemFoldersContract, TheWindowsFolderIsTheWindowsDirectory) {
  std::u16string path;
  ASSERT_EQ(Known(platform::kFolderIdWindows, path), platform::kSOk);
  EXPECT_EQ(narrow(path), narrow(WindowsDirectory()));
}

// Under Wine the names are in lower case ("syswow64"), on Windows as
// installed ("SysWOW64"): the names compare without regard to case.
TEST_F(SystemFoldersContract, SystemFoldersAreThoseOfTheWindowsDirectory) {
  const std::u16string windows = WindowsDirectory();
  // The system folder is system32 on either kind of Windows as far as its name goes. The x86 one
  // is SysWOW64 under 64-bit Windows and the same system32 where there is no such layer.
  const struct {
    platform::KnownFolderId id;
    std::u16string below;
  } rows[] = {
      {platform::kFolderIdSystem, u"\\system32"},
      {platform::kFolderIdSystemX86, Wow64() ? u"\\SysWOW64" : u"\\system32"},
  };
  for (const auto& row : rows) {
    std::u16string path;
    ASSERT_EQ(Known(row.id, path), platform::kSOk) << narrow(row.below);
    // Both sides are upper-cased whole, so "C:\\Windows" with "\\SysWOW64" is compared as
    // "C:\\WINDOWS\\SYSWOW64".
    EXPECT_EQ(narrow(upper(path)), narrow(upper(windows + row.below)));
  }
}

// A 32-bit program is given the x86 Program Files under both names, and
// not the 64-bit one at all: that one is read from the registry.
TEST_F(SystemFoldersContract, A32BitProgramIsGivenTheX86ProgramFiles) {
  if (!Wow64()) {
    GTEST_SKIP() << "32-bit Windows has one Program Files";
  }
  std::u16string programFiles;
  std::u16string x86;
  std::u16string x64;
  ASSERT_EQ(Known(platform::kFolderIdProgramFiles, programFiles),
            platform::kSOk);
  ASSERT_EQ(Known(platform::kFolderIdProgramFilesX86, x86), platform::kSOk);
  EXPECT_EQ(narrow(programFiles), narrow(x86));
  // The drive letter is dropped, since Windows need not be on C: "C:\\Program Files (x86)" is
  // compared from its colon on.
  EXPECT_EQ(narrow(upper(x86.substr(1))), ":\\PROGRAM FILES (X86)");
  // Known also checks that this failure leaves the path empty.
  EXPECT_NE(Known(platform::kFolderIdProgramFilesX64, x64), platform::kSOk);
}

TEST_F(SystemFoldersContract, EveryFolderIsAFullPathToADirectory) {
  // The 64-bit Program Files is left out, because a 32-bit program gets no path for it.
  for (const platform::KnownFolderId& id :
       {platform::kFolderIdWindows, platform::kFolderIdSystem,
        platform::kFolderIdSystemX86, platform::kFolderIdProgramFiles,
        platform::kFolderIdProgramFilesX86, platform::kFolderIdProgramData,
        platform::kFolderIdUserProfiles, platform::kFolderIdPublic}) {
    std::u16string path;
    ASSERT_EQ(Known(id, path), platform::kSOk) << std::hex << id.data1;
    // More than a bare root such as "C:\\", which also keeps the substr below within the string.
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), u":\\") << narrow(path);
    // Without a trailing backslash, a name can be appended as "\\system32" is in the tests above.
    EXPECT_NE(path.back(), u'\\') << narrow(path);
    // Zero has no directory bit, so a failed query cannot pass the check on the attributes by
    // leftover bits.
    std::uint32_t attributes = 0;
    EXPECT_EQ(Files().getFileAttributes(path, attributes),
              platform::kErrorSuccess)
        << narrow(path);
    EXPECT_NE(attributes & platform::kFileAttributeDirectory, 0u)
        << narrow(path);
  }
}

TEST_F(SystemFoldersContract, VerifiedOrNotAFolderHasOnePath) {
  std::u16string verified;
  std::u16string unverified;
  // Flags of 0 replace the helper's default, kKfFlagDontVerify, so here the shell checks that the
  // folder exists.
  ASSERT_EQ(Known(platform::kFolderIdProgramData, verified, 0), platform::kSOk);
  ASSERT_EQ(Known(platform::kFolderIdProgramData, unverified), platform::kSOk);
  EXPECT_EQ(narrow(verified), narrow(unverified));
}

TEST_F(SystemFoldersContract, AFolderTheSystemDoesNotHaveHasNoPath) {
  // An identifier made up for the test, which is expected to belong to no known folder.
  const platform::KnownFolderId unknown{
      0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  std::u16string path;
  const platform::HResult result = Known(unknown, path);
  EXPECT_NE(result, platform::kSOk);
  // The top bit of an HRESULT marks failure. Being different from kSOk is not enough, since
  // success codes other than zero exist.
  EXPECT_NE(result & 0x80000000u, 0u) << std::hex << result;
}

TEST_F(SystemFoldersContract, VariablesThatAreSetAreExpanded) {
  const std::u16string windows = WindowsDirectory();
  std::u16string repeated;
  std::u16string repeatedExpanded;
  // With "C:\\Windows" each round adds 11 units, so the expanded text has 440, well over 260.
  for (int i = 0; i < 40; ++i) {  // longer than MAX_PATH when expanded
    repeated += u"%SystemRoot%;";
    repeatedExpanded += windows + u";";
  }
  // Variable names match in any case, and substr(0, 2) takes the drive, such as "C:". An unknown
  // variable stays as written with its percent signs, a lone percent sign is plain text, and an
  // empty source gives an empty result.
  const struct {
    std::u16string source;
    std::u16string expanded;
  } rows[] = {
      {u"%SystemRoot%\\system32", windows + u"\\system32"},
      {u"%systemroot%", windows},
      {u"%SYSTEMDRIVE%\\Users\\alice",
       windows.substr(0, 2) + u"\\Users\\alice"},
      {u"%NoSuchVariable-7f3a%\\x", u"%NoSuchVariable-7f3a%\\x"},
      {u"C:\\Users\\alice", u"C:\\Users\\alice"},
      {u"100%", u"100%"},
      {u"", u""},
      {repeated, repeatedExpanded},
  };
  for (const auto& row : rows) {
    // Matters most for the empty source, where the call has to clear the old text.
    std::u16string expanded = u"stale";
    ASSERT_EQ(System().expandEnvironmentStrings(row.source, expanded),
              platform::kErrorSuccess)
        << narrow(row.source);
    EXPECT_EQ(narrow(expanded), narrow(row.expanded)) << narrow(row.source);
  }
}

// The file system's comparison of names: simple upper-casing, one unit for
// one, beyond ASCII; ordinal order otherwise.
TEST_F(SystemFoldersContract, NamesCompareAsTheFileSystemComparesThem) {
  const struct {
    std::u16string a;
    std::u16string b;
    bool ignoreCase;
    int result;
  } rows[] = {
      {u"C:\\Windows", u"c:\\WINDOWS", true, platform::kCstrEqual},
      {u"C:\\Windows", u"c:\\WINDOWS", false, platform::kCstrLessThan},
      {u"C:\\Caf\u00E9", u"C:\\CAF\u00C9", true, platform::kCstrEqual},
      {u"\u00FF", u"\u0178", true, platform::kCstrEqual},
      {u"C:\\\u0430\u0433\u0435\u043D\u0442",
       u"C:\\\u0410\u0413\u0415\u041D\u0422", true, platform::kCstrEqual},
      {u"\u03C3\u03C6", u"\u03A3\u03A6", true, platform::kCstrEqual},
      {u"\uFF41", u"\uFF21", true, platform::kCstrEqual},
      {u"Stra\u00DFe", u"STRASSE", true, platform::kCstrGreaterThan},
      {u"C:\\Agent", u"C:\\Agent2", true, platform::kCstrLessThan},
      {u"C:\\Agent2", u"C:\\agent", true, platform::kCstrGreaterThan},
      {u"a", u"b", false, platform::kCstrLessThan},
      {u"", u"", true, platform::kCstrEqual},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(System().compareStringOrdinal(row.a, row.b, row.ignoreCase),
              row.result)
        << narrow(row.a) << " | " << narrow(row.b) << " " << row.ignoreCase;
  }
}

}  // namespace
}  // namespace contract
