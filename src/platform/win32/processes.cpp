#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// createProcess copies the request's startupInfoSize into cb, so a caller can fill that field from
// here without knowing the native structure.
std::uint32_t Win32Processes::startupInfoSize() const {
  return sizeof(STARTUPINFOW);
}

Error Win32Processes::createProcess(const CreateProcessRequest& request,
                                    ProcessInformation& information) {
  STARTUPINFOW startup{};
  startup.cb = request.startupInfoSize;
  PROCESS_INFORMATION native{};
  // CreateProcessW may write into the command line, so that buffer must be modifiable. FALSE keeps
  // inheritable handles from the child, and the null environment and directory give it the
  // parent's own.
  if (CreateProcessW(Wide(request.applicationName), Wide(request.commandLine),
                     nullptr, nullptr, FALSE, request.creationFlags, nullptr,
                     nullptr, &startup, &native) == 0) {
    return GetLastError();
  }
  // Both handles are now the caller's to close, and closing them does not end the process. A
  // failed call returns earlier and leaves information as it was.
  information.process = FromNative<KernelObjectTag>(native.hProcess);
  information.thread = FromNative<KernelObjectTag>(native.hThread);
  information.processId = native.dwProcessId;
  information.threadId = native.dwThreadId;
  return kErrorSuccess;
}

Error Win32Processes::closeHandle(KernelHandle handle) {
  return LastErrorUnless(CloseHandle(ToNative<HANDLE>(handle)));
}

Error Win32Processes::createToolhelp32Snapshot(std::uint32_t flags,
                                               std::uint32_t processId,
                                               KernelHandle& snapshot) {
  HANDLE handle = CreateToolhelp32Snapshot(flags, processId);
  // Failure here is INVALID_HANDLE_VALUE, not null as with OpenProcess, so it is tested by name
  // and the port's handle is reset explicitly.
  if (handle == INVALID_HANDLE_VALUE) {
    snapshot = {};
    return GetLastError();
  }
  snapshot = FromNative<KernelObjectTag>(handle);
  return kErrorSuccess;
}

namespace {

void Copy(const PROCESSENTRY32W& from, ProcessEntry& to) {
  to.processId = from.th32ProcessID;
  to.parentProcessId = from.th32ParentProcessID;
  to.exeFile = FromWide(from.szExeFile);
}

}  // namespace

Error Win32Processes::process32First(KernelHandle snapshot,
                                     ProcessEntry& entry) {
  PROCESSENTRY32W native{};
  // Process32FirstW fails unless dwSize already holds the size of the structure.
  native.dwSize = sizeof native;
  if (Process32FirstW(ToNative<HANDLE>(snapshot), &native) == FALSE) {
    return GetLastError();
  }
  Copy(native, entry);
  return kErrorSuccess;
}

Error Win32Processes::process32Next(KernelHandle snapshot,
                                    ProcessEntry& entry) {
  PROCESSENTRY32W native{};
  native.dwSize = sizeof native;
  // Past the last entry this fails with ERROR_NO_MORE_FILES, which is the normal end of a walk;
  // entry then keeps its former contents.
  if (Process32NextW(ToNative<HANDLE>(snapshot), &native) == FALSE) {
    return GetLastError();
  }
  Copy(native, entry);
  return kErrorSuccess;
}

Error Win32Processes::openProcess(std::uint32_t access, bool inheritHandle,
                                  std::uint32_t processId,
                                  KernelHandle& process) {
  HANDLE handle = OpenProcess(access, inheritHandle ? TRUE : FALSE, processId);
  process = FromNative<KernelObjectTag>(handle);
  return handle != nullptr ? kErrorSuccess : GetLastError();
}

// The system's limit on a path, in UTF-16 units with its terminator.
constexpr DWORD kLongestPath = 32768;

Error Win32Processes::queryFullProcessImageName(KernelHandle process,
                                                std::uint32_t flags,
                                                std::u16string& path) {
  // The capacity runs 260, 520, 1040 and so on to 33280, the first step at or above kLongestPath.
  // If even that is too small, the error goes back instead of another doubling.
  for (DWORD capacity = MAX_PATH;; capacity *= 2) {
    path.assign(capacity, u'\0');
    DWORD size = capacity;
    if (QueryFullProcessImageNameW(ToNative<HANDLE>(process), flags,
                                   Wide(path.data()), &size) != FALSE) {
      // On success size is the length without the terminator, so this cuts off the unused zeros.
      path.resize(size);
      return kErrorSuccess;
    }
    const Error error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || capacity >= kLongestPath) {
      path.clear();
      return error;
    }
  }
}

Error Win32Processes::resumeThread(KernelHandle thread) {
  // ResumeThread returns the previous suspend count: 1 for a thread created suspended and 0 for
  // one already running are both successes, and -1 as a DWORD is the failure.
  return ResumeThread(ToNative<HANDLE>(thread)) == static_cast<DWORD>(-1)
             ? GetLastError()
             : kErrorSuccess;
}

Error Win32Processes::terminateProcess(KernelHandle process,
                                       std::uint32_t exitCode) {
  return TerminateProcess(ToNative<HANDLE>(process), exitCode) != FALSE
             ? kErrorSuccess
             : GetLastError();
}

Error Win32Processes::waitForSingleObject(KernelHandle process,
                                          std::uint32_t milliseconds,
                                          std::uint32_t& waitResult) {
  waitResult = WaitForSingleObject(ToNative<HANDLE>(process), milliseconds);
  // A timeout counts as success here, so the caller has to look at waitResult to tell WAIT_TIMEOUT
  // from WAIT_OBJECT_0.
  return waitResult == WAIT_FAILED ? GetLastError() : kErrorSuccess;
}

Error Win32Processes::getExitCodeProcess(KernelHandle process,
                                         std::uint32_t& exitCode) {
  DWORD code = 0;
  const Error error =
      LastErrorUnless(GetExitCodeProcess(ToNative<HANDLE>(process), &code));
  // A process that is still running yields STILL_ACTIVE, 259, with success. After a failure the
  // code is 0, which could pass for a normal exit, so the error comes first.
  exitCode = code;
  return error;
}

namespace {

std::uint64_t FromFileTime(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

}  // namespace

Error Win32Processes::getProcessTimes(KernelHandle process,
                                      ProcessTimes& times) {
  FILETIME creation{};
  FILETIME exit{};
  FILETIME kernel{};
  FILETIME user{};
  const Error error = LastErrorUnless(GetProcessTimes(
      ToNative<HANDLE>(process), &creation, &exit, &kernel, &user));
  times = {FromFileTime(creation), FromFileTime(exit), FromFileTime(kernel),
           FromFileTime(user)};
  return error;
}

Error Win32Processes::createJobObject(KernelHandle& job) {
  // The job has no name and default security, so other code reaches it through this handle and not
  // by opening it.
  HANDLE handle = CreateJobObjectW(nullptr, nullptr);
  job = FromNative<KernelObjectTag>(handle);
  return handle != nullptr ? kErrorSuccess : GetLastError();
}

Error Win32Processes::assignProcessToJobObject(KernelHandle job,
                                               KernelHandle process) {
  return LastErrorUnless(AssignProcessToJobObject(ToNative<HANDLE>(job),
                                                  ToNative<HANDLE>(process)));
}

Error Win32Processes::queryInformationJobObject(
    KernelHandle job, std::uint32_t& activeProcesses) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION information{};
  const Error error = LastErrorUnless(QueryInformationJobObject(
      ToNative<HANDLE>(job), JobObjectBasicAccountingInformation, &information,
      sizeof information, nullptr));
  // After a failure the zeroed structure gives 0, the same number as a job with nothing running;
  // the returned error tells them apart.
  activeProcesses = information.ActiveProcesses;
  return error;
}

}  // namespace platform::win32
