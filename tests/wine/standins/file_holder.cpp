// Holds files open as a running program does, so that they cannot be
// deleted while it runs:
//   file_holder --record FILE --until FILE PATH...
// opens each PATH for reading, sharing reading and writing but not
// deletion (a deletion fails with a sharing violation), appends
// "held N" (N the files it opened) to the record, and keeps them open until
// the --until file exists (at most 10 minutes), then appends "released".
// Paths are taken from the wide command line, so any name works.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "options.h"
#include "record.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kPollMs = 50;
constexpr ULONGLONG kLongestHoldMs = 600000;

// The words after the options, wide.
std::vector<std::wstring> PathWords() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> paths;
  for (int i = 1; words != nullptr && i < count; ++i) {
    const std::wstring word = words[i];
    if (word == L"--record" || word == L"--until") {
      ++i;  // the option's value
    } else {
      paths.push_back(word);
    }
  }
  LocalFree(static_cast<HLOCAL>(words));
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  const standins::Options options(argc, argv);
  const std::string record = options.text("--record", "");
  const std::string until = options.text("--until", "");
  std::vector<standins::KernelHandle> held;
  for (const std::wstring& path : PathWords()) {
    standins::KernelHandle file(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      held.push_back(std::move(file));
    }
  }
  standins::AppendRecord(record, "held " + std::to_string(held.size()));
  const ULONGLONG deadline = GetTickCount64() + kLongestHoldMs;
  while (GetFileAttributesA(until.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetTickCount64() < deadline) {
    Sleep(kPollMs);
  }
  held.clear();
  standins::AppendRecord(record, "released");
  return 0;
}
