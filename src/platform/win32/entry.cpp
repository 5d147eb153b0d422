/*
 * Holds the Windows areas as locals and lends them to the frame by way of Platform, so they live
 * for the whole run and are gone once it returns.
 */
#include "platform/win32/entry.h"

#include "platform/win32/setup_library_import.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

int RunOnWindows(frame::CWinApp& app, Services& services) {
  Win32Registry registry;
  Win32Files files;
  Win32Processes processes;
  Win32Clock clock;
  Win32Desktop desktop;
  Win32SetupLibrary setupLibrary;
  Platform platform{services, registry, files,       processes,
                    clock,    desktop,  setupLibrary};
  return frame::Run(app, platform);
}

}  // namespace platform::win32
