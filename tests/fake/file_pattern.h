// FindFirstFileA's name matching: the wildcards '*' and '?', compared
// without regard to case, against a file's long name or its generated 8.3
// short name, as Windows and Wine match.
#pragma once

#include <string>
#include <string_view>

namespace fake {

// The short name Windows generates for a long name ("agent.tmpl" gives
// "AGENT~1.TMP"); empty when the name already is a valid 8.3 name.
std::string shortName(std::string_view longName);
// '*' matches any run of characters, '?' any one character.
bool wildcardMatches(std::string_view pattern, std::string_view name);
// "*.*" matches every name; other patterns the long or the short name.
bool findPatternMatches(std::string_view pattern, std::string_view longName);

}  // namespace fake
