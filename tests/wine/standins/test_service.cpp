// A Win32 own-process service whose stop behaviour is chosen by the
// arguments of its binary path:
//   --stop-ms N        time from the stop request to STOPPED (default 0)
//   --hint-ms N        wait hint announced while stop-pending (default 1000)
//   --checkpoint-ms N  raise the checkpoint every N ms while stop-pending;
//                      0 (the default) keeps it at 1
//   --endless          never reaches STOPPED: stays stop-pending for good,
//                      raising the checkpoint as --checkpoint-ms says
//   --late-ms N        answers the stop request still running and reports
//                      stop-pending only N ms later, from its worker thread,
//                      as service frameworks commonly do
//   --refuses-stop     does not accept the stop control while running
//   --record FILE      appends "start", "stop-requested", "checkpoint N"
//                      and "stopped" events with their times
//   --run PROGRAM      once running, starts PROGRAM (a full path, with no
//                      arguments) as a deployment tool's service does, in
//                      the services' window station, and waits for it for
//                      at most 60 s; records "run-station <its window
//                      station> flags <dwFlags>", "run-started", then
//                      "run-ended exit N" (the whole 32-bit status, as
//                      GetExitCodeProcess gives it), "run-ended timeout"
//                      or, when it could not be started, "run-ended
//                      failed N"
//   --run-bound-ms N   how long --run waits for the program (60000)
//   --run-arguments T  the words T (one argument, quoted in the binary
//                      path when it holds blanks) follow the program's path
//                      on its command line
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "options.h"
#include "record.h"
#include "unique_handle.h"

namespace {

// Far longer than a whole run of the program, far shorter than a test's
// own bound: a program that waits for good shows as a timeout. The default
// of --run-bound-ms.
constexpr DWORD kRunBoundMs = 60000;

struct Behaviour {
  DWORD stopMs = 0;
  DWORD hintMs = 1000;
  DWORD checkpointMs = 0;
  DWORD lateMs = 0;
  bool endless = false;
  bool refusesStop = false;
  std::string record;
  std::string run;
  std::string runArguments;
  DWORD runBoundMs = kRunBoundMs;
};

struct ServiceState {
  Behaviour behaviour;
  SERVICE_STATUS_HANDLE statusHandle = nullptr;
  standins::KernelHandle stopRequested;
  std::mutex statusLock;
};

ServiceState service;

void Record(const std::string& event) {
  if (!service.behaviour.record.empty()) {
    standins::AppendRecord(service.behaviour.record, event);
  }
}

void Report(DWORD state, DWORD checkPoint, DWORD waitHint) {
  std::lock_guard<std::mutex> lock(service.statusLock);
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted =
      state == SERVICE_RUNNING && !service.behaviour.refusesStop
          ? SERVICE_ACCEPT_STOP
          : 0;
  status.dwWin32ExitCode = NO_ERROR;
  status.dwCheckPoint = checkPoint;
  status.dwWaitHint = waitHint;
  SetServiceStatus(service.statusHandle, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
      Record("stop-requested");
      if (service.behaviour.lateMs == 0) {
        Report(SERVICE_STOP_PENDING, 1, service.behaviour.hintMs);
      }
      SetEvent(service.stopRequested.get());
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

// Stays stop-pending for the chosen time, raising the checkpoint on cue.
void StayStopPending() {
  const Behaviour& b = service.behaviour;
  const ULONGLONG deadline =
      b.endless ? ~ULONGLONG{0} : GetTickCount64() + b.stopMs;
  DWORD checkPoint = 1;
  for (ULONGLONG now = GetTickCount64(); now < deadline;
       now = GetTickCount64()) {
    ULONGLONG wait = deadline - now;
    if (b.checkpointMs != 0) {
      wait = std::min<ULONGLONG>(wait, b.checkpointMs);
    }
    Sleep(static_cast<DWORD>(wait));
    if (b.checkpointMs != 0 && GetTickCount64() < deadline) {
      Report(SERVICE_STOP_PENDING, ++checkPoint, b.hintMs);
      Record("checkpoint " + std::to_string(checkPoint));
    }
  }
}

// The name and flags of the process's window station, as "<name> flags
// <dwFlags>". Asking connects the process to its window station, so that
// a process it starts inherits it, as every child does on Windows; under
// Wine 8 a process that never connected passes none on, and its child
// lands in WinSta0.
std::string WindowStation() {
  HWINSTA station = GetProcessWindowStation();  // the system's: not closed
  wchar_t name[256] = {};
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  GetUserObjectInformationW(station, UOI_NAME, name, sizeof name, &needed);
  GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed);
  char narrow[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr,
                      nullptr);
  return std::string(narrow) + " flags " + std::to_string(flags.dwFlags);
}

// Starts the program on its own quoted path, as the program to run, so
// that its path alone decides what starts; waits for it within the bound.
void RunProgram(const std::string& program) {
  Record("run-station " + WindowStation());
  std::string commandLine = "\"" + program + "\"";
  if (!service.behaviour.runArguments.empty()) {
    commandLine += " " + service.behaviour.runArguments;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &startup, &started)) {
    Record("run-ended failed " + std::to_string(GetLastError()));
    return;
  }
  const standins::KernelHandle thread(started.hThread);
  const standins::KernelHandle process(started.hProcess);
  Record("run-started");
  if (WaitForSingleObject(process.get(), service.behaviour.runBoundMs) !=
      WAIT_OBJECT_0) {
    Record("run-ended timeout");
    return;
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  Record("run-ended exit " + std::to_string(exitCode));
}

void WINAPI ServiceMain(DWORD, char**) {
  service.statusHandle =
      RegisterServiceCtrlHandlerExA("TestService", Handler, nullptr);
  if (!service.statusHandle) {
    return;
  }
  service.stopRequested.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Report(SERVICE_RUNNING, 0, 0);
  Record("start");
  if (!service.behaviour.run.empty()) {
    RunProgram(service.behaviour.run);
  }
  WaitForSingleObject(service.stopRequested.get(), INFINITE);
  if (service.behaviour.lateMs != 0) {
    Sleep(service.behaviour.lateMs);
    Report(SERVICE_STOP_PENDING, 1, service.behaviour.hintMs);
    Record("stop-pending");
  }
  StayStopPending();
  Record("stopped");
  Report(SERVICE_STOPPED, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const standins::Options options(argc, argv);
  service.behaviour.stopMs = options.number("--stop-ms", 0);
  service.behaviour.hintMs = options.number("--hint-ms", 1000);
  service.behaviour.checkpointMs = options.number("--checkpoint-ms", 0);
  service.behaviour.lateMs = options.number("--late-ms", 0);
  service.behaviour.endless = options.has("--endless");
  service.behaviour.refusesStop = options.has("--refuses-stop");
  service.behaviour.record = options.text("--record", "");
  service.behaviour.run = options.text("--run", "");
  service.behaviour.runArguments = options.text("--run-arguments", "");
  service.behaviour.runBoundMs = options.number("--run-bound-ms", kRunBoundMs);

  char name[] = "TestService";
  const SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain},
                                        {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherA(table)) {
    (void)std::fprintf(stderr, "test_service: not started as a service (%lu)\n",
                       GetLastError());
    return 2;
  }
  return 0;
}
