#include "fake/operations.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fake {
namespace {

// Every operation the fakes record, as Windows names it.
constexpr std::string_view kOperations[] = {
    // services
    "OpenSCManagerA",
    "OpenServiceA",
    "QueryServiceStatus",
    "ControlService",
    "DeleteService",
    "CloseServiceHandle",
    // registry
    "RegOpenKeyExA",
    "RegQueryValueExA",
    "RegDeleteKeyA",
    "RegDeleteValueA",
    "RegEnumValueA",
    "RegCloseKey",
    // files
    "GetWindowsDirectoryA",
    "FindFirstFileA",
    "FindNextFileA",
    "FindClose",
    "DeleteFileA",
    "RemoveDirectoryA",
    "FindFirstFileW",
    "FindNextFileW",
    "DeleteFileW",
    "RemoveDirectoryW",
    "GetFileAttributesW",
    "GetFullPathNameW",
    "MultiByteToWideChar",
    "NtCreateFile",
    "GetFileInformationByHandleEx",
    "SetFileInformationByHandle",
    // processes and time
    "CreateProcessA",
    "CloseHandle",
    "Sleep",
    "GetTickCount",
    // desktop
    "FindWindowA",
    "SendMessageTimeoutA",
    "SendMessageA",
    "PostMessageA",
    "PostQuitMessage",
    "GetMessageA",
    "DispatchMessageA",
    "FindResourceA",
    "CreateDialogParamA",
    "DestroyWindow",
    "ShowWindow",
    "RedrawWindow",
    "GetDlgItem",
    "SetWindowTextA",
    "GetWindowRect",
    "GetClientRect",
    "SetWindowPos",
    "SystemParametersInfoA",
    "IsIconic",
    "GetSystemMetrics",
    "MessageBoxA",
    "LoadStringA",
    "LoadIconA",
    "GetModuleFileNameA",
    "BeginPaint",
    "EndPaint",
    "DrawIcon",
    // the setup library
    "SetupEntry101",
    // the run report: new files and system facts
    "GetTempPathW",
    "CreateFileW",
    "WriteFile",
    "GetLocalTime",
    "GetComputerNameW",
    "GetUserNameW",
    "GetCurrentProcessId",
    "GetModuleFileNameW",
    "FormatMessageW",
};

}  // namespace

bool IsKnownOperation(std::string_view op) {
  return std::find(std::begin(kOperations), std::end(kOperations), op) !=
         std::end(kOperations);
}

void RequireKnownOperation(std::string_view op) {
  if (!IsKnownOperation(op)) {
    throw std::invalid_argument("no fake records an operation named \"" +
                                std::string(op) + "\"");
  }
}

}  // namespace fake
