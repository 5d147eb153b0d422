/*
 * Puts real windows and a message box watcher on threads of their own, so that a test can act on
 * them from its own thread. A window's constructor waits for ready_, so window() is set when it
 * returns; its destructor signals release_, posts WM_QUIT and joins. The watcher fills in its
 * sighting on its own thread, and sighting() joins that thread before it reads the result.
 */
#include "contract/win32_desktop_world.h"

#include "platform/win32/native_cast.h"

namespace contract {
namespace {

constexpr DWORD kPollMs = 20;
constexpr DWORD kMessageBoxWaitMs = 20000;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 40;

}  // namespace

WindowThread::WindowThread(const std::string& title, bool hung, DWORD hungForMs)
    : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread_([this, title, hung, hungForMs] { run(title, hung, hungForMs); }) {
  WaitForSingleObject(ready_, INFINITE);
}

WindowThread::~WindowThread() {
  SetEvent(release_);
  PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
  thread_.join();
  CloseHandle(release_);
  CloseHandle(ready_);
}

void WindowThread::run(const std::string& title, bool hung, DWORD hungForMs) {
  threadId_ = GetCurrentThreadId();
  window_ = CreateWindowExA(0, "STATIC", title.c_str(), WS_POPUP | WS_VISIBLE,
                            0, 0, kWindowWidth, kWindowHeight, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  SetEvent(ready_);
  if (hung) {
    // release_ cuts this wait short at destruction; otherwise the window starts to handle messages
    // after hungForMs.
    WaitForSingleObject(release_, hungForMs);
  }
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchMessageA(&message);
  }
  // A window can be destroyed only by the thread that created it, so this is done here and not in
  // the destructor.
  if (IsWindow(window_) != FALSE) {
    DestroyWindow(window_);
  }
}

MessageBoxAnswerer::MessageBoxAnswerer(const std::string& caption)
    : thread_([this, caption] { watch(caption); }) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

MessageBoxSighting MessageBoxAnswerer::sighting() {
  if (thread_.joinable()) {
    thread_.join();
  }
  return sighting_;
}

void MessageBoxAnswerer::watch(const std::string& caption) {
  const ULONGLONG deadline = GetTickCount64() + kMessageBoxWaitMs;
  HWND box = nullptr;
  while ((box = FindWindowA("#32770", caption.c_str())) == nullptr &&
         GetTickCount64() < deadline) {
    Sleep(kPollMs);
  }
  if (box == nullptr) {
    return;
  }
  HWND owner = GetWindow(box, GW_OWNER);
  sighting_.shown = true;
  sighting_.owner = platform::win32::FromNative<platform::WindowTag>(owner);
  // Read before OK is posted, since closing the box enables its owner again.
  sighting_.ownerEnabled = IsWindowEnabled(owner) != FALSE;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace contract
