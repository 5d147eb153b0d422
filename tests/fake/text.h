// Case-insensitive text helpers shared by the fakes: Windows compares names
// of keys, files, services and windows without regard to ASCII case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fake {

std::string upper(std::string_view text);
// A text argument as the call log shows it: "(null)" for a null pointer.
std::string text(const char* value);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Splits at every separator, keeping empty parts.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace fake
