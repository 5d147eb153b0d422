#include <windows.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

std::uint32_t Win32Processes::startupInfoSize() const {
  return sizeof(STARTUPINFOW);
}

Error Win32Processes::createProcess(const CreateProcessRequest& request,
                                    ProcessInformation& information) {
  STARTUPINFOW startup{};
  startup.cb = request.startupInfoSize;
  PROCESS_INFORMATION native{};
  if (CreateProcessW(Wide(request.applicationName), Wide(request.commandLine),
                     nullptr, nullptr, FALSE, request.creationFlags, nullptr,
                     nullptr, &startup, &native) == 0) {
    return GetLastError();
  }
  information.process = FromNative<KernelObjectTag>(native.hProcess);
  information.thread = FromNative<KernelObjectTag>(native.hThread);
  information.processId = native.dwProcessId;
  information.threadId = native.dwThreadId;
  return kErrorSuccess;
}

Error Win32Processes::closeHandle(KernelHandle handle) {
  return LastErrorUnless(CloseHandle(ToNative<HANDLE>(handle)));
}

}  // namespace platform::win32
