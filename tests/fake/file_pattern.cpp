#include "fake/file_pattern.h"

#include <algorithm>
#include <cctype>

#include "fake/text.h"

namespace fake {
namespace {

constexpr std::string_view kReplacedChars = "+,;=[]";

bool validShortChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || std::isalnum(byte) ||
         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool isValidShortName(std::string_view name) {
  if (name == "." || name == "..") {
    return true;
  }
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  const bool validChars =
      std::all_of(base.begin(), base.end(), validShortChar) &&
      std::all_of(extension.begin(), extension.end(), validShortChar);
  const bool dotEndsName = dot != std::string_view::npos && extension.empty();
  return validChars && !dotEndsName && !base.empty() && base.size() <= 8 &&
         extension.size() <= 3;
}

// Upper case, without spaces and dots, with the characters a short name
// cannot hold replaced by '_'.
std::string cleaned(std::string_view part) {
  std::string result;
  for (const char c : part) {
    if (c == ' ' || c == '.') {
      continue;
    }
    result += kReplacedChars.find(c) != std::string_view::npos ? '_' : c;
  }
  return upper(result);
}

}  // namespace

std::string shortName(std::string_view longName) {
  if (isValidShortName(longName)) {
    return {};
  }
  std::size_t dot = longName.rfind('.');
  if (dot == 0) {
    dot = std::string_view::npos;
  }
  const std::string base = cleaned(longName.substr(0, dot));
  const std::string extension =
      dot == std::string_view::npos ? "" : cleaned(longName.substr(dot + 1));
  std::string result = (base.empty() ? "_" : base.substr(0, 6)) + "~1";
  return extension.empty() ? result : result + "." + extension.substr(0, 3);
}

bool wildcardMatches(std::string_view pattern, std::string_view name) {
  const std::string p = upper(pattern);
  const std::string n = upper(name);
  std::size_t pi = 0;
  std::size_t ni = 0;
  std::size_t starAt = std::string::npos;
  std::size_t resumeAt = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starAt = pi++;
      resumeAt = ni;
    } else if (starAt != std::string::npos) {
      pi = starAt + 1;
      ni = ++resumeAt;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') {
    ++pi;
  }
  return pi == p.size();
}

bool findPatternMatches(std::string_view pattern, std::string_view longName) {
  if (pattern == "*.*" || wildcardMatches(pattern, longName)) {
    return true;
  }
  const std::string alias = shortName(longName);
  return !alias.empty() && wildcardMatches(pattern, alias);
}

}  // namespace fake
