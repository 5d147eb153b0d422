// The whole platform port, built once by the entry point (or a test) and
// handed to the application object.
#pragma once

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/new_files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/setup_library.h"
#include "platform/synchronization.h"
#include "platform/system_info.h"

namespace platform {

struct Platform {
  Services& services;
  Registry& registry;
  Files& files;
  Processes& processes;
  Clock& clock;
  Desktop& desktop;
  SetupLibrary& setupLibrary;
  // For the run report: a new file and the facts written into it.
  NewFiles& newFiles;
  SystemInfo& systemInfo;
  // The named mutex that keeps runs on one machine apart.
  Synchronization& synchronization;
  // The run's entry in the Application event log.
  EventLog& eventLog;
};

}  // namespace platform
