// An in-memory Windows NT machine for tests: every part of the platform
// port, sharing one call log, one set of faults, one handle table and one
// virtual clock.
//
// Which file models which Windows rule:
// - operations.cpp: the name of every call, as the Windows function win32/
//   really calls; context.h logs each call under it (call_log.h), and
//   faults.h makes any call fail with a chosen error, doing nothing.
// - handle_table.h: handles of each kind, and closes of a handle not open.
// - registry_hive.h, fake_registry.h: HKLM with NT semantics: names without
//   regard to case, access per key, one-level deletion refused for a key
//   with subkeys (5), a leading backslash refused (161), 259 and 234;
//   on 64-bit Windows two views, each call's view from its own flags
//   (KEY_WOW64_64KEY, RegDeleteKeyExA's view), RegDeleteKeyA in the 32-bit
//   one.
// - service_model.h, fake_services.h: the service manager: access per
//   handle (5), 1060, 1061, 1062, 1072, scripted status sequences.
// - file_path.h: how a file function reads a path: GetFullPathNameW's
//   resolution, the long-path form taken as given (123), 206 without it.
// - file_tree.h: directories, files and junctions, names without regard to
//   case, nodes that outlive their names while a handle holds them.
// - fake_known_folders.cpp: SHGetKnownFolderPath, each folder's path as
//   set up (a 32-bit program's on 64-bit Windows 10), E_INVALIDARG for one
//   the system lacks; windows_folder_records.h: the registry's records of
//   the other folders, added by the tests that need them.
// - fake_files.cpp: the path functions: GetFileAttributesW of the path
//   itself, GetFullPathNameW, GetWindowsDirectoryW.
// - fake_entry_handles.cpp: the handle functions: NtCreateFile by name in a
//   directory's handle or by full NT name, FILE_OPEN_REPARSE_POINT opening
//   a junction itself, 267, 5, 32, delete pending (303); listings from a
//   handle; the delete disposition (5 read-only, 145 not empty) and
//   FILE_DELETE_ON_CLOSE, the entry going when its last handle closes.
// - fake_new_files.h, new_file_tree.h: CREATE_NEW never opening a name
//   taken (80), a handle without shared deletion holding its file (32),
//   GetTempPathW.
// - fake_desktop.h, message_queue.h: windows by title, dialogs placed in
//   the work area, message queues, message boxes, resources, painting.
// - fake_processes.h: CreateProcessA recorded (flags, start-up size) and
//   its two handles; fake_clock.h: virtual time, advanced by Sleep.
// - fake_system_info.h: local time, names, error texts, the code page,
//   the process's environment, its variables and their expansion; names
//   compared as the file system compares them; whether the machine is
//   64-bit Windows (context.h), which the registry follows;
//   text.h, wide_text.h: ANSI and UTF-16 text, Windows' upper-case mapping.
// - fake_setup_library.h: the setup library's entry 101.
// - fake_event_log.h: the Application event log: any source name taken
//   unregistered, each entry kept with its type, id and strings.
#pragma once

#include <cstddef>

#include "fake/context.h"
#include "fake/fake_clock.h"
#include "fake/fake_desktop.h"
#include "fake/fake_event_log.h"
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
  FakeEventLog& eventLog() { return eventLog_; }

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
  FakeFiles files_{context_, &registry_};
  FakeProcesses processes_{context_};
  FakeClock clock_{context_};
  FakeDesktop desktop_{context_};
  FakeSetupLibrary setupLibrary_{context_, desktop_};
  FakeNewFiles newFiles_{context_, files_};
  FakeSystemInfo systemInfo_{context_};
  FakeSynchronization synchronization_{context_};
  FakeEventLog eventLog_{context_};
};

}  // namespace fake
