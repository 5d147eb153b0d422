// The arguments of the program's command line, split as the C runtime
// splits them for a program's main.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The arguments after the program's name: blanks and tabs separate them,
// double quotes group, backslashes count only before a quote. The name
// itself ends at its closing quote, or at the first blank when unquoted.
[[nodiscard]] std::vector<std::u16string> ArgumentsOf(
    std::u16string_view commandLine);

}  // namespace app
