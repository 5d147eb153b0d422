#include <windows.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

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
  const Error error = LastErrorUnless(ok);
  Copy(native, status);
  return error;
}

Error Win32Services::controlService(ServiceHandle service,
                                    std::uint32_t control,
                                    ServiceStatus& status) {
  SERVICE_STATUS native{};
  const BOOL ok =
      ControlService(ToNative<SC_HANDLE>(service), control, &native);
  const Error error = LastErrorUnless(ok);
  Copy(native, status);
  return error;
}

Error Win32Services::deleteService(ServiceHandle service) {
  return LastErrorUnless(DeleteService(ToNative<SC_HANDLE>(service)));
}

Error Win32Services::closeServiceHandle(ScManagerHandle manager) {
  return LastErrorUnless(CloseServiceHandle(ToNative<SC_HANDLE>(manager)));
}

Error Win32Services::closeServiceHandle(ServiceHandle service) {
  return LastErrorUnless(CloseServiceHandle(ToNative<SC_HANDLE>(service)));
}

}  // namespace platform::win32
