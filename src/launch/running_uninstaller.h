// The outside uninstaller already running, in any session: the program
// never starts a second one beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/processes.h"
#include "platform/system_info.h"
#include "platform/types.h"
#include "report/report.h"

namespace launch {

// One found running: its process, its session and when it was created
// (nothing where they cannot be read).
struct RunningUninstaller {
  std::uint32_t processId = 0;
  std::optional<std::uint32_t> session;
  std::optional<std::uint64_t> createdAt;  // a FILETIME, UTC
  // Found by its name in the list alone: its image could not be read.
  bool byNameOnly = false;
};

struct RunningLookup {
  // The list could not be taken (or walked to its end): nothing is known.
  platform::Error listError = platform::kErrorSuccess;
  std::optional<RunningUninstaller> found;
};

// Takes the process list (every session at once) and looks for a process
// whose image is the uninstaller's own path (applicationName), compared
// without regard to case as file names compare, the image taken out of the
// long-path form. Each process is opened with the least access that reads
// its image and its creation time (PROCESS_QUERY_LIMITED_INFORMATION). A
// process whose image cannot be read counts when its name in the list is
// the uninstaller's file name: it may be the one. When it was started is
// read from the machine (GetProcessTimes), so the program keeps no record
// of its own start.
[[nodiscard]] RunningLookup FindRunningUninstaller(
    platform::Processes& processes, platform::SystemInfo& system,
    const std::u16string& applicationName);

// "process 1234, session 0, running since 2024-05-17 12:00:00 UTC".
[[nodiscard]] std::string RunningText(const RunningUninstaller& running);

}  // namespace launch
