/*
 * Walks one snapshot of the system's processes and stops at the first that counts as the
 * uninstaller. FindRunningUninstaller drives the walk and hands each entry except its own process
 * to Look, which compares full image paths where it can and bare file names where it cannot. A
 * creation time or session that cannot be read leaves just that field empty, while a failed walk
 * is told apart through listError. RunningText turns a find into report text, with its date from
 * FileTimeText.
 */
#include "launch/running_uninstaller.h"

#include <string_view>

#include "paths/full_path.h"
#include "platform/handles.h"
#include "report/report_text.h"

namespace launch {

namespace {

// A comparison that fails counts as a difference, since only kCstrEqual is taken as a match.
bool SameName(platform::SystemInfo& system, std::u16string_view one,
              std::u16string_view other) {
  return system.compareStringOrdinal(one, other, true) == platform::kCstrEqual;
}

// A path without a backslash is returned whole; one that ends in a backslash gives an empty name.
std::u16string_view FileName(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Whether the process is the uninstaller; what it is, when it is.
std::optional<RunningUninstaller> Look(platform::Processes& processes,
                                       platform::SystemInfo& system,
                                       const std::u16string& applicationName,
                                       const platform::ProcessEntry& entry) {
  platform::KernelOwner process(processes);
  platform::Error error =
      processes.openProcess(platform::kProcessQueryLimitedInformation, false,
                            entry.processId, process.receive());
  if (error == platform::kErrorInvalidParameter) {
    return std::nullopt;  // it ended since the list was taken
  }
  std::u16string image;
  if (error == platform::kErrorSuccess) {
    error = processes.queryFullProcessImageName(
        process.get(), platform::kProcessNameWin32, image);
  }
  RunningUninstaller running;
  running.processId = entry.processId;
  // A readable image decides alone: a program of the same name in another directory is turned down
  // here and never reaches the name check below.
  if (error == platform::kErrorSuccess) {
    if (!SameName(system, paths::ShownForm(image), applicationName)) {
      return std::nullopt;
    }
  } else if (SameName(system, entry.exeFile, FileName(applicationName))) {
    running.byNameOnly = true;
  } else {
    return std::nullopt;
  }
  // The open can succeed where the image query failed, so a find by name only may still get its
  // time. Without a handle createdAt stays empty.
  if (process.valid()) {
    platform::ProcessTimes times;
    if (processes.getProcessTimes(process.get(), times) ==
        platform::kErrorSuccess) {
      running.createdAt = times.creationTime;
    }
  }
  std::uint32_t session = 0;
  if (system.processIdToSessionId(entry.processId, session) ==
      platform::kErrorSuccess) {
    running.session = session;
  }
  return running;
}

// A FILETIME as "YYYY-MM-DD hh:mm:ss UTC": the date from the days counted
// from 0000-03-01 in 400-year eras of the Gregorian calendar.
std::string FileTimeText(std::uint64_t fileTime) {
  constexpr std::uint64_t kTicksPerSecond = 10000000;
  // 1601-01-01 is 134774 days before 1970-01-01, which is 719468 days
  // after 0000-03-01, where the conversion counts from.
  constexpr std::int64_t kDays1601From0000March = 719468 - 134774;
  const std::uint64_t seconds = fileTime / kTicksPerSecond;
  const auto days = static_cast<std::int64_t>(seconds / 86400);
  const std::uint64_t inDay = seconds % 86400;
  // A fileTime of 0 gives days = 0 and z = 584694, which is era 4 and day 306 of that era.
  const std::int64_t z = days + kDays1601From0000March;
  const std::int64_t era = z / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // The corrections take out the leap days passed so far, so that dividing by 365 does not run
  // ahead: the era's last day, 146096, gives year 399 and not 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Counting years from March puts the leap day last, so the month lengths follow one fixed
  // pattern. Day 306 gives index 10 and day 306 - 306 + 1 = 1, the first of January.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February belong to the next calendar year: 0 + 4 * 400 + 1 = 1601.
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return std::to_string(year) + "-" +
         report::Padded(static_cast<std::uint32_t>(month), 2) + "-" +
         report::Padded(static_cast<std::uint32_t>(day), 2) + " " +
         report::Padded(static_cast<std::uint32_t>(inDay / 3600), 2) + ":" +
         report::Padded(static_cast<std::uint32_t>(inDay / 60 % 60), 2) + ":" +
         report::Padded(static_cast<std::uint32_t>(inDay % 60), 2) + " UTC";
}

}  // namespace

RunningLookup FindRunningUninstaller(platform::Processes& processes,
                                     platform::SystemInfo& system,
                                     const std::u16string& applicationName) {
  RunningLookup lookup;
  platform::KernelOwner snapshot(processes);
  lookup.listError = processes.createToolhelp32Snapshot(
      platform::kTh32csSnapProcess, 0, snapshot.receive());
  if (lookup.listError != platform::kErrorSuccess) {
    return lookup;
  }
  const std::uint32_t self = system.getCurrentProcessId();
  platform::ProcessEntry entry;
  platform::Error error = processes.process32First(snapshot.get(), entry);
  for (; error == platform::kErrorSuccess;
       error = processes.process32Next(snapshot.get(), entry)) {
    if (entry.processId == self) {
      continue;
    }
    lookup.found = Look(processes, system, applicationName, entry);
    if (lookup.found) {
      return lookup;
    }
  }
  // kErrorNoMoreFiles is the normal end of the walk. After another error entries may have been
  // missed, so an empty found proves that none runs only while listError is kErrorSuccess.
  if (error != platform::kErrorNoMoreFiles) {
    lookup.listError = error;
  }
  return lookup;
}

std::string RunningText(const RunningUninstaller& running) {
  std::string text = "process " + std::to_string(running.processId) +
                     ", session " +
                     (running.session ? std::to_string(*running.session)
                                      : std::string("unknown"));
  if (running.createdAt) {
    text += ", running since " + FileTimeText(*running.createdAt);
  }
  if (running.byNameOnly) {
    text += ", known by its name only: its image could not be read";
  }
  return text;
}

}  // namespace launch
