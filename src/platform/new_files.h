// Writing a file that did not exist before: the account's temporary
// directory, creation that never opens a name already taken (a file, a
// directory or a link), writing and closing. Paths are wide (UTF-16).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

struct NewFileTag {};
using FileHandle = Handle<NewFileTag>;
inline constexpr FileHandle kInvalidFileHandle{~std::uintptr_t{0}};

// CreateFileW's access and disposition for a new file (its sharing and
// flags are in platform/types.h).
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kCreateNew = 1;

// GetFileType's answers the program tells apart.
inline constexpr std::uint32_t kFileTypeUnknown = 0;
inline constexpr std::uint32_t kFileTypeDisk = 1;
inline constexpr std::uint32_t kFileTypeChar = 2;

class NewFiles {
 public:
  virtual ~NewFiles() = default;

  // GetTempPathW: the account's temporary directory, whole and ending in a
  // backslash; empty on failure.
  virtual Error getTempPath(std::u16string& path) = 0;
  // CreateFileW with no security attributes and no template file: on
  // failure file is kInvalidFileHandle.
  virtual Error createFile(const char16_t* path, std::uint32_t desiredAccess,
                           std::uint32_t shareMode,
                           std::uint32_t creationDisposition,
                           std::uint32_t flagsAndAttributes,
                           FileHandle& file) = 0;
  // WriteFile, synchronous: written tells how many bytes went.
  virtual Error writeFile(FileHandle file, const void* data, std::uint32_t size,
                          std::uint32_t& written) = 0;
  // GetFileType: what the handle writes to (kFileTypeDisk for a file on a
  // disk, kFileTypeChar for a device such as NUL or CON); kFileTypeUnknown
  // with the error when it cannot tell.
  virtual Error getFileType(FileHandle file, std::uint32_t& type) = 0;
  virtual Error closeHandle(FileHandle file) = 0;
};

}  // namespace platform
