// The desktop set-up of the contracts' world on the real machine: windows
// on threads of their own, and a watcher that answers a message box.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

#include "contract/world.h"

namespace contract {

// A visible top-level window of the plain static class on its own thread,
// which handles its messages until the object ends; a hung one takes none
// for hungForMs first (waiting on an event, not on its message queue).
class WindowThread {
 public:
  WindowThread(const std::string& title, bool hung, DWORD hungForMs);
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;
  ~WindowThread();

  HWND window() const { return window_; }

 private:
  void run(const std::string& title, bool hung, DWORD hungForMs);

  HANDLE ready_;
  HANDLE release_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  std::thread thread_;
};

// Waits for a message box with the caption, notes its owner's state, and
// answers it with OK.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(const std::string& caption);
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
  ~MessageBoxAnswerer();

  // Once the box has been answered, or the watcher gave up.
  MessageBoxSighting sighting();

 private:
  void watch(const std::string& caption);

  MessageBoxSighting sighting_;
  std::thread thread_;
};

}  // namespace contract
