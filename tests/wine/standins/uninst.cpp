// The outside uninstaller the program starts last. A console program, so
// that it gets a console unless started detached. It appends to
// "uninst.record" beside itself:
//   "<ms> launched console=<0|1> <full command line>"
// then lingers (far longer than the program has left to run after starting
// it, so a parent that waited for it would show) and appends "<ms> exit".
#include <windows.h>

#include <string>

#include "record.h"

namespace {

constexpr DWORD kLingerMs = 10000;

std::string RecordPathBesideSelf() {
  char self[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, length);
  const std::string::size_type slash = path.find_last_of('\\');
  return path.substr(0, slash + 1) + "uninst.record";
}

}  // namespace

int main() {
  const std::string record = RecordPathBesideSelf();
  const bool hasConsole = GetConsoleWindow() != nullptr;
  standins::AppendRecord(record, std::string("launched console=") +
                                     (hasConsole ? "1 " : "0 ") +
                                     GetCommandLineA());
  Sleep(kLingerMs);
  standins::AppendRecord(record, "exit");
  return 0;
}
