// Removes one directory tree with the program's own tree removal and prints
// the elapsed time in milliseconds.
#include <windows.h>

#include <cstdio>
#include <string>

#include "cleanup/delete_subtree.h"
#include "cleanup/open_install_directory.h"
#include "platform/win32/win32_platform.h"
#include "report/report.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: tree_removal <directory>\n");
    return 2;
  }
  platform::win32::Win32Files files;
  platform::win32::Win32SystemInfo system;
  platform::win32::Win32Registry registry;
  platform::win32::Win32Clock clock;
  report::Report noReport;
  // The tree is removed as the program removes LOG: opened by its name in
  // its parent, which is opened as the install directory is (UTF-16).
  std::u16string path;
  if (system.multiByteToWideChar(platform::kCpAcp, 0, argv[1], path) != 0) {
    return 2;
  }
  const std::size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) {
    return 2;
  }
  const auto parent = cleanup::OpenInstallDirectory(
      {files, registry, system}, noReport, path.substr(0, slash));
  if (!parent || !parent->opened) {
    return 2;
  }
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  LARGE_INTEGER end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  cleanup::AtRestart kept;  // what is in use stays
  cleanup::DeleteSubtree(files, clock, parent->opened.get(),
                         parent->path.Long(), path.substr(slash + 1), kept);
  QueryPerformanceCounter(&end);
  const double ms = 1000.0 *
                    static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart);
  std::printf("%.1f\n", ms);
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) ==
                 INVALID_FILE_ATTRIBUTES
             ? 0
             : 1;
}
