// The file-system operations the program relies on: the Windows directory,
// full paths and a path's own attributes, and, through handles, a file or
// directory opened by its full name or relative to an open directory, its
// attributes, reparse tag and final path, a directory's entries and
// deletion through the entry's own handle. Paths and names are UTF-16 (the
// wide-character functions), so every stored name and the long-path form
// ("\\?\") work.
#pragma once

#include <cstdint>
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

class Files {
 public:
  virtual ~Files() = default;

  // GetWindowsDirectoryW: the length written, or the size needed when the
  // buffer is too small (then nothing is written); both in UTF-16 units.
  virtual std::uint32_t getWindowsDirectory(char16_t* buffer,
                                            std::uint32_t size) = 0;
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
  virtual Error closeHandle(EntryHandle file) = 0;
};

}  // namespace platform
