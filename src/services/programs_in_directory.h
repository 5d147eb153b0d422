// The programs that run from the install directory, in every session: the
// outside uninstaller cannot remove a file a running program holds, and
// the administration program's window cannot be asked to close from a
// session that does not see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "report/report.h"

namespace services {

// A process whose image lies in the directory.
struct RunningProgram {
  std::u16string image;  // its full path, as the system gives it
  std::uint32_t processId = 0;
  std::optional<std::uint32_t> session;  // nothing when it cannot be read
  platform::Error sessionError = platform::kErrorSuccess;
};

// A process whose image path could not be read, by its name in the list.
struct UnreadImage {
  std::u16string exeFile;
  std::uint32_t processId = 0;
  platform::Error error = platform::kErrorSuccess;
};

struct ProgramsInDirectory {
  // The list could not be taken (or walked to its end): nothing is known.
  platform::Error listError = platform::kErrorSuccess;
  std::size_t looked = 0;  // processes looked at, this one not counted
  std::vector<RunningProgram> running;
  std::vector<UnreadImage> unread;
};

// Takes the process list (a toolhelp snapshot, every session at once) and
// reads each process's image path with the least access that reads it
// (PROCESS_QUERY_LIMITED_INFORMATION). A process runs from the directory
// when its image path lies below it on a path boundary ("C:\Agent2\x.exe"
// is not in "C:\Agent"), compared code unit by code unit without regard to
// case as file names compare, the image taken out of the long-path form.
// The directories are the places the install directory is known by, in
// the shown form: as written and where it leads (every link and short name
// resolved). This program's own process is left out: administrators may
// start it from there.
[[nodiscard]] ProgramsInDirectory FindProgramsInDirectory(
    platform::Processes& processes, platform::SystemInfo& system,
    const std::vector<std::u16string>& directories);

// The report's line, before the outside uninstaller starts:
//   Programs running from the install directory: none (N processes looked
//     at)
//   Programs running from the install directory: 2: "C:\Agent\admin.exe"
//     (process 1234, session 1), ...
// and, when some images could not be read, "; images not read: N (the
// first 10 by name, process and error)".
// Looks in the directory to clean, and writes "not looked for (no install
// directory to look in)" when there is none. Read whether or not the
// report is active: what the run keeps for the next one depends on it.
enum class ProgramsSeen {
  kNotLookedFor,  // no install directory to look in
  kNone,
  kRunning,
  kUnknown,  // the process list could not be read
};
[[nodiscard]] ProgramsSeen ProgramsLine(
    platform::Platform& platform, report::Report& report,
    const std::vector<std::u16string>& directories);

// Read anew, with no line: whether any program runs from the directories.
[[nodiscard]] ProgramsSeen ProgramsSeenIn(
    platform::Platform& platform,
    const std::vector<std::u16string>& directories);

// For the Remains line, read anew: "none", the programs as in the line
// above, or "not looked for (no install directory)"; and for the Result,
// "programs running from the install directory" when any runs, with
// "unknown" after it when the list could not be taken.
struct ProgramsRemain {
  std::string text;
  std::string remaining;
};
[[nodiscard]] ProgramsRemain ProgramsRemainIn(
    platform::Platform& platform, const report::Report& report,
    const std::vector<std::u16string>& directories);

}  // namespace services
