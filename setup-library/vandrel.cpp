// Stand-in for the product's setup library: it exports the one entry the
// uninstaller calls, by ordinal 101 only. It does nothing the uninstaller
// relies on; for tests it notes each call, and whether the caller's thread
// then had a quit request queued, in the file named by VANDREL_RECORD.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) int SetupEntry101() {
  char path[MAX_PATH] = {};
  const DWORD length =
      GetEnvironmentVariableA("VANDREL_RECORD", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return 0;
  }
  MSG message{};
  const bool quitQueued =
      PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
  if (FILE* record = std::fopen(path, "a")) {
    (void)std::fprintf(record, "entry101 quit-in-queue=%d\n",
                       quitQueued ? 1 : 0);
    (void)std::fclose(record);
  }
  return 0;
}
