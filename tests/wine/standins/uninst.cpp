// The outside uninstaller the program starts last. A console program, so
// that it gets a console unless started detached. It appends to
// "uninst.record" beside itself:
//   "<ms> launched console=<0|1> <full command line>"
// (the command line as the process received it, GetCommandLineW, in UTF-8:
// a path the ANSI code page cannot hold is recorded as it is), then
// lingers (far longer than the program has left to run after starting it,
// so a parent that waited for it would show) and appends "<ms> exit".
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

}  // namespace

int main() {
  const std::string record = RecordPathBesideSelf();
  const bool hasConsole = GetConsoleWindow() != nullptr;
  standins::AppendRecord(record, std::string("launched console=") +
                                     (hasConsole ? "1 " : "0 ") +
                                     Utf8(GetCommandLineW()));
  Sleep(kLingerMs);
  standins::AppendRecord(record, "exit");
  return 0;
}
