// The uninstaller with a service manager that refuses every deletion with
// ERROR_ACCESS_DENIED; everything else is the real platform.
#include <windows.h>

#include "app/uninstall_app.h"
#include "platform/win32/win32_platform.h"
#include "run_on_windows.h"

// Runs the application object against a service layer that wraps the Win32 one and forwards its
// calls unchanged, apart from the deletion. Opening, querying, controlling and closing therefore
// act on the machine's real service manager, with real handles. WinMain builds the wrapper on its
// stack and passes its address to RunOnWindows.
CUninstallApp theApp;

namespace {

class RefusingDeletion final : public platform::Services {
 public:
  platform::Error openSCManager(std::uint32_t access,
                                platform::ScManagerHandle& manager) override {
    return real_.openSCManager(access, manager);
  }
  platform::Error openService(platform::ScManagerHandle manager,
                              const char* name, std::uint32_t access,
                              platform::ServiceHandle& service) override {
    return real_.openService(manager, name, access, service);
  }
  platform::Error queryServiceStatus(platform::ServiceHandle service,
                                     platform::ServiceStatus& status) override {
    return real_.queryServiceStatus(service, status);
  }
  platform::Error controlService(platform::ServiceHandle service,
                                 std::uint32_t control,
                                 platform::ServiceStatus& status) override {
    return real_.controlService(service, control, status);
  }
  // Answers without calling real_, so the service stays registered and its handle stays open until
  // closeServiceHandle gets it. A control request forwarded earlier has already gone to the real
  // service, so a service can end up stopped yet still installed.
  platform::Error deleteService(platform::ServiceHandle /*service*/) override {
    return platform::kErrorAccessDenied;
  }
  platform::Error enumDependentServices(
      platform::ServiceHandle service, std::uint32_t serviceState,
      std::vector<platform::DependentService>& dependents) override {
    return real_.enumDependentServices(service, serviceState, dependents);
  }
  platform::Error closeServiceHandle(
      platform::ScManagerHandle manager) override {
    return real_.closeServiceHandle(manager);
  }
  platform::Error closeServiceHandle(platform::ServiceHandle service) override {
    return real_.closeServiceHandle(service);
  }

 private:
  platform::win32::Win32Services real_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  RefusingDeletion services;
  // Only services is named here, so the other members of the argument keep their defaults. The
  // pointer refers to a local, which lives until this call returns.
  return RunOnWindows(theApp, {.services = &services});
}
