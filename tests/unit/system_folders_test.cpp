// The system's own folders as the cleanup reads them, compares them and
// finds where they are, on the fake machine.
#include "cleanup/system_folders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cleanup/same_path.h"
#include "fake/machine.h"
#include "fake/wide_text.h"

namespace {

using fake::narrow;
using fake::widen;
using Folders = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kCurrentVersion =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kProfileList =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr const char* kAlice = "S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr const char* kBob = "S-1-5-21-1004336348-1177238915-682003330-1002";
// What RegOpenKeyExA is asked for: reading, in the 64-bit view.
constexpr const char* kNativeRead = "0x20119";
constexpr platform::HResult kEFail = 0x80004005;

// A string value's bytes as RegSetValueExW stores them, terminator
// included.
std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// A 32-bit program's view of 64-bit Windows 10: the fake's known folders,
// the 64-bit Program Files in the registry and a profile list with the
// local system account and two users, written as Windows writes them.
struct FolderMachine {
  FolderMachine() {
    registry().setWideValue(kCurrentVersion, "ProgramFilesDir",
                            Utf16(u"C:\\Program Files"), platform::kRegSz);
    expandable(kProfileList, "Default", u"%SystemDrive%\\Users\\Default");
    expandable(Account("S-1-5-18"), "ProfileImagePath",
               u"%systemroot%\\system32\\config\\systemprofile");
    expandable(Account(kAlice), "ProfileImagePath", u"C:\\Users\\alice");
    registry().setWideValue(Account(kBob), "ProfileImagePath",
                            Utf16(u"C:\\Users\\bob"), platform::kRegSz);
  }
  static std::string Account(const std::string& sid) {
    return std::string(kProfileList) + "\\" + sid;
  }
  void expandable(const std::string& key, const std::string& name,
                  std::u16string_view text) {
    registry().setWideValue(key, name, Utf16(text), platform::kRegExpandSz);
  }
  Folders read() {
    Folders folders;
    for (const cleanup::SystemFolder& folder : cleanup::SystemFolders(
             machine.files(), machine.registry(), machine.systemInfo())) {
      folders.emplace_back(folder.name, narrow(folder.path));
    }
    EXPECT_EQ(machine.openHandleCount(), 0u);
    EXPECT_EQ(machine.badCloses(), 0u);
    return folders;
  }
  fake::FakeRegistry& registry() { return machine.registry(); }

  fake::Machine machine;
};

struct SystemFolders : ::testing::Test, FolderMachine {};

const Folders kAll64 = {
    {"the Windows directory", "C:\\windows"},
    {"the system directory", "C:\\windows\\system32"},
    {"the 32-bit system directory", "C:\\windows\\SysWOW64"},
    {"Program Files", "C:\\Program Files"},
    {"Program Files (x86)", "C:\\Program Files (x86)"},
    {"the program-data folder", "C:\\ProgramData"},
    {"the profiles folder", "C:\\Users"},
    {"the public profile folder", "C:\\Users\\Public"},
    {"the default profile folder", "C:\\Users\\Default"},
    {"the profile folder of S-1-5-18",
     "C:\\windows\\system32\\config\\systemprofile"},
    {std::string("the profile folder of ") + kAlice, "C:\\Users\\alice"},
    {std::string("the profile folder of ") + kBob, "C:\\Users\\bob"},
};

// kAll64 without the folders named.
Folders Without(std::vector<std::string> names) {
  Folders folders;
  for (const auto& folder : kAll64) {
    if (std::find(names.begin(), names.end(), folder.first) == names.end()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

TEST_F(SystemFolders, EveryFolderOf64BitWindowsIsReadFromTheSystem) {
  EXPECT_EQ(read(), kAll64);
  // Both registry keys in the 64-bit view, where Windows keeps them.
  for (const fake::Call& call : machine.log().calls("RegOpenKeyExA")) {
    EXPECT_EQ(call.args.at(1), kNativeRead) << fake::render(call);
  }
  EXPECT_EQ(machine.log().count("RegOpenKeyExA"), 5u);
}

TEST_F(SystemFolders, AFolderThatCannotBeReadIsLeftOutAndTheRestAreRead) {
  const struct {
    const char* what;
    std::function<void(fake::Machine&)> change;
    Folders expected;
  } rows[] = {
      {"no program-data folder",
       [](fake::Machine& m) {
         m.files().setKnownFolder(platform::kFolderIdProgramData, std::nullopt);
       },
       Without({"the program-data folder"})},
      {"the profiles folder refused",
       [](fake::Machine& m) {
         m.faults().fail("SHGetKnownFolderPath", kEFail, "UserProfiles");
       },
       Without({"the profiles folder"})},
      {"no 64-bit Program Files in the registry",
       [](fake::Machine& m) {
         m.registry().setWideValue(kCurrentVersion, "ProgramFilesDir", {},
                                   platform::kRegSz);
       },
       Without({"Program Files"})},
      {"no profile list",
       [](fake::Machine& m) { m.faults().fail("RegOpenKeyExA", 5, "List"); },
       Without({"the default profile folder", "the profile folder of S-1-5-18",
                std::string("the profile folder of ") + kAlice,
                std::string("the profile folder of ") + kBob})},
      {"an account without a path, one of another type, one empty",
       [](fake::Machine& m) {
         m.registry().createKey(Account("S-1-5-19"));
         m.registry().setWideValue(Account("S-1-5-20"), "ProfileImagePath",
                                   {1, 0, 0, 0}, 4);
         m.registry().setWideValue(Account(kAlice), "ProfileImagePath",
                                   Utf16(u""), platform::kRegExpandSz);
       },
       Without({std::string("the profile folder of ") + kAlice})},
      {"expansion refused: only the paths that need none",
       [](fake::Machine& m) {
         m.faults().fail("ExpandEnvironmentStringsW", 8);
       },
       Without({"the default profile folder", "the profile folder of S-1-5-18",
                std::string("the profile folder of ") + kAlice})},
      {"a profile that is another folder, spelled otherwise",
       [](fake::Machine& m) {
         m.registry().setWideValue(Account(kBob), "ProfileImagePath",
                                   Utf16(u"c:\\users\\PUBLIC\\"),
                                   platform::kRegSz);
       },
       Without({std::string("the profile folder of ") + kBob})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FolderMachine machineOfRow;
    row.change(machineOfRow.machine);
    EXPECT_EQ(machineOfRow.read(), row.expected);
  }
}

// On 32-bit Windows the 32-bit system directory is the system directory and
// the one Program Files is both; the registry's view is the only one.
TEST_F(SystemFolders, On32BitWindowsEachFolderIsGivenOnceUnderItsFirstName) {
  fake::FakeFiles& files = machine.files();
  files.setKnownFolder(platform::kFolderIdSystemX86, "C:\\windows\\system32");
  files.setKnownFolder(platform::kFolderIdProgramFiles, "C:\\Program Files");
  files.setKnownFolder(platform::kFolderIdProgramFilesX86, "C:\\Program Files");
  EXPECT_EQ(read(),
            Without({"the 32-bit system directory", "Program Files (x86)"}));
}

TEST_F(SystemFolders, A32BitWindowsThatGivesNo32BitSystemDirectory) {
  machine.files().setKnownFolder(platform::kFolderIdSystemX86, std::nullopt);
  EXPECT_EQ(read(), Without({"the 32-bit system directory"}));
}

// A long profile path comes whole, expanded, however long.
TEST_F(SystemFolders, AProfilePathLongerThanAnyBufferIsReadWhole) {
  const std::u16string deep = u"\\" + std::u16string(600, u'd');
  expandable(Account(kAlice), "ProfileImagePath",
             u"%SystemDrive%\\Users" + deep);
  Folders expected = kAll64;
  expected[10].second = "C:\\Users" + narrow(deep);
  EXPECT_EQ(read(), expected);
}

// A list that cannot be walked ends the walk: the reading never loops.
TEST_F(SystemFolders, AListThatCannotBeEnumeratedEndsTheReading) {
  machine.faults().fail("RegEnumKeyExA", 5);
  EXPECT_EQ(read(), Without({"the profile folder of S-1-5-18",
                             std::string("the profile folder of ") + kAlice,
                             std::string("the profile folder of ") + kBob}));
  EXPECT_EQ(machine.log().count("RegEnumKeyExA"), 1u);
}

TEST(SamePath, ComparesAsTheFileSystemDoes) {
  fake::Machine machine;
  const struct {
    const char* a;
    const char* b;
    bool same;
  } rows[] = {
      {"C:\\Windows", "c:\\WINDOWS", true},
      {"C:\\Windows\\", "C:\\Windows", true},
      {"C:\\Windows\\\\", "c:\\windows", true},
      {"\\\\?\\C:\\Windows", "C:\\Windows", true},
      {"\\\\?\\C:\\", "C:\\", true},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x", true},
      {"C:\\Агент", "c:\\агент", true},
      {"C:\\Café", "C:\\CAFÉ", true},
      {"C:\\Windows", "C:\\Windows2", false},
      {"C:\\Windows", "C:\\Windows\\System32", false},
      {"C:\\Straße", "C:\\STRASSE", false},
      {"\\\\?\\C:\\Windows", "\\\\?\\UNC\\C:\\Windows", false},
      {"", "", false},
      {"\\", "", false},
      {"C:\\Users", "", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(
        cleanup::SamePath(machine.systemInfo(), widen(row.a), widen(row.b)),
        row.same)
        << row.a << " | " << row.b;
    EXPECT_EQ(
        cleanup::SamePath(machine.systemInfo(), widen(row.b), widen(row.a)),
        row.same)
        << row.b << " | " << row.a;
  }
}

struct FinalPath : ::testing::Test {
  FinalPath() {
    machine.files().addDirectory("C:\\Users\\alice");
    machine.files().addDirectoryLink("C:\\Profiles", "C:\\Users");
    machine.files().addFile("C:\\Users\\notes.txt");
  }
  std::pair<platform::Error, std::string> of(const char* path) {
    std::u16string final = u"stale";
    const platform::Error error =
        cleanup::FinalPathOf(machine.files(), widen(path), final);
    EXPECT_EQ(machine.openHandleCount(), 0u) << path;
    return {error, narrow(final)};
  }
  fake::Machine machine;
};

TEST_F(FinalPath, IsWhereTheFolderReallyIsInTheLongPathForm) {
  using Result = std::pair<platform::Error, std::string>;
  const struct {
    const char* path;
    Result result;
  } rows[] = {
      {"C:\\Users", {0, "\\\\?\\C:\\Users"}},
      {"C:\\Users\\\\", {0, "\\\\?\\C:\\Users"}},
      {"\\\\?\\C:\\Users\\alice", {0, "\\\\?\\C:\\Users\\alice"}},
      {"C:\\Profiles\\alice", {0, "\\\\?\\C:\\Users\\alice"}},
      {"C:\\Profiles", {0, "\\\\?\\C:\\Users"}},
      {"C:\\", {0, "\\\\?\\C:\\"}},
      {"C:\\Users\\carol", {platform::kErrorFileNotFound, ""}},
      {"C:\\Users\\notes.txt", {platform::kErrorDirectory, ""}},
      {"", {platform::kErrorPathNotFound, ""}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(of(row.path), row.result) << row.path;
  }
}

// Through its links, with no right but reading its attributes, sharing
// everything: the folder is not held from anyone.
TEST_F(FinalPath, OpensTheFolderWithTheLeastAccess) {
  of("C:\\Profiles");
  const std::vector<fake::Call> opens = machine.log().calls("NtCreateFile");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].args,
            (std::vector<std::string>{"(no root)", "\\??\\C:\\Profiles",
                                      "0x100080", "0x7", "1", "0x4021"}));
}

}  // namespace
