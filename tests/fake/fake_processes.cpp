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

namespace {

const char* kernelKindName(std::optional<HandleKind> kind) {
  switch (kind.value_or(HandleKind::Key)) {
    case HandleKind::Process:
      return "process";
    case HandleKind::Thread:
      return "thread";
    case HandleKind::Snapshot:
      return "snapshot";
    default:
      return "unknown";
  }
}

// The part of a path after its last backslash, as the list's szExeFile.
std::u16string fileName(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

constexpr std::uint32_t kProcessQueryInformation = 0x0400;

// The snapshot's entry at next, which then moves on; 18 past the last.
platform::Error take(const std::vector<RunningProcess>& processes,
                     std::size_t& next, platform::ProcessEntry& entry) {
  if (next >= processes.size()) {
    return platform::kErrorNoMoreFiles;
  }
  const RunningProcess& process = processes[next++];
  entry.processId = process.processId;
  entry.parentProcessId = process.parentProcessId;
  entry.exeFile = fileName(process.imagePath);
  return platform::kErrorSuccess;
}

}  // namespace

platform::Error FakeProcesses::closeHandle(platform::KernelHandle handle) {
  const std::optional<HandleKind> kind = context_.handles.kindOf(handle.value);
  const char* name = kernelKindName(kind);
  Invocation call(context_, "CloseHandle", {name, hex(handle.value)});
  return call.complete([&] {
    const bool kernel = std::string(name) != "unknown";
    const bool closed = context_.handles.close(
        kernel ? *kind : HandleKind::Process, handle.value);
    if (closed) {
      snapshots_.erase(handle.value);
      opened_.erase(handle.value);
    }
    return closed ? platform::kErrorSuccess : platform::kErrorInvalidHandle;
  });
}

platform::Error FakeProcesses::createToolhelp32Snapshot(
    std::uint32_t flags, std::uint32_t processId,
    platform::KernelHandle& snapshot) {
  Invocation call(context_, "CreateToolhelp32Snapshot",
                  {hex(flags), std::to_string(processId)});
  snapshot = {};
  return call.complete([&] {
    if (flags != platform::kTh32csSnapProcess) {
      return platform::kErrorInvalidParameter;  // only the process list
    }
    Snapshot copy;
    for (const auto& [id, process] : running_) {
      copy.processes.push_back(process);
    }
    snapshot.value = context_.handles.open(HandleKind::Snapshot);
    snapshots_[snapshot.value] = std::move(copy);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeProcesses::process32First(platform::KernelHandle snapshot,
                                              platform::ProcessEntry& entry) {
  Invocation call(context_, "Process32FirstW", {hex(snapshot.value)});
  return call.complete([&] {
    const auto found = snapshots_.find(snapshot.value);
    if (found == snapshots_.end()) {
      return platform::kErrorInvalidHandle;
    }
    found->second.next = 0;
    return take(found->second.processes, found->second.next, entry);
  });
}

platform::Error FakeProcesses::process32Next(platform::KernelHandle snapshot,
                                             platform::ProcessEntry& entry) {
  Invocation call(context_, "Process32NextW", {hex(snapshot.value)});
  return call.complete([&] {
    const auto found = snapshots_.find(snapshot.value);
    if (found == snapshots_.end()) {
      return platform::kErrorInvalidHandle;
    }
    return take(found->second.processes, found->second.next, entry);
  });
}

platform::Error FakeProcesses::openProcess(std::uint32_t access,
                                           bool inheritHandle,
                                           std::uint32_t processId,
                                           platform::KernelHandle& process) {
  Invocation call(
      context_, "OpenProcess",
      {hex(access), inheritHandle ? "1" : "0", std::to_string(processId)});
  process = {};
  return call.complete([&] {
    const auto found = running_.find(processId);
    if (found == running_.end()) {
      return platform::kErrorInvalidParameter;  // no such process (any more)
    }
    if (found->second.openError != platform::kErrorSuccess) {
      return found->second.openError;
    }
    process.value = context_.handles.open(HandleKind::Process);
    opened_[process.value] = {processId, access};
    return platform::kErrorSuccess;
  });
}

platform::Error FakeProcesses::queryFullProcessImageName(
    platform::KernelHandle process, std::uint32_t flags, std::u16string& path) {
  Invocation call(context_, "QueryFullProcessImageNameW",
                  {hex(process.value), std::to_string(flags)});
  path.clear();
  return call.complete([&] {
    const auto found = opened_.find(process.value);
    if (found == opened_.end()) {
      return platform::kErrorInvalidHandle;
    }
    const std::uint32_t access = found->second.second;
    if ((access & (platform::kProcessQueryLimitedInformation |
                   kProcessQueryInformation)) == 0) {
      return platform::kErrorAccessDenied;
    }
    if (flags != platform::kProcessNameWin32) {
      return platform::kErrorInvalidParameter;  // the native form: not modelled
    }
    // The image of a process that has ended since the open is still known.
    const auto running = running_.find(found->second.first);
    const RunningProcess& known = running != running_.end()
                                      ? running->second
                                      : ended_.at(found->second.first);
    if (known.imageError != platform::kErrorSuccess) {
      return known.imageError;
    }
    path = known.imagePath;
    return platform::kErrorSuccess;
  });
}

void FakeProcesses::addRunning(const RunningProcess& process) {
  running_[process.processId] = process;
  context_.otherSessions[process.processId] = process.sessionId;
}

void FakeProcesses::end(std::uint32_t processId) {
  const auto found = running_.find(processId);
  if (found != running_.end()) {
    ended_[processId] = found->second;
    running_.erase(found);
  }
  context_.otherSessions.erase(processId);
}

}  // namespace fake
