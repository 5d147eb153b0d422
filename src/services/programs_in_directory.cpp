/*
 * Finds the processes whose image lies below given directories and puts the result into words.
 * FindProgramsInDirectory takes a snapshot of the process list, walks it and hands the entries,
 * except this process's own, to Look, which reads the image path and files the process as running,
 * unread or neither. ProgramsLine writes the outcome to the report, ProgramsSeenIn returns it
 * alone and ProgramsRemainIn returns it as text. Each of the three takes a fresh snapshot, so
 * their answers can differ within one run.
 */
#include "services/programs_in_directory.h"

#include <string_view>

#include "paths/full_path.h"
#include "platform/handles.h"
#include "product/constants.h"
#include "report/bounded_list.h"
#include "report/report_text.h"

namespace services {

namespace {

// Whether the image lies below the directory (both in the shown form), on
// a path boundary, without regard to case as file names compare.
bool IsBelow(platform::SystemInfo& system, const std::u16string& image,
             const std::u16string& directory) {
  // The size test comes before the index, which keeps it in range. The backslash test stops
  // C:\Agent from matching C:\Agent2\a.exe, where index 8 holds '2'. Directories must come without
  // a trailing backslash, because the separator is looked for just after them.
  if (directory.empty() || image.size() <= directory.size() ||
      image[directory.size()] != u'\\') {
    return false;
  }
  return system.compareStringOrdinal(
             std::u16string_view(image).substr(0, directory.size()), directory,
             true) == platform::kCstrEqual;
}

// The image path of one process, read with the least access that reads it.
platform::Error ReadImage(platform::Processes& processes,
                          std::uint32_t processId, std::u16string& image) {
  // The owner holds the handle through the query and releases it on either return.
  platform::KernelOwner process(processes);
  const platform::Error openError =
      processes.openProcess(platform::kProcessQueryLimitedInformation, false,
                            processId, process.receive());
  if (openError != platform::kErrorSuccess) {
    return openError;
  }
  return processes.queryFullProcessImageName(
      process.get(), platform::kProcessNameWin32, image);
}

// Sorts one entry of the list into what was found.
void Look(platform::Processes& processes, platform::SystemInfo& system,
          const std::vector<std::u16string>& directories,
          const platform::ProcessEntry& entry, ProgramsInDirectory& found) {
  // Counted before the image is read, so processes that have ended or cannot be read are part of
  // the "looked at" number.
  ++found.looked;
  std::u16string image;
  const platform::Error error = ReadImage(processes, entry.processId, image);
  if (error == platform::kErrorInvalidParameter) {
    return;  // it ended since the list was taken
  }
  if (error != platform::kErrorSuccess) {
    found.unread.push_back({entry.exeFile, entry.processId, error});
    return;
  }
  // Only the comparison uses the shown form; the entry stored below keeps the path as it was read.
  const std::u16string plain = paths::ShownForm(image);
  for (const std::u16string& directory : directories) {
    if (IsBelow(system, plain, directory)) {
      RunningProgram program{image, entry.processId, std::nullopt,
                             platform::kErrorSuccess};
      std::uint32_t session = 0;
      // A failed session read does not drop the program: session stays empty and ProgramText shows
      // the error in its place.
      program.sessionError =
          system.processIdToSessionId(entry.processId, session);
      if (program.sessionError == platform::kErrorSuccess) {
        program.session = session;
      }
      found.running.push_back(std::move(program));
      // One match is enough, so a program below two of the directories is listed once.
      return;
    }
  }
}

// "\"C:\Agent\admin.exe\" (process 1234, session 1)".
std::string ProgramText(const report::Report& report,
                        const RunningProgram& program) {
  return "\"" + report::Utf8(program.image) + "\" (process " +
         std::to_string(program.processId) + ", session " +
         (program.session
              ? std::to_string(*program.session)
              : "unknown: " + report.ErrorText(program.sessionError)) +
         ")";
}

}  // namespace

ProgramsInDirectory FindProgramsInDirectory(
    platform::Processes& processes, platform::SystemInfo& system,
    const std::vector<std::u16string>& directories) {
  ProgramsInDirectory found;
  platform::KernelOwner snapshot(processes);
  found.listError = processes.createToolhelp32Snapshot(
      platform::kTh32csSnapProcess, 0, snapshot.receive());
  if (found.listError != platform::kErrorSuccess) {
    return found;
  }
  // This process is left out, so a run started from one of the directories does not report itself.
  const std::uint32_t self = system.getCurrentProcessId();
  platform::ProcessEntry entry;
  platform::Error error = processes.process32First(snapshot.get(), entry);
  for (; error == platform::kErrorSuccess;
       error = processes.process32Next(snapshot.get(), entry)) {
    if (entry.processId != self) {
      Look(processes, system, directories, entry, found);
    }
  }
  // The loop ends only on an error, and kErrorNoMoreFiles is the normal one. Any other goes into
  // listError, while the entries gathered so far stay in found.
  if (error != platform::kErrorNoMoreFiles) {
    found.listError = error;
  }
  return found;
}

ProgramsSeen ProgramsLine(platform::Platform& platform, report::Report& report,
                          const std::vector<std::u16string>& directories) {
  const std::string prefix = "Programs running from the install directory: ";
  if (directories.empty()) {
    report.Line(prefix + "not looked for (no install directory to look in)");
    return ProgramsSeen::kNotLookedFor;
  }
  const ProgramsInDirectory found = FindProgramsInDirectory(
      platform.processes, platform.systemInfo, directories);
  // A walk that broke off halfway also ends here: programs already found are not named, since the
  // count would be incomplete.
  if (found.listError != platform::kErrorSuccess) {
    report.Line(prefix + "unknown: the process list could not be read " +
                report.InParens(found.listError));
    return ProgramsSeen::kUnknown;
  }
  const std::string looked = std::to_string(found.looked) +
                             (found.looked == 1 ? " process" : " processes") +
                             " looked at";
  if (found.running.empty()) {
    report.Line(prefix + "none (" + looked + ")");
  } else {
    report.Line(prefix + std::to_string(found.running.size()) + " (of " +
                looked +
                "); they keep their files from the outside "
                "uninstaller while they run");
    report::BoundedList list(report);
    for (const RunningProgram& program : found.running) {
      list.Add(ProgramText(report, program));
    }
  }
  if (!found.unread.empty()) {
    report.Line(prefix +
                "images not read: " + std::to_string(found.unread.size()) +
                " (not counted: the system gives no image to read for some "
                "of its own processes)");
    report::BoundedList list(report);
    for (const UnreadImage& unread : found.unread) {
      list.Add("\"" + report::Utf8(unread.exeFile) + "\" (process " +
               std::to_string(unread.processId) +
               "): " + report.ErrorText(unread.error));
    }
  }
  // Unread images do not change the answer: with none running and three unread it is still kNone.
  return found.running.empty() ? ProgramsSeen::kNone : ProgramsSeen::kRunning;
}

ProgramsSeen ProgramsSeenIn(platform::Platform& platform,
                            const std::vector<std::u16string>& directories) {
  if (directories.empty()) {
    return ProgramsSeen::kNotLookedFor;
  }
  const ProgramsInDirectory found = FindProgramsInDirectory(
      platform.processes, platform.systemInfo, directories);
  if (found.listError != platform::kErrorSuccess) {
    return ProgramsSeen::kUnknown;
  }
  return found.running.empty() ? ProgramsSeen::kNone : ProgramsSeen::kRunning;
}

// The report only supplies error text here and gets no line; when it is not active, errors read as
// "error N" alone. The second string is empty when nothing was looked for or nothing runs, and
// names the programs when some run or the list is unknown.
ProgramsRemain ProgramsRemainIn(
    platform::Platform& platform, const report::Report& report,
    const std::vector<std::u16string>& directories) {
  if (directories.empty()) {
    return {"not looked for (no install directory)", ""};
  }
  const ProgramsInDirectory found = FindProgramsInDirectory(
      platform.processes, platform.systemInfo, directories);
  const std::string name = "programs running from the install directory";
  if (found.listError != platform::kErrorSuccess) {
    return {"unknown (" + report.ErrorText(found.listError) + ")",
            name + " unknown"};
  }
  if (found.running.empty()) {
    return {"none", ""};
  }
  std::string text = std::to_string(found.running.size()) + " (";
  for (std::size_t i = 0; i < found.running.size(); ++i) {
    // Reached only when there are more programs than the limit. With a limit of 5 and seven
    // programs, i is 5 here, so the text ends in ", ... and 2 more".
    if (i == product::kReportListEntries) {
      text += ", ... and " + std::to_string(found.running.size() - i) + " more";
      break;
    }
    text += (i == 0 ? "" : ", ") + ProgramText(report, found.running[i]);
  }
  return {text + ")", name};
}

}  // namespace services
