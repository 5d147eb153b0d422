// The file-system operations the program relies on: the Windows directory
// and the system's other known folders, full paths and a path's own
// attributes, and, through handles, a file or directory opened by its full
// name or relative to an open directory, its attributes, reparse tag and
// final path, a directory's entries and deletion through the entry's own
// handle. Paths and names are UTF-16 (the
// wide-character functions), so every stored name and the long-path form
// ("\\?\") work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

// A file or directory opened for the removal of a tree: opened once, then
// checked, listed and deleted through.
struct EntryTag {};
using EntryHandle = Handle<EntryTag>;
inline constexpr EntryHandle kInvalidEntryHandle{~std::uintptr_t{0}};
inline constexpr EntryHandle kNoRootDirectory{0};

// FILE_INFO_BY_HANDLE_CLASS values the program passes.
inline constexpr std::uint32_t kFileDispositionInfo = 4;
inline constexpr std::uint32_t kFileAttributeTagInfo = 9;
inline constexpr std::uint32_t kFileFullDirectoryInfo = 14;
inline constexpr std::uint32_t kFileFullDirectoryRestartInfo = 15;

// FILE_ATTRIBUTE_TAG_INFO: the attributes of the object a handle holds and,
// for a reparse point, its tag (0 otherwise).
struct FileAttributeTagInfo {
  std::uint32_t fileAttributes = 0;
  std::uint32_t reparseTag = 0;
};

// The two fields of FILE_FULL_DIR_INFO the program reads.
struct DirectoryInfo {
  std::uint32_t fileAttributes = 0;
  std::u16string fileName;
};

// FILE_DISPOSITION_INFO: whether the object goes when its last handle
// closes.
struct FileDispositionInfo {
  bool deleteFile = false;
};

// GetSecurityInfo's SECURITY_INFORMATION bits the program asks for.
inline constexpr std::uint32_t kOwnerSecurityInformation = 0x1;
inline constexpr std::uint32_t kDaclSecurityInformation = 0x4;

// ACE types (ACE_HEADER.AceType) that deny: every other type in a
// discretionary list allows.
inline constexpr std::uint8_t kAccessDeniedAceType = 1;
inline constexpr std::uint8_t kAccessDeniedObjectAceType = 6;
inline constexpr std::uint8_t kAccessDeniedCallbackAceType = 10;
inline constexpr std::uint8_t kAccessDeniedCallbackObjectAceType = 12;
// ACE_HEADER.AceFlags: the entry is only inherited, it does not apply to
// the object that holds it.
inline constexpr std::uint8_t kInheritOnlyAce = 0x08;

// One entry of a discretionary access list: its header's type and flags,
// its access mask and its account as ConvertSidToStringSidW writes it
// ("S-1-5-32-545"); empty for a type whose entry holds no plain SID.
struct AccessAce {
  std::uint8_t type = 0;
  std::uint8_t flags = 0;
  std::uint32_t mask = 0;
  std::u16string sid;
  friend bool operator==(const AccessAce&, const AccessAce&) = default;
};

// What GetSecurityInfo read: the owner's SID as text and the discretionary
// list, none for a NULL list (which grants everyone everything).
struct SecurityInfo {
  std::u16string owner;
  std::optional<std::vector<AccessAce>> dacl;
};

// KNOWNFOLDERID: the GUID that names one of the system's own folders.
struct KnownFolderId {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};
  friend bool operator==(const KnownFolderId&, const KnownFolderId&) = default;
};

// The known folders the program asks for.
// clang-format off
inline constexpr KnownFolderId kFolderIdWindows{0xF38BF404, 0x1D43, 0x42F2, {0x93, 0x05, 0x67, 0xDE, 0x0B, 0x28, 0xFC, 0x23}};
inline constexpr KnownFolderId kFolderIdSystem{0x1AC14E77, 0x02E7, 0x4E5D, {0xB7, 0x44, 0x2E, 0xB1, 0xAE, 0x51, 0x98, 0xB7}};
inline constexpr KnownFolderId kFolderIdSystemX86{0xD65231B0, 0xB2F1, 0x4857, {0xA4, 0xCE, 0xA8, 0xE7, 0xC6, 0xEA, 0x7D, 0x27}};
inline constexpr KnownFolderId kFolderIdProgramFiles{0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};
inline constexpr KnownFolderId kFolderIdProgramFilesX86{0x7C5A40EF, 0xA0FB, 0x4BFC, {0x87, 0x4A, 0xC0, 0xF2, 0xE0, 0xB9, 0xFA, 0x8E}};
inline constexpr KnownFolderId kFolderIdProgramFilesX64{0x6D809377, 0x6AF0, 0x444B, {0x89, 0x57, 0xA3, 0x77, 0x3F, 0x02, 0x20, 0x0E}};
inline constexpr KnownFolderId kFolderIdProgramData{0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
inline constexpr KnownFolderId kFolderIdUserProfiles{0x0762D272, 0xC50A, 0x4BB0, {0xA3, 0x82, 0x69, 0x7D, 0xCD, 0x72, 0x9B, 0x80}};
inline constexpr KnownFolderId kFolderIdPublic{0xDFDF76A2, 0xC82A, 0x4D63, {0x90, 0x6A, 0x56, 0x44, 0xAC, 0x45, 0x73, 0x85}};
// clang-format on

// MoveFileExW's flag that leaves the move (or, with no new name, the
// deletion) to the next restart.
inline constexpr std::uint32_t kMovefileDelayUntilReboot = 0x4;

// KNOWN_FOLDER_FLAG: the path as the system keeps it, without first looking
// whether the folder is there.
inline constexpr std::uint32_t kKfFlagDontVerify = 0x00004000;

class Files {
 public:
  virtual ~Files() = default;

  // GetWindowsDirectoryW: the length written, or the size needed when the
  // buffer is too small (then nothing is written); both in UTF-16 units.
  virtual std::uint32_t getWindowsDirectory(char16_t* buffer,
                                            std::uint32_t size) = 0;
  // SHGetKnownFolderPath(folder, flags, no token: the process's own
  // account, &path), the path freed with CoTaskMemFree: the folder's full
  // path. Its HRESULT: 0 (S_OK) when the path was given, otherwise an error
  // (for a folder this system does not have, or has no path for) and no
  // path. A 32-bit program on 64-bit Windows is given the 32-bit folders:
  // kFolderIdProgramFiles is "Program Files (x86)" there, and
  // kFolderIdProgramFilesX64 fails.
  virtual HResult shGetKnownFolderPath(const KnownFolderId& folder,
                                       std::uint32_t flags,
                                       std::u16string& path) = 0;
  // GetFullPathNameW: the path as the system resolves it ("." and ".."
  // resolved, a relative path against the current directory).
  virtual Error getFullPathName(const std::u16string& path,
                                std::u16string& fullPath) = 0;
  // GetFileAttributesW: the attributes of the last part of the path itself;
  // a directory link reports its reparse-point bit and is not followed.
  virtual Error getFileAttributes(const std::u16string& path,
                                  std::uint32_t& attributes) = 0;

  // NtCreateFile of name relative to the open directory root
  // (OBJECT_ATTRIBUTES.RootDirectory), or of a full NT name ("\??\C:\...")
  // with kNoRootDirectory; case-insensitive as the Windows API opens, with
  // no allocation size, attributes or extended attributes; its status as
  // the Windows error the API would report (RtlNtStatusToDosError). With
  // kFileOpenReparsePoint a link is opened itself, not what it leads to.
  // On failure file is kInvalidEntryHandle.
  virtual Error ntCreateFile(EntryHandle root, const std::u16string& name,
                             std::uint32_t access, std::uint32_t shareMode,
                             std::uint32_t createDisposition,
                             std::uint32_t createOptions,
                             EntryHandle& file) = 0;
  // GetFileInformationByHandleEx(FileAttributeTagInfo).
  virtual Error getFileInformationByHandleEx(EntryHandle file,
                                             FileAttributeTagInfo& info) = 0;
  // GetFileInformationByHandleEx with kFileFullDirectoryRestartInfo (from
  // the first entry) or kFileFullDirectoryInfo (on from the last call): the
  // next entries of the directory, as many as one buffer holds, "." and ".."
  // among them; kErrorNoMoreFiles once all were given.
  virtual Error getFileInformationByHandleEx(
      EntryHandle directory, std::uint32_t infoClass,
      std::vector<DirectoryInfo>& entries) = 0;
  // SetFileInformationByHandle(FileDispositionInfo): the object goes when
  // its last handle closes. Refused for a read-only file (5) and a
  // directory that is not empty (145).
  virtual Error setFileInformationByHandle(EntryHandle file,
                                           const FileDispositionInfo& info) = 0;
  // GetFinalPathNameByHandleW (normalized, with the drive letter): where
  // the open file or directory really is, every link on the way resolved,
  // in the long-path form ("\\?\C:\Agent", "\\?\UNC\server\share").
  virtual Error getFinalPathNameByHandle(EntryHandle file,
                                         std::u16string& path) = 0;
  // GetSecurityInfo(file, SE_FILE_OBJECT, securityInfo, ...) of what the
  // handle holds (it needs READ_CONTROL, else 5): the owner and the
  // discretionary list, as far as securityInfo asks for them.
  virtual Error getSecurityInfo(EntryHandle file, std::uint32_t securityInfo,
                                SecurityInfo& info) = 0;
  virtual Error closeHandle(EntryHandle file) = 0;
  // MoveFileExW(existing, NULL, kMovefileDelayUntilReboot): the entry is
  // deleted by its path when the system next starts, before anything can
  // hold it (a directory only if it is empty then). The request is written
  // to the registry (PendingFileRenameOperations), which needs
  // administrator rights (5 without); the entry is not touched now.
  virtual Error moveFileEx(const std::u16string& existing,
                           const char16_t* newName, std::uint32_t flags) = 0;
};

}  // namespace platform
