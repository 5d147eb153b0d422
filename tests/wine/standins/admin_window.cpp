// The agent's administration window, as the uninstaller looks for it:
//   --title T      window title (default: the agent's admin window title)
//   --record FILE  appends "ready" once the window exists, "sc-close" when
//                  asked to close through WM_SYSCOMMAND and "closed"
//   --hung         stops handling messages after "ready"
//   --hang-ms N    how long a hung window stays before it exits (60000)
#include <windows.h>

#include <string>

#include "options.h"
#include "record.h"

namespace {

constexpr char kDefaultTitle[] = "Zavovu Zerav ovi Rudavod OV Admin";
constexpr char kClassName[] = "StandInAdminWindow";

std::string recordPath;

void Record(const char* event) {
  if (!recordPath.empty()) {
    standins::AppendRecord(recordPath, event);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    Record("sc-close");
  } else if (message == WM_DESTROY) {
    Record("closed");
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateAdminWindow(HINSTANCE instance, const std::string& title) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);  // NOLINT(performance-no-int-to-ptr)
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) {
    return nullptr;
  }
  return CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 40,
                         40, 320, 200, nullptr, nullptr, instance, nullptr);
}

int PumpMessages() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  const standins::Options options(argc, argv);
  recordPath = options.text("--record", "");
  HWND window = CreateAdminWindow(GetModuleHandleA(nullptr),
                                  options.text("--title", kDefaultTitle));
  if (!window) {
    return 2;
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);
  Record("ready");
  if (options.has("--hung")) {
    Sleep(options.number("--hang-ms", 60000));
    return 3;
  }
  return PumpMessages();
}
