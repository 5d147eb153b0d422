// Process creation on a fake machine: every request is recorded; the
// process and thread handles it hands out must be closed. A started
// process lives on the fake clock as its life (set up before the start)
// says: it runs so long, then ends with its status, and may start others
// as it begins; one created suspended begins when its thread is resumed.
// A started process is in the process list, by its application's path and
// in the machine's own session, until it ends.
// Job objects count the processes assigned to them, and those started by
// a process in a job, while they run. The
// processes that run are a table set up by the test: a snapshot copies it
// at one moment, OpenProcess finds a process by its id (87 once it has
// ended) and QueryFullProcessImageNameW gives its image's full path.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake/context.h"
#include "platform/processes.h"

namespace fake {

// What a request asked for: the wide texts as given, with no conversion.
struct ProcessLaunch {
  std::optional<std::u16string> applicationName;  // nullopt when null
  std::u16string commandLine;                     // a copy, taken at the call
  std::uint32_t creationFlags = 0;
  std::uint32_t startupInfoSize = 0;
  platform::Error result = platform::kErrorSuccess;
};

// A process that runs on the machine, as the process list and a handle
// opened to it show it.
struct RunningProcess {
  std::uint32_t processId = 0;
  std::uint32_t parentProcessId = 0;
  std::u16string imagePath;  // its file name is the list's exeFile
  std::uint32_t sessionId = 1;
  // OpenProcess fails with this (5: a process that lets no one in).
  platform::Error openError = platform::kErrorSuccess;
  // QueryFullProcessImageNameW fails with this (31: no image file, as for
  // the System process).
  platform::Error imageError = platform::kErrorSuccess;
  // When it began, in the machine's milliseconds since start-up, as
  // GetProcessTimes gives it (a FILETIME counted from kStartUpFileTime).
  std::uint64_t beganAtMs = 0;
};

// The machine's start-up as a FILETIME: 2024-05-17 12:00:00 UTC.
inline constexpr std::uint64_t kStartUpFileTime = 133604208000000000;

// How a started process lives: how long it runs (none: it never ends), the
// status it ends with, and the processes it starts as it begins.
struct ProcessLife {
  std::optional<std::uint64_t> runsForMs = 0;
  std::uint32_t exitCode = 0;
  std::vector<ProcessLife> starts;
};

class FakeProcesses final : public platform::Processes {
 public:
  static constexpr std::uint32_t kStartupInfoSize = 68;

  explicit FakeProcesses(Context& context) : context_(context) {}

  std::uint32_t startupInfoSize() const override { return kStartupInfoSize; }
  platform::Error createProcess(
      const platform::CreateProcessRequest& request,
      platform::ProcessInformation& information) override;
  platform::Error closeHandle(platform::KernelHandle handle) override;
  platform::Error createToolhelp32Snapshot(
      std::uint32_t flags, std::uint32_t processId,
      platform::KernelHandle& snapshot) override;
  platform::Error process32First(platform::KernelHandle snapshot,
                                 platform::ProcessEntry& entry) override;
  platform::Error process32Next(platform::KernelHandle snapshot,
                                platform::ProcessEntry& entry) override;
  platform::Error openProcess(std::uint32_t access, bool inheritHandle,
                              std::uint32_t processId,
                              platform::KernelHandle& process) override;
  platform::Error queryFullProcessImageName(platform::KernelHandle process,
                                            std::uint32_t flags,
                                            std::u16string& path) override;
  platform::Error resumeThread(platform::KernelHandle thread) override;
  platform::Error terminateProcess(platform::KernelHandle process,
                                   std::uint32_t exitCode) override;
  platform::Error waitForSingleObject(platform::KernelHandle process,
                                      std::uint32_t milliseconds,
                                      std::uint32_t& waitResult) override;
  platform::Error getExitCodeProcess(platform::KernelHandle process,
                                     std::uint32_t& exitCode) override;
  platform::Error getProcessTimes(platform::KernelHandle process,
                                  platform::ProcessTimes& times) override;
  platform::Error createJobObject(platform::KernelHandle& job) override;
  platform::Error assignProcessToJobObject(
      platform::KernelHandle job, platform::KernelHandle process) override;
  platform::Error queryInformationJobObject(
      platform::KernelHandle job, std::uint32_t& activeProcesses) override;

  // Set-up: how the processes started from now on live (by default they
  // end at once with 0).
  void setLife(ProcessLife life) { life_ = std::move(life); }
  // How many started processes still run now.
  std::size_t startedRunning() const;

  // Set-up: a process that runs from now on, in its session, and one that
  // ends (its id no longer opens; a snapshot taken before still lists it).
  // With a life, it begins now and ends as the life says; a handle opened
  // to it with SYNCHRONIZE is waited for, and its exit status read.
  void addRunning(const RunningProcess& process,
                  std::optional<ProcessLife> life = std::nullopt);
  void end(std::uint32_t processId);

  // Every request, failed ones included.
  const std::vector<ProcessLaunch>& launches() const { return launches_; }
  // What a process that starts does on the machine, for a world that
  // models a program's effect; nothing by default.
  void onStart(std::function<void(const ProcessLaunch&)> started) {
    started_ = std::move(started);
  }

 private:
  Context& context_;
  std::vector<ProcessLaunch> launches_;
  std::function<void(const ProcessLaunch&)> started_;
  std::uint32_t nextId_ = 1000;
  std::map<std::uint32_t, RunningProcess> running_;  // by process id
  std::map<std::uint32_t, RunningProcess> ended_;
  // Each open snapshot's copy of the list and the next entry it gives.
  struct Snapshot {
    std::vector<RunningProcess> processes;
    std::size_t next = 0;
  };
  std::map<std::uintptr_t, Snapshot> snapshots_;
  // Each handle OpenProcess gave: the process and the access granted.
  std::map<std::uintptr_t, std::pair<std::uint32_t, std::uint32_t>> opened_;

  // A started process: when it began (none while suspended), how it
  // lives, its job (0 for none), its id in the list (0 for one started by
  // another, which is not listed).
  struct Started {
    ProcessLife life;
    std::optional<std::uint64_t> began;
    std::uintptr_t job = 0;
    std::uint32_t processId = 0;
    bool endsBy(std::uint64_t when) const;
  };
  void begin(std::size_t index);
  // The started process a handle holds: one createProcess gave, or one
  // OpenProcess opened to a process with a life.
  Started* startedOf(std::uintptr_t handle);
  // The listed processes whose life has ended leave the list.
  void reap();
  bool granted(std::uintptr_t handle, std::uint32_t access) const;
  // The index in lives_ of each listed process that has a life.
  std::map<std::uint32_t, std::size_t> livesById_;
  ProcessLife life_;
  std::vector<Started> lives_;
  // The process and thread handles createProcess gave, by handle: the
  // started process's index.
  std::map<std::uintptr_t, std::size_t> startedHandles_;
  std::map<std::uintptr_t, std::size_t> suspendedThreads_;
};

}  // namespace fake
