/*
 * Gathers one implementation per platform area, the caller's replacement where one is given, and
 * runs the application on that set, passing the frame's result back as the exit status.
 */
#include "run_on_windows.h"

#include "platform/win32/win32_platform.h"

int RunOnWindows(frame::CWinApp& app, const PlatformOverrides& overrides) {
  platform::win32::Win32Services services;
  platform::win32::Win32Registry registry;
  platform::win32::Win32Files files;
  platform::win32::Win32Processes processes;
  platform::win32::Win32Clock clock;
  platform::win32::Win32Desktop desktop;
  platform::win32::Win32SetupLibrary setupLibrary;
  platform::win32::Win32NewFiles newFiles;
  platform::win32::Win32SystemInfo systemInfo;
  platform::win32::Win32Synchronization synchronization;
  platform::win32::Win32EventLog eventLog;
  // Filled by position, so this order must match Platform's members. Files, processes, setup
  // library and event log have no replacement. The local objects must outlive the run, which they
  // do because frame::Run is called before they leave scope.
  platform::Platform platform{
      overrides.services != nullptr ? *overrides.services : services,
      overrides.registry != nullptr ? *overrides.registry : registry,
      files,
      processes,
      overrides.clock != nullptr ? *overrides.clock : clock,
      overrides.desktop != nullptr ? *overrides.desktop : desktop,
      setupLibrary,
      overrides.newFiles != nullptr ? *overrides.newFiles : newFiles,
      overrides.systemInfo != nullptr ? *overrides.systemInfo : systemInfo,
      overrides.synchronization != nullptr ? *overrides.synchronization
                                           : synchronization,
      eventLog};
  return frame::Run(app, platform);
}
