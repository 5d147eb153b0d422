// Value types shared by every area of the platform port: typed handles,
// Windows error numbers and the Windows constants the program passes.
#pragma once

#include <cstdint>

namespace platform {

// A Windows error number; 0 (ERROR_SUCCESS) means the call succeeded.
using Error = std::uint32_t;

// An HRESULT, as the shell's functions return it: 0 (S_OK) means success,
// the high bit an error.
using HResult = std::uint32_t;
inline constexpr HResult kSOk = 0;

// A handle value of one kind. The tag keeps kinds apart at compile time, so a
// key can never be closed as a service or a find handle as a process.
template <typename Tag>
struct Handle {
  std::uintptr_t value = 0;
  friend bool operator==(Handle, Handle) = default;
};

struct ScManagerTag {};
struct ServiceTag {};
struct KeyTag {};
struct KernelObjectTag {};
struct WindowTag {};
struct IconTag {};
struct DeviceContextTag {};
struct WindowStationTag {};

using ScManagerHandle = Handle<ScManagerTag>;
using ServiceHandle = Handle<ServiceTag>;
using KeyHandle = Handle<KeyTag>;
using KernelHandle = Handle<KernelObjectTag>;  // process or thread
using WindowHandle = Handle<WindowTag>;
using IconHandle = Handle<IconTag>;
using DeviceContext = Handle<DeviceContextTag>;
// GetProcessWindowStation's handle, which the process never closes.
using WindowStationHandle = Handle<WindowStationTag>;

inline constexpr KeyHandle kHkeyLocalMachine{0x80000002u};

// Windows error numbers the program and its tests name.
inline constexpr Error kErrorSuccess = 0;
inline constexpr Error kErrorFileNotFound = 2;
inline constexpr Error kErrorPathNotFound = 3;
inline constexpr Error kErrorAccessDenied = 5;
inline constexpr Error kErrorInvalidHandle = 6;
inline constexpr Error kErrorInvalidDrive = 15;
inline constexpr Error kErrorNoMoreFiles = 18;
inline constexpr Error kErrorSharingViolation = 32;
inline constexpr Error kErrorBadNetPath = 53;
inline constexpr Error kErrorBadNetName = 67;
inline constexpr Error kErrorFileExists = 80;
inline constexpr Error kErrorInvalidParameter = 87;
inline constexpr Error kErrorBufferOverflow = 111;
inline constexpr Error kErrorDiskFull = 112;
inline constexpr Error kErrorCallNotImplemented = 120;
inline constexpr Error kErrorInsufficientBuffer = 122;
inline constexpr Error kErrorDirNotEmpty = 145;
inline constexpr Error kErrorInvalidName = 123;
inline constexpr Error kErrorBadPathname = 161;
inline constexpr Error kErrorAlreadyExists = 183;
inline constexpr Error kErrorMoreData = 234;
inline constexpr Error kErrorNoMoreItems = 259;
inline constexpr Error kErrorNotOwner = 288;
// An entry whose deletion another handle already asked for: it goes when
// that handle closes (STATUS_DELETE_PENDING, which RtlNtStatusToDosError
// would give as 5).
inline constexpr Error kErrorDeletePending = 303;
inline constexpr Error kErrorFilenameExcedRange = 206;
inline constexpr Error kErrorDirectory = 267;
inline constexpr Error kErrorMrMidNotFound = 317;
inline constexpr Error kErrorNoUnicodeTranslation = 1113;
inline constexpr Error kErrorTimeout = 1460;
inline constexpr Error kErrorDependentServicesRunning = 1051;
inline constexpr Error kErrorServiceRequestTimeout = 1053;
inline constexpr Error kErrorServiceDoesNotExist = 1060;
inline constexpr Error kErrorServiceCannotAcceptCtrl = 1061;
inline constexpr Error kErrorServiceNotActive = 1062;
inline constexpr Error kErrorServiceMarkedForDelete = 1072;

// Registry access masks.
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;
// The registry view of a key opened or deleted, for a 32-bit program on
// 64-bit Windows (ignored by 32-bit Windows): without either flag, the
// 32-bit view (HKLM\SOFTWARE\WOW6432Node).
inline constexpr std::uint32_t kKeyWow6464Key = 0x0100;
inline constexpr std::uint32_t kKeyWow6432Key = 0x0200;
// Registry value types.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegMultiSz = 7;

// Service control manager.
inline constexpr std::uint32_t kScManagerAllAccess = 0xF003F;
inline constexpr std::uint32_t kScManagerConnect = 0x1;
inline constexpr std::uint32_t kServiceAllAccess = 0xF01FF;
inline constexpr std::uint32_t kServiceQueryStatus = 0x4;
inline constexpr std::uint32_t kServiceEnumerateDependents = 0x8;
inline constexpr std::uint32_t kServiceStateAll = 0x3;
inline constexpr std::uint32_t kServiceControlStop = 1;
inline constexpr std::uint32_t kServiceStopped = 1;
inline constexpr std::uint32_t kServiceStartPending = 2;
inline constexpr std::uint32_t kServiceStopPending = 3;
inline constexpr std::uint32_t kServiceRunning = 4;

// File attributes.
inline constexpr std::uint32_t kFileAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
inline constexpr std::uint32_t kMaxPath = 260;

// Opening files and directories: access rights, sharing, CreateFileW's
// disposition and flags, NtCreateFile's disposition and options (the
// reparse-point option has the value of CreateFileW's flag).
inline constexpr std::uint32_t kFileListDirectory = 0x0001;
inline constexpr std::uint32_t kFileReadAttributes = 0x0080;
inline constexpr std::uint32_t kDelete = 0x00010000;
inline constexpr std::uint32_t kReadControl = 0x00020000;
inline constexpr std::uint32_t kSynchronize = 0x00100000;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kFileShareDelete = 0x4;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFileFlagBackupSemantics = 0x02000000;
inline constexpr std::uint32_t kFileFlagOpenReparsePoint = 0x00200000;
inline constexpr std::uint32_t kFileOpen = 1;
inline constexpr std::uint32_t kFileDirectoryFile = 0x00000001;
inline constexpr std::uint32_t kFileSynchronousIoNonalert = 0x00000020;
inline constexpr std::uint32_t kFileNonDirectoryFile = 0x00000040;
inline constexpr std::uint32_t kFileDeleteOnClose = 0x00001000;
inline constexpr std::uint32_t kFileOpenForBackupIntent = 0x00004000;
inline constexpr std::uint32_t kFileOpenReparsePoint = 0x00200000;
// Reparse tags: a junction (mount point) and a symbolic link.
inline constexpr std::uint32_t kIoReparseTagMountPoint = 0xA0000003;
inline constexpr std::uint32_t kIoReparseTagSymlink = 0xA000000C;

// Process creation, the process list and a process's image.
inline constexpr std::uint32_t kDetachedProcess = 0x8;
inline constexpr std::uint32_t kCreateSuspended = 0x4;
// GetExitCodeProcess's code for a process that has not ended.
inline constexpr std::uint32_t kStillActive = 259;
inline constexpr std::uint32_t kTh32csSnapProcess = 0x2;
inline constexpr std::uint32_t kProcessQueryLimitedInformation = 0x1000;
inline constexpr std::uint32_t kProcessNameWin32 = 0;

// Window messages and their parameters.
inline constexpr std::uint32_t kWmDestroy = 0x0002;
inline constexpr std::uint32_t kWmPaint = 0x000F;
inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::uint32_t kWmQuit = 0x0012;
inline constexpr std::uint32_t kWmQueryDragIcon = 0x0037;
inline constexpr std::uint32_t kWmIconEraseBkgnd = 0x0027;
inline constexpr std::uint32_t kWmSetIcon = 0x0080;
inline constexpr std::uint32_t kWmNcDestroy = 0x0082;
inline constexpr std::uint32_t kWmInitDialog = 0x0110;
inline constexpr std::uint32_t kWmCommand = 0x0111;
inline constexpr std::uint32_t kWmSysCommand = 0x0112;
inline constexpr std::uintptr_t kScClose = 0xF060;
inline constexpr std::uintptr_t kIconSmall = 0;
inline constexpr std::uintptr_t kIconBig = 1;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kSmCxIcon = 11;
inline constexpr int kSmCyIcon = 12;
// Dialog template styles that place the dialog without the frame's help.
inline constexpr std::uint32_t kDsAbsAlign = 0x01;
inline constexpr std::uint32_t kDsCenter = 0x0800;
inline constexpr std::uint32_t kDsCenterMouse = 0x1000;
inline constexpr std::uint32_t kMbOk = 0x0;
inline constexpr std::uint32_t kMbIconExclamation = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;

}  // namespace platform
