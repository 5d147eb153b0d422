#include "launch/launch_uninstaller.h"

#include <string>
#include <vector>

#include "platform/handles.h"
#include "product/constants.h"
#include "product/resource_ids.h"
#include "report/report_text.h"

namespace launch {

Created CreateUninstaller(platform::Processes& processes,
                          const UninstallCommand& command,
                          std::uint32_t creationFlags) {
  // Process creation may write into the command line: hand it a copy.
  std::vector<char16_t> commandLine(command.commandLine.begin(),
                                    command.commandLine.end());
  commandLine.push_back(u'\0');

  platform::CreateProcessRequest request;
  request.applicationName = command.applicationName.c_str();
  request.commandLine = commandLine.data();
  request.creationFlags = creationFlags;
  request.startupInfoSize = processes.startupInfoSize();
  platform::ProcessInformation information;
  Created created(processes);
  created.error = processes.createProcess(request, information);
  if (created.error == platform::kErrorSuccess) {
    created.process.reset(information.process);
    created.thread.reset(information.thread);
  }
  return created;
}

// Takes the error as a value, so one line serves success and failure alike. The command line is
// turned into UTF-8 for the report alone; the process gets the UTF-16 text.
void StartLine(report::Report& report, platform::Error error,
               const UninstallCommand& command) {
  report.Line(std::string("Outside uninstaller: ") +
              (error == platform::kErrorSuccess
                   ? std::string("started")
                   : "did not start " + report.InParens(error)) +
              "; command line: " + report::Utf8(command.commandLine));
}

void NotResumedLine(report::Report& report, platform::Error resumed,
                    platform::Error ended, const UninstallCommand& command) {
  report.Line(
      "Outside uninstaller: did not start: created suspended, its resume "
      "refused " +
      report.InParens(resumed) +
      (ended == platform::kErrorSuccess
           ? std::string("; the suspended process was ended")
           : "; the suspended process could not be ended " +
                 report.InParens(ended)) +
      "; command line: " + report::Utf8(command.commandLine));
}

namespace {

// Starts the process; its error when it did not start.
platform::Error Start(platform::Processes& processes,
                      const UninstallCommand& command) {
  Created created =
      CreateUninstaller(processes, command, platform::kDetachedProcess);
  // Released thread first, then process; the uninstaller is not waited for.
  created.thread.reset();
  created.process.reset();
  return created.error;
}

std::string NoCommandText(NoCommand reason) {
  switch (reason) {
    case NoCommand::kNoInstallPath:
      return "no install directory";
    case NoCommand::kNoWindowsDirectory:
      return "the Windows directory did not fit its " +
             std::to_string(product::kWindowsDirectoryCapacity) +
             "-character buffer";
    case NoCommand::kNoUninstallerName:
      return "the uninstaller's name (string " +
             std::to_string(IDS_UNINSTALLER_EXE) + ") is missing";
    case NoCommand::kTooLong:
      return "the uninstaller's path or command line did not fit its buffer";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "?";
}

}  // namespace

bool LaunchUninstaller(platform::Processes& processes, report::Report& report,
                       const UninstallCommand& command) {
  const platform::Error error = Start(processes, command);
  // Reported before the result is returned, so a failed start leaves its line too.
  StartLine(report, error, command);
  return error == platform::kErrorSuccess;
}

void NoCommandLine(report::Report& report, NoCommand reason) {
  report.Line("Outside uninstaller: not started: no command line (" +
              NoCommandText(reason) + ")");
}

}  // namespace launch
