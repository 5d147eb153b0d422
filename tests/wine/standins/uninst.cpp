// The outside uninstaller the program starts last. A console program, so
// that it gets a console unless started detached. It appends to
// "uninst.record" beside itself:
//   "<ms> launched console=<0|1> <full command line>"
// (the command line as the process received it, GetCommandLineW, in UTF-8:
// a path the ANSI code page cannot hold is recorded as it is), then
// lingers (far longer than the program has left to run after starting it,
// so a parent that waited for it would show) and appends "<ms> exit".
// As a real uninstaller does, one that ends with 0 takes its log: it
// deletes the file named after "-f" on its command line and appends
// "<ms> took its log" (or "<ms> log not taken <error>").
//
// A test that needs another outside uninstaller writes "uninst.behaviour"
// beside it, one line of words:
//   linger <ms>   how long it runs (10000 by default)
//   status <n>    the status it ends with (0 by default)
//   child <ms>    first starts a copy of itself (not detached, so in its
//                 job) that records "child launched", runs that long,
//                 records "child exit" and ends with 0
//   forever       it never ends
//   keeplog       it leaves its log where it is
#include <windows.h>

#include <fstream>
#include <string>

#include "record.h"

namespace {

constexpr DWORD kLingerMs = 10000;

std::string BesideSelf(const char* name) {
  char self[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, length);
  const std::string::size_type slash = path.find_last_of('\\');
  return path.substr(0, slash + 1) + name;
}

std::string RecordPathBesideSelf() { return BesideSelf("uninst.record"); }

struct Behaviour {
  DWORD lingerMs = kLingerMs;
  int status = 0;
  DWORD childMs = 0;
  bool child = false;
  bool forever = false;
  bool keepLog = false;
};

Behaviour ReadBehaviour() {
  Behaviour behaviour;
  std::ifstream file(BesideSelf("uninst.behaviour"));
  std::string word;
  while (file >> word) {
    if (word == "linger") {
      file >> behaviour.lingerMs;
    } else if (word == "status") {
      file >> behaviour.status;
    } else if (word == "child") {
      behaviour.child = true;
      file >> behaviour.childMs;
    } else if (word == "forever") {
      behaviour.forever = true;
    } else if (word == "keeplog") {
      behaviour.keepLog = true;
    }
  }
  return behaviour;
}

// A copy of itself, started as an uninstaller starts its helpers: in the
// same job, its handles closed at once.
void StartChild(DWORD ms) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"uninst.exe --child " + std::to_wstring(ms);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(self, line.data(), nullptr, nullptr, FALSE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &process) != FALSE) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// UTF-16 to UTF-8.
std::string Utf8(const wchar_t* text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return {};
  }
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr,
                      nullptr);
  utf8.pop_back();  // the terminator
  return utf8;
}

// Deletes the log named after " -f" (the rest of the command line, which
// is not quoted) and records whether it went.
void TakeLog(const std::string& record) {
  const std::wstring line = GetCommandLineW();
  const std::wstring::size_type at = line.find(L" -f");
  if (at == std::wstring::npos) {
    standins::AppendRecord(record, "log not taken: no -f");
    return;
  }
  const std::wstring log = line.substr(at + 3);
  if (DeleteFileW(log.c_str()) != FALSE) {
    standins::AppendRecord(record, "took its log");
  } else {
    standins::AppendRecord(record,
                           "log not taken " + std::to_string(GetLastError()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string record = RecordPathBesideSelf();
  if (argc == 3 && std::string(argv[1]) == "--child") {
    standins::AppendRecord(record, "child launched");
    Sleep(static_cast<DWORD>(std::stoul(argv[2])));
    standins::AppendRecord(record, "child exit");
    return 0;
  }
  const Behaviour behaviour = ReadBehaviour();
  const bool hasConsole = GetConsoleWindow() != nullptr;
  standins::AppendRecord(record, std::string("launched console=") +
                                     (hasConsole ? "1 " : "0 ") +
                                     Utf8(GetCommandLineW()));
  if (behaviour.child) {
    StartChild(behaviour.childMs);
  }
  Sleep(behaviour.forever ? INFINITE : behaviour.lingerMs);
  if (behaviour.status == 0 && !behaviour.keepLog) {
    TakeLog(record);
  }
  standins::AppendRecord(record, "exit");
  return behaviour.status;
}
