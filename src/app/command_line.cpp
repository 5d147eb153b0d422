#include "app/command_line.h"

namespace app {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Past the program's name: a quoted name ends at its closing quote, an
// unquoted one at the first blank, as CreateProcess reads it.
std::size_t PastProgramName(std::u16string_view line) {
  if (!line.empty() && line[0] == u'"') {
    const std::size_t closing = line.find(u'"', 1);
    return closing == std::u16string_view::npos ? line.size() : closing + 1;
  }
  std::size_t at = 0;
  while (at < line.size() && !IsBlank(line[at])) {
    ++at;
  }
  return at;
}

// Reads one argument from at: 2n backslashes and a quote give n
// backslashes and toggle quoting, 2n+1 give n and a literal quote.
std::u16string NextArgument(std::u16string_view line, std::size_t& at) {
  std::u16string argument;
  bool quoted = false;
  while (at < line.size() && (quoted || !IsBlank(line[at]))) {
    std::size_t backslashes = 0;
    while (at < line.size() && line[at] == u'\\') {
      ++backslashes;
      ++at;
    }
    if (at < line.size() && line[at] == u'"') {
      argument.append(backslashes / 2, u'\\');
      if (backslashes % 2 == 1) {
        argument += u'"';
      } else if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
        argument += u'"';  // "" inside quotes: a literal quote
        ++at;
      } else {
        quoted = !quoted;
      }
      ++at;
    } else {
      argument.append(backslashes, u'\\');
      if (at < line.size() && (quoted || !IsBlank(line[at]))) {
        argument += line[at++];
      }
    }
  }
  return argument;
}

}  // namespace

std::vector<std::u16string> ArgumentsOf(std::u16string_view commandLine) {
  std::vector<std::u16string> arguments;
  std::size_t at = PastProgramName(commandLine);
  for (;;) {
    while (at < commandLine.size() && IsBlank(commandLine[at])) {
      ++at;
    }
    if (at == commandLine.size()) {
      return arguments;
    }
    arguments.push_back(NextArgument(commandLine, at));
  }
}

}  // namespace app
