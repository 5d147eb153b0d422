// Event records the tests read back: one line per event, "<ms> <text>",
// where <ms> is the wall-clock time in milliseconds since 1970 (the same
// clock the Linux side reads).
#pragma once

#include <cstdint>
#include <string>

namespace standins {

std::int64_t UnixMilliseconds();

// Appends "<ms> <text>\n" to the file; other processes may append too.
bool AppendRecord(const std::string& path, const std::string& text);

}  // namespace standins
