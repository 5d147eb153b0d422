// The Windows entry point: the one application object, run on the real
// platform.
#include <windows.h>

#include "app/uninstall_app.h"
#include "platform/win32/entry.h"
#include "platform/win32/win32_platform.h"

CUninstallApp theApp;

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  platform::win32::Win32Services services;
  return platform::win32::RunOnWindows(theApp, services);
}
