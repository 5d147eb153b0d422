// FindFirstFileW's name matching: the wildcards '*' and '?', compared
// without regard to case, against a file's long name or its generated 8.3
// short name, as Windows and Wine match.
#pragma once

#include <string>
#include <string_view>

namespace fake {

// The short name Windows generates for a long name ("agent.tmpl" gives
// "AGENT~1.TMP"); empty when the name already is a valid 8.3 name. A
// character outside ASCII, which the OEM code page is taken not to hold,
// becomes '_'; trailing dots and spaces are dropped before the extension is
// taken.
std::u16string shortName(std::u16string_view longName);
// '*' matches any run of characters, '?' any one character.
bool wildcardMatches(std::u16string_view pattern, std::u16string_view name);
// "*" and "*.*" match every name; other patterns the long or the short name.
bool findPatternMatches(std::u16string_view pattern,
                        std::u16string_view longName);

}  // namespace fake
