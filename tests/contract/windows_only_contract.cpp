// What the program relies on of the Windows implementation that only the
// real machine can show: the outside uninstaller inherits none of the
// program's handles, and a deletion that worked reports success whatever
// error the thread last recorded.
#include <windows.h>

#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"
#include "platform/win32/native_cast.h"

namespace contract {
namespace {

// Owns a kernel handle the test opens through Windows directly.
class NativeHandle {
 public:
  explicit NativeHandle(HANDLE handle = nullptr) : handle_(handle) {}
  NativeHandle(const NativeHandle&) = delete;
  NativeHandle& operator=(const NativeHandle&) = delete;
  ~NativeHandle() {
    if (handle_ != nullptr) {
      CloseHandle(handle_);
    }
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A child started suspended, ended before its handles are closed.
class SuspendedChild {
 public:
  explicit SuspendedChild(HANDLE process) : process_(process) {}
  SuspendedChild(const SuspendedChild&) = delete;
  SuspendedChild& operator=(const SuspendedChild&) = delete;
  ~SuspendedChild() { TerminateProcess(process_, 0); }
  HANDLE process() const { return process_; }

 private:
  HANDLE process_;
};

NativeHandle InheritableEvent() {
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  return NativeHandle(CreateEventA(&inheritable, TRUE, FALSE, nullptr));
}

// Whether the child holds the event under the parent's handle value: a copy
// taken from the child must exist and follow the event's state (the same
// value may name some other object of the child's).
bool ChildHoldsEvent(HANDLE child, HANDLE event) {
  HANDLE taken = nullptr;
  if (DuplicateHandle(child, event, GetCurrentProcess(), &taken, 0, FALSE,
                      DUPLICATE_SAME_ACCESS) == FALSE) {
    return false;
  }
  const NativeHandle copy(taken);
  ResetEvent(event);
  const bool clearWithEvent =
      WaitForSingleObject(copy.get(), 0) == WAIT_TIMEOUT;
  SetEvent(event);
  const bool setWithEvent = WaitForSingleObject(copy.get(), 0) == WAIT_OBJECT_0;
  return clearWithEvent && setWithEvent;
}

class WindowsOnlyContract : public ContractTest {
 protected:
  std::vector<char> commandLine() const {
    const std::string text = program.commandLine;
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    return line;
  }
  std::u16string application() const {
    return fake::widen(program.applicationName);
  }

  Program program = world->harmlessProgram();
};

TEST_F(WindowsOnlyContract, StartedProcessInheritsNoHandle) {
  const NativeHandle event = InheritableEvent();
  ASSERT_NE(event.get(), nullptr);

  // A child that does inherit shows the event: the probe is not blind.
  std::vector<char> controlLine = commandLine();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION control{};
  ASSERT_NE(CreateProcessA(program.applicationName.c_str(), controlLine.data(),
                           nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | DETACHED_PROCESS, nullptr,
                           nullptr, &startup, &control),
            FALSE);
  const NativeHandle controlProcess(control.hProcess);
  const NativeHandle controlThread(control.hThread);
  {
    const SuspendedChild child(control.hProcess);
    EXPECT_TRUE(ChildHoldsEvent(child.process(), event.get()));
  }

  platform::Processes& processes = world->processes();
  const std::u16string applicationName = application();
  std::u16string line = fake::widen(program.commandLine);
  platform::CreateProcessRequest request;
  request.applicationName = applicationName.c_str();
  request.commandLine = line.data();
  request.creationFlags = platform::kDetachedProcess | CREATE_SUSPENDED;
  request.startupInfoSize = processes.startupInfoSize();
  platform::ProcessInformation information;
  ASSERT_EQ(processes.createProcess(request, information),
            platform::kErrorSuccess);
  platform::KernelOwner process(processes);
  process.receive() = information.process;
  platform::KernelOwner thread(processes);
  thread.receive() = information.thread;
  const SuspendedChild child(
      platform::win32::ToNative<HANDLE>(information.process));
  EXPECT_FALSE(ChildHoldsEvent(child.process(), event.get()));
}

TEST_F(WindowsOnlyContract, DeletionThatWorksIsSuccessDespiteStaleLastError) {
  platform::Services& services = world->services();
  const std::string name = world->createService();
  platform::ScManagerOwner manager(services);
  ASSERT_EQ(
      services.openSCManager(platform::kScManagerAllAccess, manager.receive()),
      platform::kErrorSuccess);
  platform::ServiceOwner service(services);
  ASSERT_EQ(
      services.openService(manager.get(), name.c_str(),
                           platform::kServiceAllAccess, service.receive()),
      platform::kErrorSuccess);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(services.deleteService(service.get()), platform::kErrorSuccess);
}

}  // namespace
}  // namespace contract
