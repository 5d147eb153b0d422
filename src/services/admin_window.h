// Asks the agent's administration program to close.
#pragma once

#include <string>

#include "platform/desktop.h"

namespace services {

// What the close request came to.
struct AdminWindowClose {
  enum class Outcome {
    kNoTitle,      // the title string is missing or empty: nothing was asked
    kNoWindow,     // no top-level window has the title
    kAnswered,     // the window handled the request
    kNotAnswered,  // not handled within the bound (kErrorTimeout)
    kFailed,       // the request failed otherwise
  };
  Outcome outcome = Outcome::kNoTitle;
  std::string title;                                // as loaded, ANSI
  platform::Error error = platform::kErrorSuccess;  // of the request
};

// Finds the top-level window with the administration program's title and
// sends it the Close system command, waiting a bounded time for it to be
// handled: a program that does not answer cannot hold the uninstall. Only
// the one window found is asked.
AdminWindowClose CloseAdminWindow(platform::Desktop& desktop);

}  // namespace services
