// Process creation on a fake machine: every request is recorded, nothing
// runs; the process and thread handles it hands out must be closed.
#pragma once

#include <cstdint>
#include <functional>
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

class FakeProcesses final : public platform::Processes {
 public:
  static constexpr std::uint32_t kStartupInfoSize = 68;

  explicit FakeProcesses(Context& context) : context_(context) {}

  std::uint32_t startupInfoSize() const override { return kStartupInfoSize; }
  platform::Error createProcess(
      const platform::CreateProcessRequest& request,
      platform::ProcessInformation& information) override;
  platform::Error closeHandle(platform::KernelHandle handle) override;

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
};

}  // namespace fake
