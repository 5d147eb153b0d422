/*
 * Appends time-stamped lines to a file that several processes may share, opening and closing it
 * for each record.
 */
#include "record.h"

#include <windows.h>

#include "unique_handle.h"

namespace standins {

namespace {

// FILETIME counts 100 ns units since 1601; this many lie before 1970.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

}  // namespace

std::int64_t UnixMilliseconds() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  // A millisecond has 10000 ticks of 100 ns, so 20000 ticks past the epoch give 2.
  return (static_cast<std::int64_t>(ticks.QuadPart) - kUnixEpochIn100ns) /
         10000;
}

bool AppendRecord(const std::string& path, const std::string& text) {
  // With append access alone, each write lands at the current end of the file; sharing lets other
  // writers keep it open.
  KernelHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return false;
  }
  const std::string line =
      std::to_string(UnixMilliseconds()) + " " + text + "\n";
  DWORD written = 0;
  // The line goes out in one write to keep it whole; a short write counts as failure.
  return WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()),
                   &written, nullptr) &&
         written == line.size();
}

}  // namespace standins
