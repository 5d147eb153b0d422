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
    "EnumDependentServicesW",
    "CloseServiceHandle",
    // registry
    "RegOpenKeyExA",
    "RegQueryValueExA",
    "RegQueryValueExW",
    "RegDeleteKeyA",
    "RegDeleteKeyExA",
    "RegDeleteValueA",
    "RegEnumValueA",
    "RegEnumKeyExA",
    "RegCloseKey",
    // files
    "GetWindowsDirectoryW",
    "SHGetKnownFolderPath",
    "GetFileAttributesW",
    "GetFullPathNameW",
    "NtCreateFile",
    "GetFileInformationByHandleEx",
    "SetFileInformationByHandle",
    "GetFinalPathNameByHandleW",
    "MoveFileExW",
    "GetSecurityInfo",
    // processes and time
    "CreateProcessW",
    "CloseHandle",
    "CreateToolhelp32Snapshot",
    "Process32FirstW",
    "Process32NextW",
    "OpenProcess",
    "QueryFullProcessImageNameW",
    "ResumeThread",
    "TerminateProcess",
    "GetExitCodeProcess",
    "GetProcessTimes",
    "CreateJobObjectW",
    "AssignProcessToJobObject",
    "QueryInformationJobObject",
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
    "LoadStringW",
    "LoadIconA",
    "BeginPaint",
    "EndPaint",
    "DrawIcon",
    "GetProcessWindowStation",
    "GetUserObjectInformationW",
    // the setup library
    "SetupEntry101",
    // new files and system facts
    "GetTempPathW",
    "CreateFileW",
    "WriteFile",
    "GetFileType",
    "GetLocalTime",
    "GetSystemTime",
    "RtlGetVersion",
    "IsWow64Process",
    "GetTokenInformation",
    "GetCommandLineW",
    "GetComputerNameW",
    "GetUserNameW",
    "GetCurrentProcessId",
    "ProcessIdToSessionId",
    "GetModuleFileNameW",
    "ExpandEnvironmentStringsW",
    "CompareStringOrdinal",
    "FormatMessageW",
    "MultiByteToWideChar",
    "WideCharToMultiByte",
    "ExpandEnvironmentStringsW",
    "CompareStringOrdinal",
    // named mutexes
    "ConvertStringSecurityDescriptorToSecurityDescriptorW",
    "LocalFree",
    "CreateMutexExW",
    "WaitForSingleObject",
    "ReleaseMutex",
    // the Application event log
    "RegisterEventSourceW",
    "ReportEventW",
    "DeregisterEventSource",
};

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run and nothing is
// copied. A name added there must also be logged by a fake and called by win32/, or
// operations_test.cpp fails.
std::span<const std::string_view> KnownOperations() { return kOperations; }

// Whole names are compared, case included: DeleteServiceA does not match DeleteService, and an
// empty name matches nothing.
bool IsKnownOperation(std::string_view op) {
  return std::find(std::begin(kOperations), std::end(kOperations), op) !=
         std::end(kOperations);
}

void RequireKnownOperation(std::string_view op) {
  if (!IsKnownOperation(op)) {
    // The name is copied into a string because a string_view cannot be joined to text with +;
    // quoting it makes an empty name or a stray space visible.
    throw std::invalid_argument("no fake records an operation named \"" +
                                std::string(op) + "\"");
  }
}

}  // namespace fake
