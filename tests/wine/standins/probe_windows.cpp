/*
 * Takes snapshots of window handles and reads text, class, position and owning program from them.
 * The enumeration callbacks collect into a vector whose address travels through the LPARAM, and
 * WaitForTopLevel repeats such a snapshot until its predicate accepts a window. The windows belong
 * to other processes and may vanish at any moment, so a failed read yields an empty string or a
 * zero rectangle.
 */
#include "probe_windows.h"

#include "unique_handle.h"

namespace probe {

namespace {

constexpr DWORD kPollMs = 20;

BOOL CALLBACK CollectVisible(HWND window, LPARAM context) {
  if (IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(
        window);  // NOLINT(performance-no-int-to-ptr)
  }
  // TRUE keeps the enumeration going; FALSE would end it at this window.
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(
      window);  // NOLINT(performance-no-int-to-ptr)
  return TRUE;
}

}  // namespace

// Longer text is cut to 1023 characters, leaving room for the NUL.
std::string WindowText(HWND window) {
  char text[1024] = {};
  const int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

std::string ClassName(HWND window) {
  char name[256] = {};
  const int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? length : 0);
}

std::string ImageBaseName(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const standins::KernelHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  char path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (!process ||
      !QueryFullProcessImageNameA(process.get(), 0, path, &length)) {
    return "";
  }
  const std::string full(path, length);
  // For "C:\a\b.exe" the last backslash is at 4, so the name starts at 5. Without one, npos + 1
  // wraps to 0 and the whole string is kept.
  return full.substr(full.find_last_of('\\') + 1);
}

std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND WaitForTopLevel(const std::function<bool(HWND)>& matches,
                     unsigned long timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    for (HWND window : VisibleTopLevelWindows()) {
      if (matches(window)) {
        return window;
      }
    }
    // Checked after the search, so even a timeout of 0 looks once.
    if (GetTickCount64() >= deadline) {
      return nullptr;
    }
    Sleep(kPollMs);
  }
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  // Visits grandchildren and deeper windows as well as direct children.
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::string RectText(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
         std::to_string(rect.right) + " " + std::to_string(rect.bottom);
}

std::string WindowRectText(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return RectText(rect);
}

}  // namespace probe
