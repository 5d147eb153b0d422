/*
 * Queries, controls, deletes and enumerates Windows services. A caller opens the service manager,
 * opens a service through it, works on that handle and closes both. Single calls fill a zeroed
 * native structure and copy it across, while the list of dependents is fetched by growing a buffer
 * until the system accepts it. Failures are reported as the thread's last error.
 */
#include <windows.h>

#include <vector>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

// Shared by the two status operations and the enumeration, so a field added to ServiceStatus needs
// filling in here alone.
void Copy(const SERVICE_STATUS& from, ServiceStatus& to) {
  to.serviceType = from.dwServiceType;
  to.currentState = from.dwCurrentState;
  to.controlsAccepted = from.dwControlsAccepted;
  to.win32ExitCode = from.dwWin32ExitCode;
  to.serviceSpecificExitCode = from.dwServiceSpecificExitCode;
  to.checkPoint = from.dwCheckPoint;
  to.waitHint = from.dwWaitHint;
}

}  // namespace

Error Win32Services::openSCManager(std::uint32_t access,
                                   ScManagerHandle& manager) {
  // The two nulls select the local machine and its active services database.
  SC_HANDLE handle = OpenSCManagerA(nullptr, nullptr, access);
  manager = FromNative<ScManagerTag>(handle);
  return handle != nullptr ? kErrorSuccess : GetLastError();
}

Error Win32Services::openService(ScManagerHandle manager,
                                 const char* serviceName, std::uint32_t access,
                                 ServiceHandle& service) {
  SC_HANDLE handle =
      OpenServiceA(ToNative<SC_HANDLE>(manager), serviceName, access);
  service = FromNative<ServiceTag>(handle);
  return handle != nullptr ? kErrorSuccess : GetLastError();
}

Error Win32Services::queryServiceStatus(ServiceHandle service,
                                        ServiceStatus& status) {
  SERVICE_STATUS native{};
  const BOOL ok = QueryServiceStatus(ToNative<SC_HANDLE>(service), &native);
  // The error is captured before the copy, which runs on failure too and then hands over whatever
  // the zeroed structure holds.
  const Error error = LastErrorUnless(ok);
  Copy(native, status);
  return error;
}

Error Win32Services::controlService(ServiceHandle service,
                                    std::uint32_t control,
                                    ServiceStatus& status) {
  SERVICE_STATUS native{};
  // ControlService also fills in the status for some refusals, such as a service that is not
  // running, so copying it after a failure can still tell the caller the current state.
  const BOOL ok =
      ControlService(ToNative<SC_HANDLE>(service), control, &native);
  const Error error = LastErrorUnless(ok);
  Copy(native, status);
  return error;
}

// The service is marked for deletion; it disappears once it has stopped and the open handles to it
// are closed.
Error Win32Services::deleteService(ServiceHandle service) {
  return LastErrorUnless(DeleteService(ToNative<SC_HANDLE>(service)));
}

Error Win32Services::enumDependentServices(
    ServiceHandle service, std::uint32_t serviceState,
    std::vector<DependentService>& dependents) {
  dependents.clear();
  // Bytes, kept in records so the array inside is aligned.
  std::vector<ENUM_SERVICE_STATUSW> buffer(1);
  for (;;) {
    DWORD needed = 0;
    DWORD count = 0;
    const DWORD bytes =
        static_cast<DWORD>(buffer.size() * sizeof(ENUM_SERVICE_STATUSW));
    if (EnumDependentServicesW(ToNative<SC_HANDLE>(service), serviceState,
                               buffer.data(), bytes, &needed,
                               &count) != FALSE) {
      // The names point into buffer itself, so they are copied into strings before the buffer goes
      // away.
      for (DWORD i = 0; i < count; ++i) {
        DependentService dependent;
        dependent.serviceName = FromWide(buffer[i].lpServiceName);
        dependent.displayName = FromWide(buffer[i].lpDisplayName);
        Copy(buffer[i].ServiceStatus, dependent.status);
        dependents.push_back(std::move(dependent));
      }
      return kErrorSuccess;
    }
    const Error error = GetLastError();
    // Another round is worth making only if the system asks for more than it was given; without
    // the second test, an unchanged size could repeat the same call without end.
    if (error != ERROR_MORE_DATA || needed <= bytes) {
      return error;
    }
    // Rounds up to whole records, sometimes with one to spare. With 48-byte records, as on 64-bit
    // Windows, a need of 200 bytes gives 200 / 48 + 1 = 5 records, or 240 bytes.
    buffer.resize(needed / sizeof(ENUM_SERVICE_STATUSW) + 1);
  }
}

Error Win32Services::closeServiceHandle(ScManagerHandle manager) {
  return LastErrorUnless(CloseServiceHandle(ToNative<SC_HANDLE>(manager)));
}

Error Win32Services::closeServiceHandle(ServiceHandle service) {
  return LastErrorUnless(CloseServiceHandle(ToNative<SC_HANDLE>(service)));
}

}  // namespace platform::win32
