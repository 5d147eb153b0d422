// Times the production of a typical run's report on the real platform:
// created new in the temporary directory, written line by line, closed.
// Prints its lines, its bytes and the milliseconds it took; the report is
// read back and deleted afterwards, outside the timing; with --show it is
// also printed to the standard error.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/win32_platform.h"
#include "typical_report.h"

namespace {

std::string ReadAll(const std::u16string& path) {
  HANDLE file = CreateFileW(reinterpret_cast<const WCHAR*>(path.c_str()),
                            GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string bytes;
  if (file == INVALID_HANDLE_VALUE) {
    return bytes;
  }
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) != FALSE &&
         read > 0) {
    bytes.append(chunk, read);
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  platform::win32::Win32NewFiles files;
  platform::win32::Win32SystemInfo system;
  platform::win32::Win32Clock clock;
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  LARGE_INTEGER end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const std::u16string path = bench::WriteTypicalReport(files, system, clock);
  QueryPerformanceCounter(&end);
  if (path.empty()) {
    (void)std::fprintf(stderr, "no report could be created\n");
    return 1;
  }
  const std::string bytes = ReadAll(path);
  if (argc > 1 && std::string(argv[1]) == "--show") {
    (void)std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
  DeleteFileW(reinterpret_cast<const WCHAR*>(path.c_str()));
  unsigned lines = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++lines;
  }
  const double ms = 1000.0 *
                    static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart);
  std::printf("%u %u\n%.2f\n", lines, static_cast<unsigned>(bytes.size()), ms);
  return 0;
}
