#include "launch/launch_uninstaller.h"

#include "platform/handles.h"

namespace launch {

void LaunchUninstaller(platform::Processes& processes,
                       app::UninstallState& state) {
  platform::CreateProcessRequest request;
  request.applicationName = state.applicationName;
  request.commandLine = state.commandLine;
  request.creationFlags = platform::kDetachedProcess;
  request.startupInfoSize = processes.startupInfoSize();

  platform::ProcessInformation information;
  if (processes.createProcess(request, information) !=
      platform::kErrorSuccess) {
    return;
  }
  // Declared process first, so the thread handle is released first.
  platform::KernelOwner process(processes);
  process.receive() = information.process;
  platform::KernelOwner thread(processes);
  thread.receive() = information.thread;
}

}  // namespace launch
