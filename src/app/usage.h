// The one request the program answers instead of running: its usage text.
#pragma once

#include "frame/app.h"

namespace app {

// True when an argument of the command line asks for the usage text ("/?",
// "-?", "/help", "-help", in any case); the text is then shown in a message
// box and nothing else is done. Any other argument is ignored.
bool ShowUsageIfAsked(frame::CWinApp& app);

}  // namespace app
