// How the report names a failed call's error: its number and the system's
// text for it.
#pragma once

#include <string>

#include "platform/system_info.h"
#include "platform/types.h"

namespace report {

// "error 5: Access is denied.": the system's text on one line, without its
// line end; "error N" alone when the system has no text for the number.
std::string ErrorText(platform::SystemInfo& system, platform::Error error);

}  // namespace report
