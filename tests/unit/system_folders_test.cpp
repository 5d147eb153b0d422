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
#include "fake/windows_folder_records.h"

namespace {

using fake::narrow;
using fake::widen;
using Folders = std::vector<std::pair<std::string, std::string>>;

using fake::kAliceSid;
using fake::kBobSid;
using fake::ProfileKey;
using fake::Utf16;

// What RegOpenKeyExA is asked for: reading, in the 64-bit view.
constexpr const char* kNativeRead = "0x20119";
constexpr platform::HResult kEFail = 0x80004005;

// A 32-bit program's view of 64-bit Windows 10: the fake's known folders
// and the records of the others in the registry.
struct FolderMachine {
  // The machine member is declared last but is built before this body runs, so Registry() can be
  // used here.
  FolderMachine() { fake::AddWindowsFolderRecords(Registry()); }
  // Stores the text as a REG_EXPAND_SZ value, so variables such as %SystemDrive% are left for the
  // reader to expand. It goes into the 64-bit view, the one the reading asks for.
  void Expandable(const std::string& key, const std::string& name,
                  std::u16string_view text) {
    Registry().setWideValue(key, name, Utf16(text), platform::kRegExpandSz,
                            fake::FakeRegistry::View::k64);
  }
  // Reads the folders as pairs of name and narrow path, in the order SystemFolders gives them.
  // Each use also checks that the reading closed what it opened and closed nothing wrongly; the
  // counts are the whole machine's, so a test must not hold a handle of its own across this call.
  Folders Read() {
    Folders folders;
    for (const cleanup::SystemFolder& folder : cleanup::SystemFolders(
             machine.files(), machine.registry(), machine.systemInfo())) {
      folders.emplace_back(folder.name, narrow(folder.path));
    }
    EXPECT_EQ(machine.openHandleCount(), 0u);
    EXPECT_EQ(machine.badCloses(), 0u);
    return folders;
  }
  fake::FakeRegistry& Registry() { return machine.registry(); }

  fake::Machine machine;
};

// FolderMachine stands apart from the test fixture so that a table test can make a new one for
// each row, while a TEST_F gets one of its own.
struct SystemFolders : ::testing::Test, FolderMachine {};

// Lists are compared as vectors, so the order here is part of what is tested. It also decides
// which name survives when two entries are the same folder: the earlier one. The long-path test
// relies on alice's entry being at index 10.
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
    {std::string("the profile folder of ") + kAliceSid, "C:\\Users\\alice"},
    {std::string("the profile folder of ") + kBobSid, "C:\\Users\\bob"},
};

// kAll64 without the folders named.
Folders Without(std::vector<std::string> names) {
  // Names must match to the letter. One that is not in kAll64 removes nothing and raises no error,
  // so a misspelt name shows up as a failed comparison in the test that used it.
  Folders folders;
  for (const auto& folder : kAll64) {
    if (std::find(names.begin(), names.end(), folder.first) == names.end()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

TEST_F(SystemFolders, EveryFolderOf64BitWindowsIsReadFromTheSystem) {
  EXPECT_EQ(Read(), kAll64);
  // Both registry keys in the 64-bit view, where Windows keeps them (the
  // profile list opened once for its folder, once for its accounts).
  for (const fake::Call& call : machine.log().calls("RegOpenKeyExA")) {
    EXPECT_EQ(call.args.at(1), kNativeRead) << fake::render(call);
  }
  // One open of the current-version key, two of the profile list and one for each of the three
  // accounts: 1 + 2 + 3 = 6. Another account in the records would raise the count.
  EXPECT_EQ(machine.log().count("RegOpenKeyExA"), 6u);
}

// Each row spoils one source and expects the other folders to come through unchanged and in order.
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
      {"no profiles folder in the profile list",
       [](fake::Machine& m) {
         // The value stays but holds no data. The default profile folder is still expected, as it
         // has a value of its own in the same key.
         m.registry().setWideValue(fake::kProfileListKey, "ProfilesDirectory",
                                   {}, platform::kRegExpandSz,
                                   fake::FakeRegistry::View::k64);
       },
       Without({"the profiles folder"})},
      {"no 64-bit Program Files in the registry",
       [](fake::Machine& m) {
         // Program Files (x86) stays in the expected list because it does not depend on this
         // value.
         m.registry().setWideValue(fake::kWindowsCurrentVersionKey,
                                   "ProgramFilesDir", {}, platform::kRegSz,
                                   fake::FakeRegistry::View::k64);
       },
       Without({"Program Files"})},
      {"no profile list",
       [](fake::Machine& m) {
         // The fault is limited to opens that name the profile list. The accounts' keys lie below
         // it, so they are lost as well, while the public profile folder, which does not come from
         // this key, remains.
         m.faults().fail("RegOpenKeyExA", 5, "ProfileList");
       },
       Without({"the profiles folder", "the default profile folder",
                "the profile folder of S-1-5-18",
                std::string("the profile folder of ") + kAliceSid,
                std::string("the profile folder of ") + kBobSid})},
      {"an account whose key is named beyond ASCII",
       [](fake::Machine& m) {
         // The key's name holds one byte beyond ASCII. The folder must still be protected by its
         // path, so it is expected with "?" in its name instead of being dropped.
         m.registry().setWideValue(ProfileKey("S-1-5-21-\xC4"),
                                   "ProfileImagePath", Utf16(u"C:\\Users\\x"),
                                   platform::kRegSz,
                                   fake::FakeRegistry::View::k64);
       },
       [] {
         // Built by a lambda called on the spot, as this row expects one folder more than kAll64
         // and Without can only take away. The new account comes after bob, at the end.
         Folders folders = kAll64;
         folders.push_back(
             {"the profile folder of S-1-5-21-?", "C:\\Users\\x"});
         return folders;
       }()},
      {"an account without a path, one of another type, one empty",
       [](fake::Machine& m) {
         // Three unusable accounts in one row: a key without the value, a value of a type that is
         // not text, and an empty text. The first two were never in kAll64, so alice is the one
         // name to take out; the row also shows that bob, who is still listed, is reached in spite
         // of them.
         m.registry().createKey(ProfileKey("S-1-5-19"),
                                fake::FakeRegistry::View::k64);
         m.registry().setWideValue(ProfileKey("S-1-5-20"), "ProfileImagePath",
                                   {1, 0, 0, 0}, 4,
                                   fake::FakeRegistry::View::k64);
         m.registry().setWideValue(ProfileKey(kAliceSid), "ProfileImagePath",
                                   Utf16(u""), platform::kRegExpandSz,
                                   fake::FakeRegistry::View::k64);
       },
       Without({std::string("the profile folder of ") + kAliceSid})},
      {"expansion refused: only the paths that need none",
       [](fake::Machine& m) {
         // The four folders missing from the result are those stored with a variable in their
         // path. Bob's path is stored in full and needs no expansion, so he stays.
         m.faults().fail("ExpandEnvironmentStringsW", 8);
       },
       Without({"the profiles folder", "the default profile folder",
                "the profile folder of S-1-5-18",
                std::string("the profile folder of ") + kAliceSid})},
      {"a profile that is another folder, spelled otherwise",
       [](fake::Machine& m) {
         // Differs from the public folder's path in case and by a trailing backslash, so a plain
         // text comparison would list the folder twice. The public folder comes first in the list
         // and keeps its name; bob's entry is the one left out.
         m.registry().setWideValue(ProfileKey(kBobSid), "ProfileImagePath",
                                   Utf16(u"c:\\users\\PUBLIC\\"),
                                   platform::kRegSz,
                                   fake::FakeRegistry::View::k64);
       },
       Without({std::string("the profile folder of ") + kBobSid})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new machine for each row keeps one row's faults and registry changes from reaching the
    // next.
    FolderMachine machineOfRow;
    row.change(machineOfRow.machine);
    EXPECT_EQ(machineOfRow.Read(), row.expected);
  }
}

// On 32-bit Windows the 32-bit system directory is the system directory and
// the one Program Files is both; the registry's view is the only one.
TEST_F(SystemFolders, On32BitWindowsEachFolderIsGivenOnceUnderItsFirstName) {
  // The 32-bit system directory now repeats entry 1 of kAll64 and Program Files (x86) repeats
  // entry 3. In both cases the later entry is dropped, so the plain names remain.
  fake::FakeFiles& files = machine.files();
  files.setKnownFolder(platform::kFolderIdSystemX86, "C:\\windows\\system32");
  files.setKnownFolder(platform::kFolderIdProgramFiles, "C:\\Program Files");
  files.setKnownFolder(platform::kFolderIdProgramFilesX86, "C:\\Program Files");
  EXPECT_EQ(Read(),
            Without({"the 32-bit system directory", "Program Files (x86)"}));
}

TEST_F(SystemFolders, A32BitWindowsThatGivesNo32BitSystemDirectory) {
  // Here the lookup gives nothing at all, where the test before has it repeat a folder; the
  // resulting list lacks the same entry either way.
  machine.files().setKnownFolder(platform::kFolderIdSystemX86, std::nullopt);
  EXPECT_EQ(Read(), Without({"the 32-bit system directory"}));
}

// A long profile path comes whole, expanded, however long.
TEST_F(SystemFolders, AProfilePathLongerThanAnyBufferIsReadWhole) {
  // The expanded path is 8 characters for "C:\\Users" plus 601 for the backslash and the 600
  // letters, 609 in all, well past the 260 of MAX_PATH. A reader with one fixed buffer would cut
  // it or fail.
  const std::u16string deep = u"\\" + std::u16string(600, u'd');
  Expandable(ProfileKey(kAliceSid), "ProfileImagePath",
             u"%SystemDrive%\\Users" + deep);
  Folders expected = kAll64;
  // Index 10 is alice in kAll64; inserting a folder before her there means changing this number.
  expected[10].second = "C:\\Users" + narrow(deep);
  EXPECT_EQ(Read(), expected);
}

// A list that cannot be walked ends the walk: the reading never loops.
TEST_F(SystemFolders, AListThatCannotBeEnumeratedEndsTheReading) {
  // The profiles folder and the default one are values of the list's own key, so they are read
  // without enumerating. What is lost are the accounts, which are its subkeys.
  machine.faults().fail("RegEnumKeyExA", 5);
  EXPECT_EQ(Read(), Without({"the profile folder of S-1-5-18",
                             std::string("the profile folder of ") + kAliceSid,
                             std::string("the profile folder of ") + kBobSid}));
  // One call shows that the failure was taken as the end: a loop that waited for the no-more-items
  // result would ask again and again.
  EXPECT_EQ(machine.log().count("RegEnumKeyExA"), 1u);
}

// The folder a directory is, by its resolved path and its final path, as
// the cleanup has them for the install directory.
TEST_F(SystemFolders, TheFolderADirectoryIsByTextThenByWhereItLeads) {
  // The links are made before the folders are read, and they work in opposite directions:
  // C:\\ProgramData is a system folder that leads elsewhere, while C:\\Trap is an ordinary name
  // that leads to a system folder.
  fake::FakeFiles& files = machine.files();
  files.addDirectory("C:\\windows\\SysWOW64");
  files.addDirectory("C:\\Users\\alice\\Agent");
  files.addDirectory("C:\\Data\\Shared");
  files.addDirectoryLink("C:\\ProgramData", "C:\\Data\\Shared");
  files.addDirectoryLink("C:\\Trap", "C:\\Users\\alice");
  const std::vector<cleanup::SystemFolder> folders = cleanup::SystemFolders(
      machine.files(), machine.registry(), machine.systemInfo());
  // The first two rows match by the resolved path, despite case and a trailing backslash. C:\\Trap
  // matches no folder by its text and is found by its final path. The last two rows set the
  // limits: a directory inside a profile is not the profile, and the parent of a system folder's
  // target is not that folder.
  const struct {
    const char* resolved;
    const char* final;
    const char* folder;  // none when nullptr
  } rows[] = {
      {"C:\\WINDOWS\\", "\\\\?\\C:\\windows", "the Windows directory"},
      {"C:\\windows\\syswow64", "\\\\?\\C:\\windows\\SysWOW64",
       "the 32-bit system directory"},
      {"C:\\Trap", "\\\\?\\C:\\Users\\alice",
       "the profile folder of S-1-5-21-1004336348-1177238915-682003330-1001"},
      // The program-data folder is a link: found where it leads.
      {"C:\\Data\\Shared", "\\\\?\\C:\\Data\\Shared",
       "the program-data folder"},
      {"C:\\Users\\alice\\Agent", "\\\\?\\C:\\Users\\alice\\Agent", nullptr},
      {"C:\\Data", "\\\\?\\C:\\Data", nullptr},
  };
  for (const auto& row : rows) {
    const cleanup::SystemFolder* found =
        cleanup::SystemFolderAt(machine.files(), machine.systemInfo(), folders,
                                widen(row.resolved), widen(row.final));
    // Using "none" on both sides lets a missing folder be compared and printed like a name, and
    // keeps a null pointer from being read as text.
    EXPECT_EQ(found == nullptr ? "none" : found->name,
              row.folder == nullptr ? "none" : row.folder)
        << row.resolved;
  }
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

TEST(SamePath, ComparesAsTheFileSystemDoes) {
  fake::Machine machine;
  // Case is ignored letter by letter, so é equals É but ß does not equal SS. Trailing backslashes
  // are dropped, however many, and the long-path prefix is taken off: "\\\\?\\UNC\\server" reads
  // as "\\\\server". That is why "\\\\?\\UNC\\C:\\Windows" is no match for the drive path: it
  // names a server. An empty path is the same as nothing, not even another empty one, so two
  // failed lookups do not pass for one folder.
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
    // The pair is also compared the other way round, so that a prefix or backslash handled on one
    // side only would show.
    EXPECT_EQ(
        cleanup::SamePath(machine.systemInfo(), widen(row.b), widen(row.a)),
        row.same)
        << row.b << " | " << row.a;
  }
}

// A directory, a link to that directory's parent, and a file. A path can thus pass through the
// link midway, as C:\\Profiles\\alice does, or end at it.
struct FinalPath : ::testing::Test {
  FinalPath() {
    machine.files().addDirectory("C:\\Users\\alice");
    machine.files().addDirectoryLink("C:\\Profiles", "C:\\Users");
    machine.files().addFile("C:\\Users\\notes.txt");
  }
  std::pair<platform::Error, std::string> Of(const char* path) {
    // Starts with text that is no path, so the rows expecting "" after an error prove that
    // FinalPathOf clears its output on failure.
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
  // Extra trailing backslashes vanish, but a drive's root keeps the one it needs, and a path
  // already in the long form does not get a second prefix. The last three rows tell the failures
  // apart: a missing name, a file where a folder is needed, and an empty path, each with its own
  // error.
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
    EXPECT_EQ(Of(row.path), row.result) << row.path;
  }
}

// Through its links, with no right but reading its attributes, sharing
// everything: the folder is not held from anyone.
TEST_F(FinalPath, OpensTheFolderWithTheLeastAccess) {
  // The result is not needed here; the call is made for what it leaves in the log.
  Of("C:\\Profiles");
  const std::vector<fake::Call> opens = machine.log().calls("NtCreateFile");
  // An ASSERT, because opens[0] is read next and must exist. Exactly one open also means that the
  // link is followed by that open itself, not by a second one.
  ASSERT_EQ(opens.size(), 1u);
  // The whole argument list is compared, so one more access right or a narrower sharing mode fails
  // the test. Sharing 0x7 is read, write and delete together, 1 + 2 + 4, which lets others rename
  // or remove the folder while it is open here.
  EXPECT_EQ(opens[0].args,
            (std::vector<std::string>{"(no root)", "\\??\\C:\\Profiles",
                                      "0x100080", "0x7", "1", "0x4021"}));
}

}  // namespace
