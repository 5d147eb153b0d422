// Registry and service set-up and inspection for the tests, run inside the
// prefix as a 32-bit process. Several commands may be given at once,
// separated by ";":
//   reg-create KEY             reg-set KEY NAME VALUE (a string value)
//   reg-set-w KEY NAME VALUE   the same, VALUE stored as given (UTF-8 on
//                              the Unix side) with the wide function
//   reg-exists KEY             prints "yes" or "no"
//   reg-dump KEY               prints the sorted dump, or "MISSING"
//   svc-create NAME BINPATH    svc-start NAME (waits until RUNNING)
//   svc-create-dep NAME BINPATH ON  a service that depends on service ON
//   svc-state NAME             prints RUNNING, STOPPED, ... or MISSING
//   svc-marked NAME            prints marked, not-marked or MISSING
//   windows-dir                prints the Windows directory
//   pid                        prints this process's id
//   hold FILE RECORD           opens FILE without sharing its deletion,
//                              as a log viewer does, records "held" in
//                              RECORD, keeps it open until RECORD.release
//                              exists (120 s at most), then records
//                              "released"; run it in the background
// Exits 0 if every command succeeded, else 1 after the failing command.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_registry.h"
#include "fixture_services.h"
#include "record.h"

namespace {

using Arguments = std::vector<std::string>;

// One command's words as the C runtime gives them (ANSI) and as the
// process was given them (UTF-16), word for word.
struct Command {
  Arguments words;
  std::vector<std::wstring> wide;
};

constexpr unsigned long kStartTimeoutMs = 10000;

bool Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  return true;
}

bool DumpKey(const std::string& key) {
  const std::vector<std::string> lines = fixture::DumpKey(key);
  if (lines.empty()) {
    return Print("MISSING");
  }
  for (const std::string& line : lines) {
    Print(line);
  }
  return true;
}

std::string WindowsDirectory() {
  char directory[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
  return std::string(directory, length);
}

constexpr unsigned long kHoldBoundMs = 120000;
constexpr unsigned long kHoldPollMs = 50;

bool Hold(const std::string& file, const std::string& record) {
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  standins::AppendRecord(record, "held");
  const std::string release = record + ".release";
  for (unsigned long waited = 0; waited < kHoldBoundMs; waited += kHoldPollMs) {
    if (GetFileAttributesA(release.c_str()) != INVALID_FILE_ATTRIBUTES) {
      break;
    }
    Sleep(kHoldPollMs);
  }
  CloseHandle(handle);
  return standins::AppendRecord(record, "released");
}

bool Run(const Command& c) {
  const Arguments& a = c.words;
  const std::string& command = a[0];
  const std::size_t n = a.size();
  if (command == "reg-create" && n == 2) {
    return fixture::CreateKey(a[1]);
  }
  if (command == "reg-set" && n == 4) {
    return fixture::SetString(a[1], a[2], a[3]);
  }
  if (command == "reg-set-w" && n == 4 && c.wide.size() == n) {
    return fixture::SetWideString(a[1], a[2], c.wide[3]);
  }
  if (command == "reg-exists" && n == 2) {
    return Print(fixture::KeyExists(a[1]) ? "yes" : "no");
  }
  if (command == "reg-dump" && n == 2) {
    return DumpKey(a[1]);
  }
  if (command == "svc-create" && n == 3) {
    return fixture::CreateOwnProcessService(a[1], a[2]);
  }
  if (command == "svc-create-dep" && n == 4) {
    return fixture::CreateOwnProcessService(a[1], a[2], a[3]);
  }
  if (command == "svc-start" && n == 2) {
    return fixture::StartAndWait(a[1], kStartTimeoutMs);
  }
  if (command == "svc-state" && n == 2) {
    return Print(fixture::ServiceState(a[1]));
  }
  if (command == "svc-marked" && n == 2) {
    return Print(fixture::ServiceMarked(a[1]));
  }
  if (command == "windows-dir" && n == 1) {
    return Print(WindowsDirectory());
  }
  if (command == "hold" && n == 3) {
    return Hold(a[1], a[2]);
  }
  if (command == "pid" && n == 1) {
    return Print(std::to_string(GetCurrentProcessId()));
  }
  (void)std::fprintf(stderr, "fixture: unknown command or arity: %s\n",
                     command.c_str());
  return false;
}

// The process's words in UTF-16, as the C runtime splits them; none when
// they do not match its words one for one.
std::vector<std::wstring> WideWords(int argc) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> wide;
  if (words != nullptr && count == argc) {
    wide.assign(words, words + count);
  }
  LocalFree(static_cast<HLOCAL>(words));
  return wide;
}

std::vector<Command> SplitCommands(int argc, char** argv) {
  const std::vector<std::wstring> wide = WideWords(argc);
  std::vector<Command> commands(1);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], ";") == 0) {
      commands.emplace_back();
      continue;
    }
    commands.back().words.push_back(argv[i]);
    if (!wide.empty()) {
      commands.back().wide.push_back(wide[static_cast<std::size_t>(i)]);
    }
  }
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Command& command : SplitCommands(argc, argv)) {
    if (command.words.empty()) {
      continue;
    }
    if (!Run(command)) {
      (void)std::fprintf(stderr, "fixture: failed: %s (error %lu)\n",
                         command.words[0].c_str(), GetLastError());
      return 1;
    }
  }
  return 0;
}
