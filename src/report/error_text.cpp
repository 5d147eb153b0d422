/*
 * Joins an error's number with the system's message, flattened so that both fit in a single report
 * line.
 */
#include "report/error_text.h"

#include "report/report_text.h"

namespace report {
namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The text on one line: breaks inside it become one blank, trailing breaks
// and blanks go.
std::u16string OneLine(std::u16string_view text) {
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsLineBreak(text[i])) {
      // Only the first break of a run adds a blank, so "a\r\nb" becomes "a b"; breaks that open
      // the text add none.
      line += text[i];
    } else if (i > 0 && !IsLineBreak(text[i - 1])) {
      line += u' ';
    }
  }
  while (!line.empty() && line.back() == u' ') {
    line.pop_back();
  }
  return line;
}

}  // namespace

std::string ErrorText(platform::SystemInfo& system, platform::Error error) {
  std::string text = "error " + std::to_string(error);
  std::u16string systemText;
  if (system.formatMessage(platform::kFormatMessageFromSystem |
                               platform::kFormatMessageIgnoreInserts,
                           error, systemText) != platform::kErrorSuccess) {
    return text;
  }
  const std::u16string line = OneLine(systemText);
  // A message of nothing but breaks and blanks ends up empty and leaves the number alone.
  return line.empty() ? text : text + ": " + Utf8(line);
}

}  // namespace report
