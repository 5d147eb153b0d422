/*
 * Creates, waits on, releases and closes mutexes, and builds the security descriptors that protect
 * them. A descriptor is converted from SDDL text, passed by way of SecurityAttributes to
 * createMutexEx, and released with localFree. Failures come from the thread's last error, which
 * createMutexEx also reads after a success.
 */
#include <windows.h>
// sddl.h needs the types windows.h declares.
#include <sddl.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

Error Win32Synchronization::convertStringSecurityDescriptorToSecurityDescriptor(
    const char16_t* sddl, std::uint32_t revision,
    SecurityDescriptorHandle& descriptor) {
  PSECURITY_DESCRIPTOR native = nullptr;
  // The system allocates the descriptor with LocalAlloc, so it must go back through localFree. On
  // failure descriptor is not written.
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
          Wide(sddl), revision, &native, nullptr) == FALSE) {
    return GetLastError();
  }
  descriptor = FromNative<SecurityDescriptorTag>(native);
  return kErrorSuccess;
}

Error Win32Synchronization::localFree(SecurityDescriptorHandle descriptor) {
  // LocalFree reverses the usual sense: null means success, and the handle itself comes back on
  // failure.
  return LocalFree(ToNative<HLOCAL>(descriptor)) == nullptr ? kErrorSuccess
                                                            : GetLastError();
}

// The function reports an existing name only through the thread's last
// error, so that is cleared first.
Error Win32Synchronization::createMutexEx(const SecurityAttributes* attributes,
                                          const char16_t* name,
                                          std::uint32_t flags,
                                          std::uint32_t desiredAccess,
                                          MutexHandle& mutex) {
  SECURITY_ATTRIBUTES native{};
  // Without attributes the API gets a null pointer, which means default security and a handle that
  // is not inherited; the zeroed structure is then unused.
  if (attributes != nullptr) {
    native.nLength = sizeof native;
    native.lpSecurityDescriptor =
        ToNative<PSECURITY_DESCRIPTOR>(attributes->securityDescriptor);
    native.bInheritHandle = attributes->inheritHandle ? TRUE : FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  HANDLE created = CreateMutexExW(attributes != nullptr ? &native : nullptr,
                                  Wide(name), flags, desiredAccess);
  // Read at once, before the handle is tested, because another API call could overwrite it.
  const DWORD error = GetLastError();
  if (created == nullptr) {
    return error;
  }
  mutex = FromNative<MutexTag>(created);
  // An existing name still yields a valid handle, stored above, so the caller must close it in
  // both cases. An existing mutex is not owned through this call, even if the flags asked for
  // initial ownership.
  return error == ERROR_ALREADY_EXISTS ? kErrorAlreadyExists : kErrorSuccess;
}

Error Win32Synchronization::waitForSingleObject(MutexHandle mutex,
                                                std::uint32_t milliseconds,
                                                std::uint32_t& waitResult) {
  waitResult = WaitForSingleObject(ToNative<HANDLE>(mutex), milliseconds);
  // WAIT_TIMEOUT and WAIT_ABANDONED both return success. The second grants ownership after a
  // thread ended without releasing, so the data under the mutex may be half changed.
  return waitResult == WAIT_FAILED ? GetLastError() : kErrorSuccess;
}

// Must run on the thread that owns the mutex, once for each wait that succeeded.
Error Win32Synchronization::releaseMutex(MutexHandle mutex) {
  return LastErrorUnless(ReleaseMutex(ToNative<HANDLE>(mutex)));
}

Error Win32Synchronization::closeHandle(MutexHandle mutex) {
  return LastErrorUnless(CloseHandle(ToNative<HANDLE>(mutex)));
}

}  // namespace platform::win32
