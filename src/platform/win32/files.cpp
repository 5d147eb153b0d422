#include <shlobj.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/nt_status.h"
#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

const WCHAR* Native(const std::u16string& text) { return Wide(text.c_str()); }

// One listing buffer: many entries per call, every name fits (a name is at
// most 255 units).
constexpr std::size_t kListingBufferBytes = 64 * 1024;

// The entries of one FILE_FULL_DIR_INFO buffer, chained by their offsets.
void CopyEntries(const unsigned char* buffer,
                 std::vector<DirectoryInfo>& entries) {
  // Each offset counts from the current entry, not from the buffer's start, and zero marks the
  // last one. The first entry is read unconditionally, so the buffer must hold at least one, as it
  // does after a successful listing call.
  for (std::size_t offset = 0;;) {
    const auto* info =
        reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + offset);
    // The name is not terminated and its length is in bytes: 10 bytes make a name of 5 units.
    entries.push_back(
        {info->FileAttributes,
         std::u16string(reinterpret_cast<const char16_t*>(info->FileName),
                        info->FileNameLength / sizeof(WCHAR))});
    if (info->NextEntryOffset == 0) {
      return;
    }
    offset += info->NextEntryOffset;
  }
}

// Frees what SHGetKnownFolderPath allocated, on failure too.
struct TaskText {
  PWSTR text = nullptr;
  TaskText() = default;
  // A copy would free the same text twice.
  TaskText(const TaskText&) = delete;
  TaskText& operator=(const TaskText&) = delete;
  ~TaskText() { CoTaskMemFree(text); }
};

// Frees what GetSecurityInfo and ConvertSidToStringSidW allocated.
template <typename Pointer>
struct LocalText {
  Pointer data = nullptr;
  LocalText() = default;
  LocalText(const LocalText&) = delete;
  LocalText& operator=(const LocalText&) = delete;
  ~LocalText() { LocalFree(static_cast<HLOCAL>(data)); }
};

// The SID as text; empty when it cannot be written.
std::u16string SidText(PSID sid) {
  LocalText<LPWSTR> text;
  if (sid == nullptr || !ConvertSidToStringSidW(sid, &text.data)) {
    return {};
  }
  return FromWide(text.data);
}

// The entries of a list; the SID of the types laid out as
// ACCESS_ALLOWED_ACE (allowed, denied and their callback forms).
std::vector<AccessAce> Entries(const ACL& list) {
  std::vector<AccessAce> entries;
  for (DWORD index = 0; index < list.AceCount; ++index) {
    void* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(&list), index, &ace)) {
      break;
    }
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    const auto* plain = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    const bool plainLayout =
        header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
        header->AceType == ACCESS_DENIED_ACE_TYPE ||
        header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
        header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE;
    entries.push_back({header->AceType, header->AceFlags, plain->Mask,
                       plainLayout
                           ? SidText(const_cast<DWORD*>(&plain->SidStart))
                           : std::u16string()});
  }
  return entries;
}

}  // namespace

std::uint32_t Win32Files::getWindowsDirectory(char16_t* buffer,
                                              std::uint32_t size) {
  // Passes the API's count through: the length without terminator if it fits, the size needed with
  // terminator if it does not, and 0 on failure.
  return GetWindowsDirectoryW(Wide(buffer), size);
}

HResult Win32Files::shGetKnownFolderPath(const KnownFolderId& folder,
                                         std::uint32_t flags,
                                         std::u16string& path) {
  static_assert(sizeof(GUID) == sizeof(KnownFolderId));
  GUID id;
  // The two types have the same size, as asserted above, and copying the bytes avoids reading one
  // through a pointer to the other.
  std::memcpy(&id, &folder, sizeof id);
  TaskText found;
  const HRESULT result = SHGetKnownFolderPath(id, flags, nullptr, &found.text);
  // The text is copied before found frees it; a failure leaves path empty.
  path =
      SUCCEEDED(result) && found.text != nullptr ? FromWide(found.text) : u"";
  return static_cast<HResult>(result);
}

Error Win32Files::getFullPathName(const std::u16string& path,
                                  std::u16string& fullPath) {
  // The first call tells the size needed, terminator included; the path
  // could change size between calls only through another thread's change of
  // the current directory, so a second shortfall is asked again.
  DWORD size = GetFullPathNameW(Native(path), 0, nullptr, nullptr);
  // For a full path of 4 units the first call gives 5; the second, with room for 5, gives 4, and 4
  // < 5 ends the loop. A result of 0 at either call is a failure and leads to the last error
  // below.
  while (size != 0) {
    fullPath.assign(size, u'\0');
    const DWORD length =
        GetFullPathNameW(Native(path), size, Wide(fullPath.data()), nullptr);
    if (length != 0 && length < size) {
      fullPath.resize(length);
      return kErrorSuccess;
    }
    size = length;
  }
  fullPath.clear();
  return GetLastError();
}

Error Win32Files::getFileAttributes(const std::u16string& path,
                                    std::uint32_t& attributes) {
  attributes = GetFileAttributesW(Native(path));
  return attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : kErrorSuccess;
}

Error Win32Files::ntCreateFile(EntryHandle root, const std::u16string& name,
                               std::uint32_t access, std::uint32_t shareMode,
                               std::uint32_t createDisposition,
                               std::uint32_t createOptions, EntryHandle& file) {
  file = kInvalidEntryHandle;
  // A counted string's length is 16 bits of bytes.
  if (name.size() > 0x7FFF) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  UNICODE_STRING objectName;
  objectName.Buffer = const_cast<PWSTR>(Native(name));
  objectName.Length = static_cast<USHORT>(name.size() * sizeof(WCHAR));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE,
                             ToNative<HANDLE>(root), nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status =
      NtCreateFile(&handle, access, &attributes, &io, nullptr, 0, shareMode,
                   createDisposition, createOptions, nullptr, 0);
  if (status < 0) {
    return errorOfFailedOpen(static_cast<std::uint32_t>(status),
                             RtlNtStatusToDosError(status));
  }
  file = FromNative<EntryTag>(handle);
  return kErrorSuccess;
}

Error Win32Files::getFileInformationByHandleEx(EntryHandle file,
                                               FileAttributeTagInfo& info) {
  FILE_ATTRIBUTE_TAG_INFO native{};
  // The leading :: picks the Windows enumerator over the port's type of the same name. On failure
  // the zeroed fields are still copied to info.
  const Error error = LastErrorUnless(GetFileInformationByHandleEx(
      ToNative<HANDLE>(file), ::FileAttributeTagInfo, &native, sizeof native));
  info.fileAttributes = native.FileAttributes;
  info.reparseTag = native.ReparseTag;
  return error;
}

Error Win32Files::getFileInformationByHandleEx(
    EntryHandle directory, std::uint32_t infoClass,
    std::vector<DirectoryInfo>& entries) {
  entries.clear();
  // LONGLONG units keep the entries' 8-byte alignment.
  std::vector<LONGLONG> buffer(kListingBufferBytes / sizeof(LONGLONG));
  // One call returns one batch, and the next call on the same handle continues after it, until
  // ERROR_NO_MORE_FILES says the listing is done. infoClass must be one of the full directory
  // classes, because CopyEntries reads that layout.
  if (GetFileInformationByHandleEx(
          ToNative<HANDLE>(directory),
          static_cast<FILE_INFO_BY_HANDLE_CLASS>(infoClass), buffer.data(),
          static_cast<DWORD>(kListingBufferBytes)) == FALSE) {
    return GetLastError();
  }
  CopyEntries(reinterpret_cast<const unsigned char*>(buffer.data()), entries);
  return kErrorSuccess;
}

Error Win32Files::setFileInformationByHandle(EntryHandle file,
                                             const FileDispositionInfo& info) {
  FILE_DISPOSITION_INFO native{};
  native.DeleteFile = info.deleteFile ? TRUE : FALSE;
  // Only marks or unmarks the entry, which needs a handle opened with DELETE access; the entry
  // goes away once its handles are closed.
  return LastErrorUnless(SetFileInformationByHandle(
      ToNative<HANDLE>(file), ::FileDispositionInfo, &native, sizeof native));
}

// Asked first with room for MAX_PATH: a longer path gives the size needed,
// terminator included; one that fits, its length.
Error Win32Files::getFinalPathNameByHandle(EntryHandle file,
                                           std::u16string& path) {
  path.assign(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        ToNative<HANDLE>(file), Wide(path.data()),
        static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length == 0) {
      path.clear();
      return GetLastError();
    }
    // A path of 300 units first returns 301, which is not below 260, so the buffer grows to 301;
    // the next call returns 300 and the path is cut to that.
    if (length < path.size()) {
      path.resize(length);
      return kErrorSuccess;
    }
    path.assign(length, u'\0');
  }
}

Error Win32Files::getSecurityInfo(EntryHandle file, std::uint32_t securityInfo,
                                  SecurityInfo& info) {
  info = {};
  PSID owner = nullptr;
  PACL dacl = nullptr;
  LocalText<PSECURITY_DESCRIPTOR> descriptor;
  const DWORD error =
      GetSecurityInfo(ToNative<HANDLE>(file), SE_FILE_OBJECT, securityInfo,
                      &owner, nullptr, &dacl, nullptr, &descriptor.data);
  if (error != ERROR_SUCCESS) {
    return error;
  }
  info.owner = SidText(owner);
  if (dacl != nullptr) {
    info.dacl = Entries(*dacl);
  }
  return kErrorSuccess;
}

Error Win32Files::closeHandle(EntryHandle file) {
  return LastErrorUnless(CloseHandle(ToNative<HANDLE>(file)));
}

Error Win32Files::moveFileEx(const std::u16string& existing,
                             const char16_t* newName, std::uint32_t flags) {
  // A null newName is meaningful to MoveFileExW: together with MOVEFILE_DELAY_UNTIL_REBOOT it has
  // the existing file deleted at the next start.
  return LastErrorUnless(
      MoveFileExW(Wide(existing.c_str()), Wide(newName), flags));
}

}  // namespace platform::win32
