#include "launch/launch_uninstaller.h"

#include <vector>

#include "platform/handles.h"

namespace launch {

platform::Error LaunchUninstaller(platform::Processes& processes,
                                  const UninstallCommand& command) {
  // Process creation may write into the command line: hand it a copy.
  std::vector<char> commandLine(command.commandLine.begin(),
                                command.commandLine.end());
  commandLine.push_back('\0');

  platform::CreateProcessRequest request;
  request.applicationName = command.applicationName.c_str();
  request.commandLine = commandLine.data();
  request.creationFlags = platform::kDetachedProcess;
  request.startupInfoSize = processes.startupInfoSize();

  platform::ProcessInformation information;
  const platform::Error error = processes.createProcess(request, information);
  if (error != platform::kErrorSuccess) {
    return error;
  }
  platform::KernelOwner process(processes, information.process);
  platform::KernelOwner thread(processes, information.thread);
  // Released thread first, then process; the uninstaller is not waited for.
  thread.reset();
  process.reset();
  return platform::kErrorSuccess;
}

}  // namespace launch
