// The uninstaller on a desktop where the progress dialog cannot be created
// (as when its template is missing); everything else is the real platform.
#include <windows.h>

#include "app/uninstall_app.h"
#include "platform/win32/win32_platform.h"
#include "run_on_windows.h"

CUninstallApp theApp;

namespace {

class NoDialogs final : public platform::win32::Win32Desktop {
 public:
  platform::Error createDialog(std::uint16_t /*templateId*/,
                               platform::WindowHandle /*parent*/,
                               platform::DialogProcedure& /*procedure*/,
                               platform::WindowHandle& dialog) override {
    dialog = {};
    return ERROR_RESOURCE_NAME_NOT_FOUND;
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  NoDialogs desktop;
  return RunOnWindows(theApp, {.desktop = &desktop});
}
