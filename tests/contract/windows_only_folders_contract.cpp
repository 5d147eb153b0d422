// What the reading of the system's own folders relies on that only the real
// machine can show: the folders' identifiers are Windows' own, the 64-bit
// Program Files is kept in the 64-bit registry view only, a 32-bit program
// opening the system directory opens the 32-bit one, and the whole reading
// on this machine.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cleanup/same_path.h"
#include "cleanup/system_folders.h"
#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"

namespace contract {
namespace {

using fake::narrow;
using fake::upper;

class WindowsOnlyFoldersContract : public ContractTest {
 protected:
  platform::Files& files() { return world->files(); }
  platform::Registry& registry() { return world->registry(); }
  platform::SystemInfo& system() { return world->systemInfo(); }
  std::u16string known(const platform::KnownFolderId& id) {
    std::u16string path;
    EXPECT_EQ(
        files().shGetKnownFolderPath(id, platform::kKfFlagDontVerify, path),
        platform::kSOk);
    return path;
  }
  bool wow64() {
    bool wow64 = false;
    EXPECT_EQ(system().isWow64Process(wow64), platform::kErrorSuccess);
    return wow64;
  }
  // ProgramFilesDir of the Windows key, in the view the access asks for.
  std::u16string programFilesDir(std::uint32_t access) {
    platform::KeyOwner key(registry());
    EXPECT_EQ(
        registry().regOpenKeyEx(platform::kHkeyLocalMachine,
                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                access, key.receive()),
        platform::kErrorSuccess);
    char16_t data[platform::kMaxPath] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof data - sizeof(char16_t);
    EXPECT_EQ(registry().regQueryValueExW(key.get(), u"ProgramFilesDir", &type,
                                          reinterpret_cast<std::uint8_t*>(data),
                                          &size),
              platform::kErrorSuccess);
    return data;
  }
  std::u16string environment(const wchar_t* name) {
    wchar_t value[32768] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    EXPECT_GT(length, 0u) << narrow(reinterpret_cast<const char16_t*>(name));
    return reinterpret_cast<const char16_t*>(value);
  }
};

TEST_F(WindowsOnlyFoldersContract, FolderIdentifiersAreWindowsOwn) {
  const struct {
    platform::KnownFolderId port;
    const GUID& windows;
  } rows[] = {
      {platform::kFolderIdWindows, FOLDERID_Windows},
      {platform::kFolderIdSystem, FOLDERID_System},
      {platform::kFolderIdSystemX86, FOLDERID_SystemX86},
      {platform::kFolderIdProgramFiles, FOLDERID_ProgramFiles},
      {platform::kFolderIdProgramFilesX86, FOLDERID_ProgramFilesX86},
      {platform::kFolderIdProgramFilesX64, FOLDERID_ProgramFilesX64},
      {platform::kFolderIdProgramData, FOLDERID_ProgramData},
      {platform::kFolderIdUserProfiles, FOLDERID_UserProfiles},
      {platform::kFolderIdPublic, FOLDERID_Public},
  };
  for (const auto& row : rows) {
    static_assert(sizeof row.port == sizeof(GUID));
    EXPECT_EQ(std::memcmp(&row.port, &row.windows, sizeof(GUID)), 0)
        << std::hex << row.port.data1;
  }
}

// Where the 64-bit Program Files is kept: the 32-bit view gives the x86
// one under the same name (and the known folder a 32-bit program is given).
TEST_F(WindowsOnlyFoldersContract, The64BitProgramFilesIsInThe64BitView) {
  if (!wow64()) {
    GTEST_SKIP() << "32-bit Windows has one view";
  }
  const std::u16string native =
      programFilesDir(platform::kKeyRead | platform::kKeyWow6464Key);
  ASSERT_GT(native.size(), 2u);
  EXPECT_EQ(narrow(upper(native.substr(1))), ":\\PROGRAM FILES");
  EXPECT_EQ(narrow(programFilesDir(platform::kKeyRead)),
            narrow(known(platform::kFolderIdProgramFilesX86)));
  EXPECT_EQ(narrow(environment(L"ProgramW6432")), narrow(native));
}

// The file system's redirection of a 32-bit program: its system directory
// is the 32-bit one wherever it is opened from.
TEST_F(WindowsOnlyFoldersContract, TheSystemDirectoryOpensAsThe32BitOne) {
  if (!wow64()) {
    GTEST_SKIP() << "no 32-bit system directory on 32-bit Windows";
  }
  std::u16string system32;
  std::u16string sysWow64;
  ASSERT_EQ(
      cleanup::FinalPathOf(files(), known(platform::kFolderIdSystem), system32),
      platform::kErrorSuccess);
  ASSERT_EQ(cleanup::FinalPathOf(files(), known(platform::kFolderIdSystemX86),
                                 sysWow64),
            platform::kErrorSuccess);
  EXPECT_EQ(narrow(system32), narrow(sysWow64));
  EXPECT_TRUE(cleanup::SamePath(system(), system32,
                                known(platform::kFolderIdSystemX86)))
      << narrow(system32);
}

// This machine's folders, read as the cleanup reads them: the fixed ones
// in their order, and among the profiles that of the account running.
TEST_F(WindowsOnlyFoldersContract, TheFoldersOfThisMachine) {
  const std::vector<cleanup::SystemFolder> folders =
      cleanup::SystemFolders(files(), registry(), system());
  std::vector<std::string> names;
  for (const cleanup::SystemFolder& folder : folders) {
    names.push_back(folder.name);
  }
  const std::vector<std::string> fixed =
      wow64() ? std::vector<std::string>{"the Windows directory",
                                         "the system directory",
                                         "the 32-bit system directory",
                                         "Program Files",
                                         "Program Files (x86)",
                                         "the program-data folder",
                                         "the profiles folder",
                                         "the public profile folder"}
              : std::vector<std::string>{
                    "the Windows directory", "the system directory",
                    "Program Files",         "the program-data folder",
                    "the profiles folder",   "the public profile folder"};
  ASSERT_GE(names.size(), fixed.size());
  EXPECT_EQ(
      std::vector<std::string>(names.begin(), names.begin() + fixed.size()),
      fixed);
  EXPECT_EQ(narrow(folders[0].path), narrow(environment(L"SystemRoot")));
  EXPECT_EQ(narrow(folders[wow64() ? 3 : 2].path),
            narrow(environment(wow64() ? L"ProgramW6432" : L"ProgramFiles")));
  const std::u16string profile = environment(L"USERPROFILE");
  bool ownProfile = false;
  for (const cleanup::SystemFolder& folder : folders) {
    EXPECT_EQ(folder.path.find(u'%'), std::u16string::npos)
        << narrow(folder.path);
    std::uint32_t attributes = 0;
    if (folder.name.rfind("the profile folder of S-1-", 0) == 0 &&
        cleanup::SamePath(system(), folder.path, profile)) {
      ownProfile = true;
      EXPECT_EQ(files().getFileAttributes(folder.path, attributes),
                platform::kErrorSuccess);
    }
  }
  EXPECT_TRUE(ownProfile) << narrow(profile);
}

// A path spelled with a short (8.3) name resolves to itself as text
// (GetFullPathNameW keeps it): the folder is found by where it leads.
TEST_F(WindowsOnlyFoldersContract, AShortNameIsTheFolderByWhereItLeads) {
  const std::vector<cleanup::SystemFolder> folders =
      cleanup::SystemFolders(files(), registry(), system());
  ASSERT_FALSE(folders.empty());
  const std::u16string& windows = folders[0].path;
  const auto programFiles = std::find_if(
      folders.begin(), folders.end(),
      [](const auto& folder) { return folder.name == "Program Files"; });
  ASSERT_NE(programFiles, folders.end());
  wchar_t shortName[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(
      reinterpret_cast<const wchar_t*>(programFiles->path.c_str()), shortName,
      MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
  const std::u16string spelled = reinterpret_cast<const char16_t*>(shortName);
  ASSERT_NE(narrow(upper(spelled)), narrow(upper(programFiles->path)))
      << "no short name to try";
  std::u16string final;
  ASSERT_EQ(cleanup::FinalPathOf(files(), spelled, final),
            platform::kErrorSuccess);
  const cleanup::SystemFolder* found =
      cleanup::SystemFolderAt(files(), system(), folders, spelled, final);
  ASSERT_NE(found, nullptr) << narrow(spelled);
  EXPECT_EQ(found->name.rfind("Program Files", 0), 0u) << found->name;
  EXPECT_EQ(cleanup::SystemFolderAt(files(), system(), folders, windows + u"x",
                                    u"\\\\?\\" + windows + u"x"),
            nullptr);
}

}  // namespace
}  // namespace contract
