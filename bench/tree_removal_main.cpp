// Removes one directory tree with the program's own tree removal and prints
// the elapsed time in milliseconds.
#include <windows.h>

#include <cstdio>
#include <string>

#include "cleanup/delete_tree.h"
#include "cleanup/install_directory_to_clean.h"
#include "platform/win32/win32_platform.h"
#include "report/report.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: tree_removal <directory>\n");
    return 2;
  }
  platform::win32::Win32Files files;
  platform::win32::Win32SystemInfo system;
  report::Report noReport;
  // The directory in the long-path form, as the program resolves the
  // install path it reads (UTF-16).
  std::u16string path;
  if (system.multiByteToWideChar(platform::kCpAcp, 0, argv[1], path) != 0) {
    return 2;
  }
  const auto directory =
      cleanup::InstallDirectoryToClean(files, noReport, path);
  if (!directory) {
    return 2;
  }
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  LARGE_INTEGER end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  cleanup::DeleteTree(files, *directory);
  QueryPerformanceCounter(&end);
  const double ms = 1000.0 *
                    static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart);
  std::printf("%.1f\n", ms);
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(
             directory->c_str())) == INVALID_FILE_ATTRIBUTES
             ? 0
             : 1;
}
