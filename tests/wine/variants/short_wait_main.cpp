// The uninstaller whose single-run wait is bounded at 3 s instead of 10
// minutes, so that a test sees a run held off by another; everything else
// is the real platform.
#include <windows.h>

#include <algorithm>

#include "app/uninstall_app.h"
#include "platform/win32/win32_platform.h"
#include "run_on_windows.h"

// Runs the application object with a synchronization layer that forwards each call to the Win32
// one and changes a single argument, the timeout of a mutex wait. The mutex is created under the
// name and attributes the caller gives, so it is shared with other processes that use that name,
// and one of them can hold this run off.
CUninstallApp theApp;

namespace {

constexpr std::uint32_t kShortWaitMs = 3000;

class ShortWait final : public platform::Synchronization {
 public:
  platform::Error convertStringSecurityDescriptorToSecurityDescriptor(
      const char16_t* sddl, std::uint32_t revision,
      platform::SecurityDescriptorHandle& descriptor) override {
    return real_.convertStringSecurityDescriptorToSecurityDescriptor(
        sddl, revision, descriptor);
  }
  platform::Error localFree(
      platform::SecurityDescriptorHandle descriptor) override {
    return real_.localFree(descriptor);
  }
  platform::Error createMutexEx(const platform::SecurityAttributes* attributes,
                                const char16_t* name, std::uint32_t flags,
                                std::uint32_t desiredAccess,
                                platform::MutexHandle& mutex) override {
    return real_.createMutexEx(attributes, name, flags, desiredAccess, mutex);
  }
  platform::Error waitForSingleObject(platform::MutexHandle mutex,
                                      std::uint32_t milliseconds,
                                      std::uint32_t& waitResult) override {
    // The smaller value wins, so the cap shortens long waits and leaves short ones alone: 600000
    // becomes 3000, 500 stays 500 and 0 still polls. INFINITE is the largest unsigned value, so it
    // becomes 3000 too. The result comes from the real wait, so a timeout is reported just as
    // Windows reports it.
    return real_.waitForSingleObject(
        mutex, std::min(milliseconds, kShortWaitMs), waitResult);
  }
  platform::Error releaseMutex(platform::MutexHandle mutex) override {
    return real_.releaseMutex(mutex);
  }
  platform::Error closeHandle(platform::MutexHandle mutex) override {
    return real_.closeHandle(mutex);
  }

 private:
  platform::win32::Win32Synchronization real_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  ShortWait synchronization;
  return RunOnWindows(theApp, {.synchronization = &synchronization});
}
