// The calling thread's message queue: posted messages in order, then the
// quit request. A take from an empty queue without a quit request would
// block forever on Windows; here it is recorded and ends the loop instead.
#pragma once

#include <deque>
#include <optional>

#include "platform/desktop.h"

namespace fake {

class MessageQueue {
 public:
  void post(const platform::Message& message) { messages_.push_back(message); }
  void postQuit(int exitCode) {
    quit_ = exitCode;
    exitCode_ = exitCode;
  }
  // GetMessageA: false when the message taken is WM_QUIT, and when there
  // is nothing to take.
  bool take(platform::Message& message);

  // A quit request, posted or queued as WM_QUIT, not yet taken.
  bool quitQueued() const;
  // The exit code of the last quit request, taken or not.
  std::optional<int> quitExitCode() const { return exitCode_; }
  bool blockedOnEmpty() const { return blocked_; }
  const std::deque<platform::Message>& pending() const { return messages_; }

 private:
  std::deque<platform::Message> messages_;
  std::optional<int> quit_;
  std::optional<int> exitCode_;
  bool blocked_ = false;
};

}  // namespace fake
