// Runs an application on the real Windows platform.
#pragma once

#include "frame/app.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/new_files.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/synchronization.h"
#include "platform/system_info.h"

// Areas of the platform a test or benchmark build of the program replaces; null
// means the real Windows implementation.
struct PlatformOverrides {
  platform::Services* services = nullptr;
  platform::Desktop* desktop = nullptr;
  platform::Registry* registry = nullptr;
  platform::NewFiles* newFiles = nullptr;
  platform::SystemInfo* systemInfo = nullptr;
  platform::Synchronization* synchronization = nullptr;
  platform::Clock* clock = nullptr;
};

// Builds the Windows implementation of every area (but the overridden
// ones), runs the application through the frame and returns its exit
// status.
int RunOnWindows(frame::CWinApp& app, const PlatformOverrides& overrides = {});
