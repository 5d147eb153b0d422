// The Windows entry point: the one application object, run on the real
// platform.
#include <windows.h>

#include "app/uninstall_app.h"
#include "run_on_windows.h"

CUninstallApp theApp;

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  return RunOnWindows(theApp);
}
