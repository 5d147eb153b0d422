#include "fake/fake_processes.h"

#include "fake/wide_text.h"

namespace fake {

platform::Error FakeProcesses::createProcess(
    const platform::CreateProcessRequest& request,
    platform::ProcessInformation& information) {
  ProcessLaunch launch;
  if (request.applicationName != nullptr) {
    launch.applicationName = request.applicationName;
  }
  launch.commandLine =
      request.commandLine == nullptr ? u"" : request.commandLine;
  launch.creationFlags = request.creationFlags;
  launch.startupInfoSize = request.startupInfoSize;
  Invocation call(
      context_, "CreateProcessW",
      {launch.applicationName ? narrow(*launch.applicationName) : "(null)",
       narrow(launch.commandLine), hex(launch.creationFlags),
       std::to_string(launch.startupInfoSize)});
  information = {};
  launch.result = call.fault();
  launches_.push_back(launch);
  return call.complete([&] {
    information.process.value = context_.handles.open(HandleKind::Process);
    information.thread.value = context_.handles.open(HandleKind::Thread);
    information.processId = nextId_++;
    information.threadId = nextId_++;
    if (started_) {
      started_(launch);
    }
    return platform::kErrorSuccess;
  });
}

platform::Error FakeProcesses::closeHandle(platform::KernelHandle handle) {
  const std::optional<HandleKind> kind = context_.handles.kindOf(handle.value);
  const bool kernel = kind == HandleKind::Process || kind == HandleKind::Thread;
  Invocation call(context_, "CloseHandle",
                  {kernel ? (kind == HandleKind::Process ? "process" : "thread")
                          : "unknown",
                   hex(handle.value)});
  return call.complete([&] {
    const bool closed = context_.handles.close(
        kernel ? *kind : HandleKind::Process, handle.value);
    return closed ? platform::kErrorSuccess : platform::kErrorInvalidHandle;
  });
}

}  // namespace fake
