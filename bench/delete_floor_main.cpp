// The platform floor for removing a tree: handed every path in a list
// (files first as "F path", then directories deepest first as "D path"), it
// issues one delete per file and one removal per directory, with no
// enumeration, and prints the elapsed time in milliseconds. It calls the
// wide functions on the long-path form, as the program does; the paths are
// converted before the clock starts.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
  bool directory;
  std::wstring path;  // in the long-path form
};

std::wstring LongPath(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return L"\\\\?\\" + wide;
}

std::vector<Entry> ReadList(const char* listPath) {
  std::vector<Entry> entries;
  FILE* list = std::fopen(listPath, "r");
  if (list == nullptr) {
    return entries;
  }
  char line[1024];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::size_t length = std::strlen(line);
    while (length > 0 &&
           (line[length - 1] == '\n' || line[length - 1] == '\r')) {
      line[--length] = '\0';
    }
    if (length > 2) {
      entries.push_back({line[0] == 'D', LongPath(line + 2)});
    }
  }
  (void)std::fclose(list);
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: delete_floor <list>\n");
    return 2;
  }
  const std::vector<Entry> entries = ReadList(argv[1]);
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  LARGE_INTEGER end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  int failures = 0;
  for (const Entry& entry : entries) {
    const BOOL ok = entry.directory ? RemoveDirectoryW(entry.path.c_str())
                                    : DeleteFileW(entry.path.c_str());
    failures += ok ? 0 : 1;
  }
  QueryPerformanceCounter(&end);
  const double ms = 1000.0 *
                    static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart);
  std::printf("%.1f\n", ms);
  return failures == 0 && !entries.empty() ? 0 : 1;
}
