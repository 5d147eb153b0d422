/*
 * Generates 8.3 aliases and matches wildcards against names. findPatternMatches tries the long
 * name first and then the alias from shortName, which is why "*.tmp" finds "agent.tmpl". The alias
 * is computed from the name alone, with no look at other files in the directory.
 */
#include "fake/file_pattern.h"

#include <algorithm>

#include "fake/wide_text.h"

namespace fake {
namespace {

constexpr std::u16string_view kReplacedChars = u"+,;=[]";

bool isAsciiAlphanumeric(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
         (c >= u'a' && c <= u'z');
}

bool validShortChar(char16_t c) {
  return isAsciiAlphanumeric(c) ||
         std::u16string_view(u"!#$%&'()-@^_`{}~").find(c) !=
             std::u16string_view::npos;
}

bool isValidShortName(std::u16string_view name) {
  if (name == u"." || name == u"..") {
    return true;
  }
  // Splitting at the first dot leaves a second one in the extension, where validShortChar refuses
  // it, so "a.b.c" is not a valid short name.
  const std::size_t dot = name.find(u'.');
  const std::u16string_view base = name.substr(0, dot);
  const std::u16string_view extension = dot == std::u16string_view::npos
                                            ? std::u16string_view()
                                            : name.substr(dot + 1);
  const bool validChars =
      std::all_of(base.begin(), base.end(), validShortChar) &&
      std::all_of(extension.begin(), extension.end(), validShortChar);
  const bool dotEndsName =
      dot != std::u16string_view::npos && extension.empty();
  return validChars && !dotEndsName && !base.empty() && base.size() <= 8 &&
         extension.size() <= 3;
}

// Upper case, without spaces and dots, with the characters a short name
// cannot hold replaced by '_'.
std::u16string cleaned(std::u16string_view part) {
  std::u16string result;
  for (const char16_t c : part) {
    if (c == u' ' || c == u'.') {
      continue;
    }
    const bool replaced =
        c >= 0x80 || kReplacedChars.find(c) != std::u16string_view::npos;
    result += replaced ? u'_' : c;
  }
  return upper(result);
}

}  // namespace

std::u16string shortName(std::u16string_view longName) {
  if (isValidShortName(longName)) {
    return {};
  }
  std::u16string_view name = longName;
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) {
    name.remove_suffix(1);
  }
  // The last dot starts the extension, unlike in isValidShortName: "a.b.tmp.x" gives "ABTMP~1.X".
  // A dot in front starts none, so ".profile" gives "PROFIL~1".
  std::size_t dot = name.rfind(u'.');
  if (dot == 0) {
    dot = std::u16string_view::npos;
  }
  const std::u16string base = cleaned(name.substr(0, dot));
  const std::u16string extension =
      dot == std::u16string_view::npos ? u"" : cleaned(name.substr(dot + 1));
  // The number is always 1, so names that share their first six cleaned characters and their
  // extension get the same alias.
  std::u16string result = (base.empty() ? u"_" : base.substr(0, 6)) + u"~1";
  return extension.empty() ? result : result + u"." + extension.substr(0, 3);
}

bool wildcardMatches(std::u16string_view pattern, std::u16string_view name) {
  const std::u16string p = upper(pattern);
  const std::u16string n = upper(name);
  std::size_t pi = 0;
  std::size_t ni = 0;
  std::size_t starAt = std::u16string::npos;
  std::size_t resumeAt = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      starAt = pi++;
      resumeAt = ni;
    } else if (starAt != std::u16string::npos) {
      // On a mismatch the latest '*' takes one more character and matching resumes behind it. For
      // "a*b" against "aXbYb", the first b matches, Y does not fit, and the star grows until the
      // last b ends both texts.
      pi = starAt + 1;
      ni = ++resumeAt;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') {
    ++pi;
  }
  return pi == p.size();
}

bool findPatternMatches(std::u16string_view pattern,
                        std::u16string_view longName) {
  // "*.*" needs its own test because wildcardMatches would demand a dot and refuse "noextension".
  if (pattern == u"*.*" || wildcardMatches(pattern, longName)) {
    return true;
  }
  const std::u16string alias = shortName(longName);
  // An empty alias means there is no second name to try; without the test an empty pattern would
  // match it.
  return !alias.empty() && wildcardMatches(pattern, alias);
}

}  // namespace fake
