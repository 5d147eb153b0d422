/*
 * Serves posted messages first, then the quit request, and otherwise only notes that the thread
 * would have blocked.
 */
#include "fake/message_queue.h"

#include <algorithm>

namespace fake {

bool MessageQueue::take(platform::Message& message) {
  if (!messages_.empty()) {
    message = messages_.front();
    messages_.pop_front();
    // A WM_QUIT posted as an ordinary message ends the loop in its turn and leaves any request in
    // quit_ for a later take.
    return message.message != platform::kWmQuit;
  }
  if (quit_) {
    message = {{}, platform::kWmQuit, static_cast<std::uintptr_t>(*quit_), 0};
    quit_.reset();
    return false;
  }
  blocked_ = true;
  message = {};
  return false;
}

bool MessageQueue::quitQueued() const {
  return quit_.has_value() ||
         std::any_of(messages_.begin(), messages_.end(),
                     [](const platform::Message& message) {
                       return message.message == platform::kWmQuit;
                     });
}

}  // namespace fake
