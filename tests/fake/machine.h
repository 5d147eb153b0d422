// An in-memory Windows NT machine for tests: every part of the platform
// port, sharing one call log, one set of faults, one handle table and one
// virtual clock.
#pragma once

#include <cstddef>

#include "fake/context.h"
#include "fake/fake_clock.h"
#include "fake/fake_desktop.h"
#include "fake/fake_files.h"
#include "fake/fake_new_files.h"
#include "fake/fake_processes.h"
#include "fake/fake_registry.h"
#include "fake/fake_services.h"
#include "fake/fake_setup_library.h"
#include "fake/fake_synchronization.h"
#include "fake/fake_system_info.h"
#include "platform/platform.h"

namespace fake {

class Machine {
 public:
  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // References to the parts, for the program under test.
  platform::Platform platform();

  FakeRegistry& registry() { return registry_; }
  FakeServices& services() { return services_; }
  FakeFiles& files() { return files_; }
  FakeProcesses& processes() { return processes_; }
  FakeClock& clock() { return clock_; }
  FakeDesktop& desktop() { return desktop_; }
  FakeSetupLibrary& setupLibrary() { return setupLibrary_; }
  // New files live in the file area's tree.
  FakeNewFiles& newFiles() { return newFiles_; }
  FakeSystemInfo& systemInfo() { return systemInfo_; }
  FakeSynchronization& synchronization() { return synchronization_; }

  CallLog& log() { return context_.log; }
  Faults& faults() { return context_.faults; }
  HandleTable& handles() { return context_.handles; }
  std::size_t openHandleCount() const {
    return context_.handles.openHandleCount();
  }
  std::size_t badCloses() const { return context_.handles.badCloses(); }

 private:
  Context context_;
  FakeRegistry registry_{context_};
  FakeServices services_{context_};
  FakeFiles files_{context_};
  FakeProcesses processes_{context_};
  FakeClock clock_{context_};
  FakeDesktop desktop_{context_};
  FakeSetupLibrary setupLibrary_{context_, desktop_};
  FakeNewFiles newFiles_{context_, files_};
  FakeSystemInfo systemInfo_{context_};
  FakeSynchronization synchronization_{context_};
};

}  // namespace fake
