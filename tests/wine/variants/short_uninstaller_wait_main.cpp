// The uninstaller whose clock runs twenty times as fast as the system's, so
// that "/Wait=1" gives up on an outside uninstaller that never ends after
// 3 s instead of a minute, and a test sees a run still going at the bound.
// Its sleeps are the real ones; the times the report gives are the fast
// clock's. Everything else is the real platform.
#include <windows.h>

#include <cstdint>

#include "app/uninstall_app.h"
#include "platform/win32/win32_platform.h"
#include "run_on_windows.h"

CUninstallApp theApp;

namespace {

constexpr std::uint32_t kTimesFaster = 20;

class FastClock final : public platform::Clock {
 public:
  void sleep(std::uint32_t milliseconds) override { real_.sleep(milliseconds); }
  std::uint32_t tickCount() override {
    const std::uint32_t now = real_.tickCount();
    if (!started_) {
      start_ = now;
      started_ = true;
    }
    return start_ + (now - start_) * kTimesFaster;
  }

 private:
  platform::win32::Win32Clock real_;
  std::uint32_t start_ = 0;
  bool started_ = false;
};

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  FastClock clock;
  return RunOnWindows(theApp, {.clock = &clock});
}
