/*
 * Turns SDDL text into an ordered list of allow and deny entries and decides from that list
 * whether an account gets the access it asks for. The parser cuts the text at its component
 * letters, and only the body of "D:" is taken apart, first into entries and then into rights that
 * become mask bits. A failure at any of these levels is an empty optional that each caller passes
 * up. The access check works on the finished list and keeps nothing between calls.
 */
#include "fake/security_descriptor.h"

#include <algorithm>
#include <cstdlib>

#include "fake/wide_text.h"

namespace fake {
namespace {

// Generic rights as a mutex maps them.
constexpr std::uint32_t kMutexGenericRead = 0x00020001;
constexpr std::uint32_t kMutexGenericWrite = 0x00020000;
constexpr std::uint32_t kMutexGenericExecute = 0x00120000;
constexpr std::uint32_t kMutexGenericAll = 0x001F0001;

// "GA", "GRGX", "0x1F0001": the rights of one entry.
std::optional<std::uint32_t> parseRights(const std::string& text) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
    // Refuses "0x" with no digits after it and digits followed by anything else.
    if (end == text.c_str() + 2 || *end != '\0') {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
  }
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  // Codes are combined by OR: "GRGX" gives 0x00020001 | 0x00120000 = 0x00120001. Empty text passes
  // and gives a mask of 0.
  std::uint32_t mask = 0;
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const std::string right = text.substr(at, 2);
    if (right == "GA") {
      mask |= kMutexGenericAll;
    } else if (right == "GR") {
      mask |= kMutexGenericRead;
    } else if (right == "GW") {
      mask |= kMutexGenericWrite;
    } else if (right == "GX") {
      mask |= kMutexGenericExecute;
    } else {
      return std::nullopt;
    }
  }
  return mask;
}

// "(A;;GA;;;SY)" without its parentheses: type;flags;rights;object;
// inherited object;account.
std::optional<AccessEntry> parseEntry(const std::string& text) {
  // Starting with one field makes five semicolons give six fields, the account being the last.
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == ';') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  if (fields.size() != 6 || (fields[0] != "A" && fields[0] != "D") ||
      fields[5].empty()) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> mask = parseRights(fields[2]);
  if (!mask) {
    return std::nullopt;
  }
  return AccessEntry{fields[0] == "A", *mask, fields[5]};
}

// Where the component after at starts: an upper-case letter and ':'
// outside parentheses, or the end.
std::size_t nextComponent(const std::string& text, std::size_t at) {
  // The depth keeps anything inside an entry from starting a component. In "O:BAG:SYD:P" a search
  // from 2 passes "BA" and stops at the G at 4, because a colon follows it.
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      --depth;
    } else if (depth == 0 && i + 1 < text.size() && text[i + 1] == ':' &&
               std::string("OGDS").find(text[i]) != std::string::npos) {
      return i;
    }
  }
  return text.size();
}

// "P(A;;GA;;;SY)(A;;GA;;;BA)": flags, then entries.
std::optional<std::vector<AccessEntry>> parseDacl(const std::string& text) {
  // Without a parenthesis this is npos: the whole text is taken as flags, the loop is skipped, and
  // "P" gives a list that is present but empty.
  std::size_t at = text.find('(');
  const std::string flags = text.substr(0, at);
  if (flags.find_first_not_of("PAIRNO_") != std::string::npos) {
    return std::nullopt;
  }
  std::vector<AccessEntry> entries;
  while (at < text.size()) {
    const std::size_t close = text.find(')', at);
    // Entries must follow one another directly, so any text between or after them is refused.
    if (text[at] != '(' || close == std::string::npos) {
      return std::nullopt;
    }
    const std::optional<AccessEntry> entry =
        parseEntry(text.substr(at + 1, close - at - 1));
    if (!entry) {
      return std::nullopt;
    }
    entries.push_back(*entry);
    at = close + 1;
  }
  return entries;
}

}  // namespace

std::optional<SecurityDescriptor> ParseSddl(const std::u16string& sddl) {
  const std::string text = narrow(sddl);
  SecurityDescriptor descriptor;
  std::size_t at = nextComponent(text, 0);
  // The first component must begin the text. "garbage" has none, so the search returns its length,
  // 7; empty text returns 0 and passes with no list.
  if (at != 0 && !text.empty()) {
    return std::nullopt;
  }
  while (at < text.size()) {
    const char kind = text[at];
    // The search starts past the letter and its colon, which nextComponent has already made sure
    // are there.
    const std::size_t next = nextComponent(text, at + 2);
    const std::string body = text.substr(at + 2, next - at - 2);
    if (kind == 'D') {
      descriptor.dacl = parseDacl(body);
      if (!descriptor.dacl) {
        return std::nullopt;
      }
    }
    at = next;
  }
  return descriptor;
}

bool Admits(const SecurityDescriptor& descriptor,
            const std::vector<std::string>& account, std::uint32_t desired) {
  if (!descriptor.dacl) {
    return true;
  }
  std::uint32_t granted = 0;
  for (const AccessEntry& entry : *descriptor.dacl) {
    if (std::find(account.begin(), account.end(), entry.sid) == account.end()) {
      continue;
    }
    // A denial counts only for bits not yet granted. With 0x00100001 desired, an earlier "GA"
    // allowance grants both bits and returns before a later denial is read.
    const std::uint32_t undecided = desired & ~granted;
    if (!entry.allow && (entry.mask & undecided) != 0) {
      return false;
    }
    if (entry.allow) {
      granted |= entry.mask & desired;
    }
    if (granted == desired) {
      return true;
    }
  }
  // The list ran out with some desired bit never granted, which includes the empty list.
  return false;
}

}  // namespace fake
