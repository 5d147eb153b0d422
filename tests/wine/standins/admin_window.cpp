// The agent's administration window, as the uninstaller looks for it:
//   --title T         window title (default: the agent's admin window title)
//   --record FILE     appends "ready" once the window exists, "sc-close" when
//                     asked to close through WM_SYSCOMMAND and "closed"
//   --hung            stops handling messages right after "ready"; when the
//                     hang ends it appends "answering", handles whatever was
//                     left waiting for it, appends "drained" and goes on as
//                     a normal window
//   --hang-on-close   handles messages, but on the close request appends
//                     "sc-close" and stops answering; when the hang ends it
//                     appends "answering" and closes
//   --hang-ms N       how long a hang lasts (60000)
//   --hang-until FILE a hang lasts until FILE exists instead
//   --record-process  appends "process <id> session <session>" after
//                     "ready": its own process id and session
#include <windows.h>

#include <string>

#include "options.h"
#include "record.h"

namespace {

constexpr char kDefaultTitle[] = "Zavovu Zerav ovi Rudavod OV Admin";
constexpr char kClassName[] = "StandInAdminWindow";
constexpr DWORD kDefaultHangMs = 60000;

constexpr DWORD kReleasePollMs = 50;

struct Settings {
  std::string recordPath;
  bool hangOnClose = false;
  DWORD hangMs = kDefaultHangMs;
  std::string releasePath;
};

Settings settings;

void Record(const char* event) {
  if (!settings.recordPath.empty()) {
    standins::AppendRecord(settings.recordPath, event);
  }
}

// Handles no message for the hang's length, or until its release file
// appears.
void Hang() {
  if (settings.releasePath.empty()) {
    Sleep(settings.hangMs);
  } else {
    while (GetFileAttributesA(settings.releasePath.c_str()) ==
           INVALID_FILE_ATTRIBUTES) {
      Sleep(kReleasePollMs);
    }
  }
  Record("answering");
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    Record("sc-close");
    if (settings.hangOnClose) {
      Hang();
    }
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
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) {
    return nullptr;
  }
  return CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 40,
                         40, 320, 200, nullptr, nullptr, instance, nullptr);
}

// Handles the messages already waiting (messages sent from other threads
// are handled inside PeekMessage), then records that none is left. False
// when one of them closed the window.
bool Drain() {
  MSG message{};
  bool quit = false;
  while (!quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    quit = message.message == WM_QUIT;
    if (!quit) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  Record("drained");
  return !quit;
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
  settings.recordPath = options.text("--record", "");
  settings.hangOnClose = options.has("--hang-on-close");
  settings.hangMs = options.number("--hang-ms", kDefaultHangMs);
  settings.releasePath = options.text("--hang-until", "");
  HWND window = CreateAdminWindow(GetModuleHandleA(nullptr),
                                  options.text("--title", kDefaultTitle));
  if (!window) {
    return 2;
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);
  Record("ready");
  if (options.has("--record-process")) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    const std::string process = "process " +
                                std::to_string(GetCurrentProcessId()) +
                                " session " + std::to_string(session);
    Record(process.c_str());
  }
  if (options.has("--hung")) {
    Hang();
    if (!Drain()) {
      return 0;
    }
  }
  return PumpMessages();
}
