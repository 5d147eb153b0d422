#include "fake/fake_processes.h"

#include <algorithm>

#include "fake/wide_text.h"
#include "platform/synchronization.h"

namespace fake {

namespace {

constexpr std::uint32_t kProcessQueryInformation = 0x0400;
constexpr std::uint32_t kQueryAccess =
    platform::kProcessQueryLimitedInformation | kProcessQueryInformation;

}  // namespace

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
    lives_.push_back({life_, std::nullopt, 0, information.processId});
    startedHandles_[information.process.value] = lives_.size() - 1;
    livesById_[information.processId] = lives_.size() - 1;
    running_[information.processId] = {information.processId,
                                       0,
                                       launch.applicationName.value_or(u""),
                                       context_.sessionId,
                                       platform::kErrorSuccess,
                                       platform::kErrorSuccess,
                                       context_.now};
    context_.otherSessions[information.processId] = context_.sessionId;
    if ((request.creationFlags & platform::kCreateSuspended) != 0) {
      suspendedThreads_[information.thread.value] = lives_.size() - 1;
    } else {
      begin(lives_.size() - 1);
    }
    if (started_) {
      started_(launch);
    }
    return platform::kErrorSuccess;
  });
}

// True from the very moment of the end: begun at 100 and running 50 ms, it has ended by 150 but
// not by 149. A process not yet begun, or without a run length, does not end at any time.
bool FakeProcesses::Started::endsBy(std::uint64_t when) const {
  return began && life.runsForMs && *began + *life.runsForMs <= when;
}

// The process begins now; those it starts begin with it, in its job.
void FakeProcesses::begin(std::size_t index) {
  lives_[index].began = context_.now;
  // Copied because push_back below may reallocate lives_, which would leave a reference into it
  // dangling.
  const std::vector<ProcessLife> children = lives_[index].life.starts;
  for (const ProcessLife& child : children) {
    // A child gets the job its parent has at this moment, so assigning the parent later does not
    // bring the child in. Children have no handle, and what they would start themselves is not
    // begun.
    lives_.push_back({child, context_.now, lives_[index].job});
  }
}

FakeProcesses::Started* FakeProcesses::startedOf(std::uintptr_t handle) {
  const auto found = startedHandles_.find(handle);
  if (found != startedHandles_.end()) {
    return &lives_[found->second];
  }
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) {
    return nullptr;
  }
  const auto life = livesById_.find(opened->second.first);
  return life == livesById_.end() ? nullptr : &lives_[life->second];
}

void FakeProcesses::reap() {
  for (const auto& [processId, index] : livesById_) {
    if (lives_[index].endsBy(context_.now) && running_.count(processId) != 0) {
      end(processId);
    }
  }
}

std::size_t FakeProcesses::startedRunning() const {
  std::size_t running = 0;
  for (const Started& process : lives_) {
    // Suspended processes count as running, and so do children begun with their parent.
    running += process.endsBy(context_.now) ? 0 : 1;
  }
  return running;
}

platform::Error FakeProcesses::resumeThread(platform::KernelHandle thread) {
  Invocation call(context_, "ResumeThread", {hex(thread.value)});
  return call.complete([&] {
    if (!context_.handles.isOpen(HandleKind::Thread, thread.value)) {
      return platform::kErrorInvalidHandle;
    }
    const auto found = suspendedThreads_.find(thread.value);
    // The entry goes on the first resume, so a second one succeeds without restarting the process
    // or adding its children again.
    if (found != suspendedThreads_.end()) {
      begin(found->second);
      suspendedThreads_.erase(found);
    }
    return platform::kErrorSuccess;
  });
}

// The process ends now with the code given; one still suspended never
// began, and never will.
platform::Error FakeProcesses::terminateProcess(platform::KernelHandle process,
                                                std::uint32_t exitCode) {
  Invocation call(context_, "TerminateProcess",
                  {hex(process.value), std::to_string(exitCode)});
  return call.complete([&] {
    const auto found = startedHandles_.find(process.value);
    if (found == startedHandles_.end() ||
        !context_.handles.isOpen(HandleKind::Process, process.value)) {
      return platform::kErrorInvalidHandle;
    }
    Started& started = lives_[found->second];
    if (started.endsBy(context_.now)) {
      return platform::kErrorAccessDenied;  // as Windows: it has ended
    }
    for (auto thread = suspendedThreads_.begin();
         thread != suspendedThreads_.end(); ++thread) {
      if (thread->second == found->second) {
        suspendedThreads_.erase(thread);
        break;
      }
    }
    started.began = started.began.value_or(context_.now);
    started.life.runsForMs = context_.now - *started.began;
    started.life.exitCode = exitCode;
    return platform::kErrorSuccess;
  });
}

// The wait passes on the fake clock: to the process's end when that comes
// within it, else the whole time.
platform::Error FakeProcesses::waitForSingleObject(
    platform::KernelHandle process, std::uint32_t milliseconds,
    std::uint32_t& waitResult) {
  Invocation call(context_, "WaitForSingleObject",
                  {hex(process.value), std::to_string(milliseconds)});
  waitResult = platform::kWaitFailed;
  return call.complete([&] {
    const Started* started = startedOf(process.value);
    if (started == nullptr ||
        !context_.handles.isOpen(HandleKind::Process, process.value)) {
      return platform::kErrorInvalidHandle;
    }
    if (!granted(process.value, platform::kSynchronize)) {
      return platform::kErrorAccessDenied;
    }
    const std::uint64_t until = context_.now + milliseconds;
    if (started->endsBy(until)) {
      context_.now =
          std::max(context_.now, *started->began + *started->life.runsForMs);
      waitResult = platform::kWaitObject0;
    } else {
      context_.now = until;
      waitResult = platform::kWaitTimeout;
    }
    reap();
    return platform::kErrorSuccess;
  });
}

platform::Error FakeProcesses::getExitCodeProcess(
    platform::KernelHandle process, std::uint32_t& exitCode) {
  Invocation call(context_, "GetExitCodeProcess", {hex(process.value)});
  exitCode = 0;
  return call.complete([&] {
    const Started* started = startedOf(process.value);
    if (started == nullptr ||
        !context_.handles.isOpen(HandleKind::Process, process.value)) {
      return platform::kErrorInvalidHandle;
    }
    if (!granted(process.value, kQueryAccess)) {
      return platform::kErrorAccessDenied;
    }
    exitCode = started->endsBy(context_.now) ? started->life.exitCode
                                             : platform::kStillActive;
    return platform::kErrorSuccess;
  });
}

// The creation time of a listed process (one that has ended too), and
// its end once it has ended.
platform::Error FakeProcesses::getProcessTimes(platform::KernelHandle process,
                                               platform::ProcessTimes& times) {
  Invocation call(context_, "GetProcessTimes", {hex(process.value)});
  times = {};
  return call.complete([&] {
    if (!context_.handles.isOpen(HandleKind::Process, process.value)) {
      return platform::kErrorInvalidHandle;
    }
    if (!granted(process.value, kQueryAccess)) {
      return platform::kErrorAccessDenied;
    }
    const Started* started = startedOf(process.value);
    std::uint32_t processId = started != nullptr ? started->processId : 0;
    const auto opened = opened_.find(process.value);
    if (opened != opened_.end()) {
      processId = opened->second.first;
    }
    const auto running = running_.find(processId);
    const auto ended = ended_.find(processId);
    if (running == running_.end() && ended == ended_.end()) {
      return platform::kErrorInvalidHandle;
    }
    const RunningProcess& known =
        running != running_.end() ? running->second : ended->second;
    times.creationTime = kStartUpFileTime + known.beganAtMs * 10000;
    if (started != nullptr && started->endsBy(context_.now)) {
      times.exitTime = kStartUpFileTime +
                       (*started->began + *started->life.runsForMs) * 10000;
    }
    return platform::kErrorSuccess;
  });
}

// Whether the handle holds the access: one createProcess gave holds all,
// one OpenProcess gave what it was opened with.
bool FakeProcesses::granted(std::uintptr_t handle, std::uint32_t access) const {
  const auto opened = opened_.find(handle);
  return opened == opened_.end() || (opened->second.second & access) != 0;
}

platform::Error FakeProcesses::createJobObject(platform::KernelHandle& job) {
  Invocation call(context_, "CreateJobObjectW", {"(null)", "(null)"});
  job = {};
  return call.complete([&] {
    job.value = context_.handles.open(HandleKind::Job);
    return platform::kErrorSuccess;
  });
}

// A process already in a job of its own stays there (one job each, as
// before Windows 8).
platform::Error FakeProcesses::assignProcessToJobObject(
    platform::KernelHandle job, platform::KernelHandle process) {
  Invocation call(context_, "AssignProcessToJobObject",
                  {hex(job.value), hex(process.value)});
  return call.complete([&] {
    Started* started = startedOf(process.value);
    if (!context_.handles.isOpen(HandleKind::Job, job.value) ||
        started == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    // Zero means no job. Any other value is refused, even when it is the same job again.
    if (started->job != 0) {
      return platform::kErrorAccessDenied;
    }
    started->job = job.value;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeProcesses::queryInformationJobObject(
    platform::KernelHandle job, std::uint32_t& activeProcesses) {
  Invocation call(context_, "QueryInformationJobObject", {hex(job.value)});
  activeProcesses = 0;
  return call.complete([&] {
    if (!context_.handles.isOpen(HandleKind::Job, job.value)) {
      return platform::kErrorInvalidHandle;
    }
    // Counts by job handle value, so inherited children are included and a member still suspended
    // counts as active.
    for (const Started& started : lives_) {
      if (started.job == job.value && !started.endsBy(context_.now)) {
        ++activeProcesses;
      }
    }
    return platform::kErrorSuccess;
  });
}

namespace {

// A handle the table does not know has no kind; Key stands in for it and falls to the default with
// the other kinds not closed here.
const char* kernelKindName(std::optional<HandleKind> kind) {
  switch (kind.value_or(HandleKind::Key)) {
    case HandleKind::Process:
      return "process";
    case HandleKind::Thread:
      return "thread";
    case HandleKind::Snapshot:
      return "snapshot";
    case HandleKind::Job:
      return "job";
    default:
      return "unknown";
  }
}

// The part of a path after its last backslash, as the list's szExeFile.
std::u16string fileName(const std::u16string& path) {
  // C:\a\b.exe gives b.exe; a path without a backslash is returned whole.
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The snapshot's entry at next, which then moves on; 18 past the last.
platform::Error take(const std::vector<RunningProcess>& processes,
                     std::size_t& next, platform::ProcessEntry& entry) {
  // At the end neither the position nor the entry changes, so further calls keep giving the same
  // error.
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
    // The kind is read only when it is one of the four named above, since for an unknown handle it
    // may be empty.
    const bool kernel = std::string(name) != "unknown";
    const bool closed = context_.handles.close(
        kernel ? *kind : HandleKind::Process, handle.value);
    if (closed) {
      // One handle is in at most one of these maps, and erasing a missing key does nothing. A
      // launched process stays in lives_: closing its handle does not end it.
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
    reap();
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
    // Starting over is the only difference from process32Next, which carries on from the stored
    // position.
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
    reap();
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
    // Rights are checked before the flags, so a handle lacking both query rights gives access
    // denied whatever form was asked for.
    if ((access & (platform::kProcessQueryLimitedInformation |
                   kProcessQueryInformation)) == 0) {
      return platform::kErrorAccessDenied;
    }
    if (flags != platform::kProcessNameWin32) {
      return platform::kErrorInvalidParameter;  // the native form: not modelled
    }
    // The image of a process that has ended since the open is still known.
    const auto running = running_.find(found->second.first);
    // A process leaves running_ through end(), which files it in ended_ first; at() relies on that
    // and would throw otherwise.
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

void FakeProcesses::addRunning(const RunningProcess& process,
                               std::optional<ProcessLife> life) {
  running_[process.processId] = process;
  context_.otherSessions[process.processId] = process.sessionId;
  if (life) {
    running_[process.processId].beganAtMs = context_.now;
    lives_.push_back({std::move(*life), context_.now, 0, process.processId});
    livesById_[process.processId] = lives_.size() - 1;
  }
}

void FakeProcesses::end(std::uint32_t processId) {
  const auto found = running_.find(processId);
  if (found != running_.end()) {
    // Stored before the erase, which invalidates the iterator. An id that is not running adds
    // nothing here and only loses its session entry.
    ended_[processId] = found->second;
    running_.erase(found);
  }
  context_.otherSessions.erase(processId);
}

}  // namespace fake
