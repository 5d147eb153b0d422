/*
 * Cuts C++ source into tokens and matches patterns over them to find function definitions, calls
 * spelt like Windows functions, and those calls whose names the scanned sources do not define.
 * Reading a file tokenizes it and records each definition with the range of token indices of its
 * body, which later scans use as their limits. External calls are found either over whole files or
 * by following calls from each definition into other functions. There is no preprocessing and no
 * type knowledge, so the results depend on how the code is written.
 */
#include "fake/source_scan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace fake::scan {
namespace {

// The cast matters: isalpha is undefined for a negative char, which a byte above 0x7F can be.
bool isWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The prefixes a string literal may carry: u"...", u8"...", U"...", L"...".
bool isStringPrefix(const std::string& word) {
  return word == "u" || word == "u8" || word == "U" || word == "L";
}

// Reads a quoted literal starting at source[at] (the opening quote); at
// moves past the closing quote. The content keeps its escapes.
std::string quoted(const std::string& source, std::size_t& at) {
  const char quote = source[at++];
  std::string content;
  while (at < source.size() && source[at] != quote) {
    // A backslash takes the next character with it, so an escaped quote does not end the literal.
    if (source[at] == '\\' && at + 1 < source.size()) {
      content += source[at++];
    }
    content += source[at++];
  }
  // For an unclosed literal this leaves at one past the size, so callers must compare with "<",
  // not "!=".
  ++at;
  return content;
}

// A string literal never matches, so a bracket in quotes is not taken for code. An index past the
// end gives false, which lets callers look ahead without checking bounds.
bool is(const std::vector<Token>& tokens, std::size_t at,
        const std::string& text) {
  return at < tokens.size() && tokens[at].kind != Token::kString &&
         tokens[at].text == text;
}

bool isWord(const std::vector<Token>& tokens, std::size_t at) {
  return at < tokens.size() && tokens[at].kind == Token::kWord;
}

// The index of the token closing the bracket opened at tokens[open], or
// tokens.size() when it is not closed.
std::size_t closing(const std::vector<Token>& tokens, std::size_t open,
                    const std::string& opening, const std::string& closing) {
  // The opening token itself raises the depth to 1. In "(a(b)c)" it goes 1, 2, 1, 0, and the last
  // parenthesis is returned.
  int depth = 0;
  for (std::size_t at = open; at < tokens.size(); ++at) {
    if (is(tokens, at, opening)) {
      ++depth;
    } else if (is(tokens, at, closing) && --depth == 0) {
      return at;
    }
  }
  return tokens.size();
}

// Words after which a name and "(" are a call, not a declaration.
bool isStatementWord(const std::string& word) {
  return word == "return" || word == "else" || word == "case" || word == "do" ||
         word == "throw";
}

// Keywords that can stand before a parenthesis and so are refused as the name of a definition.
bool isControlWord(const std::string& word) {
  return word == "if" || word == "while" || word == "for" || word == "switch" ||
         word == "catch" || word == "sizeof" || word == "return";
}

// What may stand between a function's parameters and its body.
bool isQualifier(const std::string& word) {
  return word == "const" || word == "override" || word == "noexcept" ||
         word == "final";
}

// Spelt as Windows spells its functions: "GetLastError", not "MAX_PATH".
bool isWindowsStyleName(const std::string& name) {
  if (name.empty() || std::isupper(static_cast<unsigned char>(name[0])) == 0) {
    return false;
  }
  for (const char c : name) {
    if (std::islower(static_cast<unsigned char>(c)) != 0) {
      return true;
    }
  }
  return false;
}

// After a name at tokens[at], the index of its "(" when template arguments
// may come first ("ToNative<HKEY>("), else tokens.size().
std::size_t callParenthesis(const std::vector<Token>& tokens, std::size_t at) {
  if (is(tokens, at + 1, "(")) {
    return at + 1;
  }
  if (!is(tokens, at + 1, "<")) {
    return tokens.size();
  }
  // Nested lists are counted, so "Get<Map<int>>(" goes 1, 2, 1, 0. A "<" that is a comparison
  // usually meets one of the tokens below first, which ends the search.
  int depth = 0;
  for (std::size_t next = at + 1; next < tokens.size(); ++next) {
    if (is(tokens, next, "<")) {
      ++depth;
    } else if (is(tokens, next, ">") && --depth == 0) {
      return is(tokens, next + 1, "(") ? next + 1 : tokens.size();
    } else if (is(tokens, next, ";") || is(tokens, next, "{") ||
               is(tokens, next, "}") || is(tokens, next, ")")) {
      break;
    }
  }
  return tokens.size();
}

// No body is required, so a forward declaration counts too. Knowing these names keeps the
// construction of a scanned type from passing for an external call.
std::set<std::string> definedTypes(const std::vector<Token>& tokens) {
  std::set<std::string> types;
  for (std::size_t at = 0; at + 1 < tokens.size(); ++at) {
    if ((is(tokens, at, "struct") || is(tokens, at, "class")) &&
        isWord(tokens, at + 1)) {
      types.insert(tokens[at + 1].text);
    }
  }
  return types;
}

using Located = std::pair<const Source*, const Function*>;

// The free function of that name, the one of the file from when it has
// one.
std::optional<Located> findFree(const std::multimap<std::string, Located>& free,
                                const Source& from, const std::string& name) {
  std::optional<Located> found;
  const auto [first, last] = free.equal_range(name);
  for (auto it = first; it != last; ++it) {
    // The first match stands unless one from the same file turns up. Files are compared by
    // address, so from must be the very object the map points to.
    if (!found || it->second.first == &from) {
      found = it->second;
    }
  }
  return found;
}

std::string unqualified(const std::string& name) {
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace

std::vector<Token> Tokenize(const std::string& source) {
  std::vector<Token> tokens;
  // Stays true through blanks and comments, so an indented "#" still starts a preprocessor line,
  // while one after a token does not.
  bool lineStart = true;
  std::size_t at = 0;
  while (at < source.size()) {
    const char c = source[at];
    if (c == '\n') {
      lineStart = true;
      ++at;
    } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++at;
    } else if (lineStart && c == '#') {  // a preprocessor line
      // A newline after a backslash continues the directive, so all lines of a long macro are
      // skipped. The index at - 1 is valid because the loop starts on the "#".
      while (at < source.size() &&
             (source[at] != '\n' || source[at - 1] == '\\')) {
        ++at;
      }
    } else if (source.compare(at, 2, "//") == 0) {
      // The newline itself is left for the next pass, which sets lineStart again.
      at = source.find('\n', at);
      at = at == std::string::npos ? source.size() : at;
    } else if (source.compare(at, 2, "/*") == 0) {
      at = source.find("*/", at + 2);
      at = at == std::string::npos ? source.size() : at + 2;
    } else if (c == '"') {
      tokens.push_back({Token::kString, quoted(source, at)});
      lineStart = false;
    } else if (c == '\'') {
      // The content is discarded for a fixed token, so that a quoted bracket character cannot
      // upset the bracket counts.
      quoted(source, at);
      tokens.push_back({Token::kPunctuation, "'c'"});
      lineStart = false;
    } else if (isWordChar(c)) {
      // A run may begin with a digit, so numbers become words too; Definitions tests the first
      // character for that reason.
      const std::size_t start = at;
      while (at < source.size() && isWordChar(source[at])) {
        ++at;
      }
      std::string word = source.substr(start, at - start);
      // The prefix must touch the quote. It is dropped, and u"x" gives the same token as "x".
      if (at < source.size() && source[at] == '"' && isStringPrefix(word)) {
        tokens.push_back({Token::kString, quoted(source, at)});
      } else {
        tokens.push_back({Token::kWord, std::move(word)});
      }
      lineStart = false;
    } else {
      // Only these two pairs are joined. ">>" stays two tokens, which the template depth count
      // relies on, and the ">" of "->" cannot close a template list.
      const bool twoChars =
          source.compare(at, 2, "::") == 0 || source.compare(at, 2, "->") == 0;
      tokens.push_back(
          {Token::kPunctuation, source.substr(at, twoChars ? 2 : 1)});
      at += twoChars ? 2 : 1;
      lineStart = false;
    }
  }
  return tokens;
}

std::vector<Function> Definitions(const std::vector<Token>& tokens) {
  std::vector<Function> functions;
  // Starts at 1 because each candidate is judged by the token before it.
  for (std::size_t start = 1; start < tokens.size(); ++start) {
    // A qualified name is entered at its first part only: in "void A::b() {" the scan takes "A::b"
    // from A and skips b, so it is recorded once.
    if (!isWord(tokens, start) || !isWordStart(tokens[start].text[0]) ||
        is(tokens, start - 1, "::") || is(tokens, start - 1, ".") ||
        is(tokens, start - 1, "->") || is(tokens, start - 1, "~")) {
      continue;
    }
    const Token& before = tokens[start - 1];
    // Something that can end a return type must come first. This sets "int Run() {" apart from
    // "return Run()", and leaves out a constructor that follows a brace or semicolon.
    const bool afterType =
        (before.kind == Token::kWord && !isStatementWord(before.text)) ||
        is(tokens, start - 1, "*") || is(tokens, start - 1, "&") ||
        is(tokens, start - 1, ">");
    if (!afterType) {
      continue;
    }
    std::string name = tokens[start].text;
    std::size_t last = start;
    while (is(tokens, last + 1, "::") && isWord(tokens, last + 2)) {
      last += 2;
      name += "::" + tokens[last].text;
    }
    if (!is(tokens, last + 1, "(") || isControlWord(tokens[last].text)) {
      continue;
    }
    // If the parentheses never close, this lies past the end and the tests below fail without
    // reading a token.
    std::size_t after = closing(tokens, last + 1, "(", ")") + 1;
    while (isWord(tokens, after) && isQualifier(tokens[after].text)) {
      ++after;
    }
    // The brace must come next, so declarations ending in ";" drop out, as does a constructor with
    // an initializer list.
    if (!is(tokens, after, "{")) {
      continue;
    }
    // The range is half-open: it begins after the opening brace and ends at the index of the
    // closing one.
    functions.push_back({name, after + 1, closing(tokens, after, "{", "}")});
  }
  return functions;
}

std::set<std::string> CalledNames(const std::vector<Token>& tokens,
                                  std::size_t begin, std::size_t end) {
  std::set<std::string> names;
  for (std::size_t at = begin; at < end && at < tokens.size(); ++at) {
    // callParenthesis returns tokens.size() when there is no call, so the comparison covers that
    // case as well, provided end is not greater than the size.
    if (!isWord(tokens, at) || !isWindowsStyleName(tokens[at].text) ||
        callParenthesis(tokens, at) >= end) {
      continue;
    }
    // A word before the name marks a declaration, as in "BOOL Sleep(", unless it is one like
    // "return", after which the name is a call.
    if (at > 0) {
      const Token& before = tokens[at - 1];
      if (is(tokens, at - 1, "::") || is(tokens, at - 1, ".") ||
          is(tokens, at - 1, "->") || is(tokens, at - 1, "~") ||
          is(tokens, at - 1, "*") || is(tokens, at - 1, "&") ||
          (before.kind == Token::kWord && !isStatementWord(before.text))) {
        continue;  // a member, or a declaration
      }
    }
    names.insert(tokens[at].text);
  }
  return names;
}

std::set<std::string> LoggedNames(const std::vector<Token>& tokens,
                                  std::size_t begin, std::size_t end) {
  std::set<std::string> names;
  // Matches six tokens in a row, such as Invocation call(log, "Sleep", and takes the string. The
  // bound keeps at + 5 inside both the range and the vector.
  for (std::size_t at = begin; at + 5 < end && at + 5 < tokens.size(); ++at) {
    if (is(tokens, at, "Invocation") && isWord(tokens, at + 1) &&
        is(tokens, at + 2, "(") && isWord(tokens, at + 3) &&
        is(tokens, at + 4, ",") && tokens[at + 5].kind == Token::kString) {
      names.insert(tokens[at + 5].text);
    }
  }
  return names;
}

Source Read(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::stringstream text;
  text << file.rdbuf();
  Source source{path, Tokenize(text.str()), {}};
  // Done after construction, because the indices refer to the tokens held in source.
  source.functions = Definitions(source.tokens);
  return source;
}

std::vector<Source> ReadDirectory(const std::filesystem::path& directory,
                                  const std::vector<std::string>& suffixes) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& suffix : suffixes) {
      if (name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) ==
              0) {
        paths.push_back(entry.path());
        // A name that matches two suffixes is still read only once.
        break;
      }
    }
  }
  // Directory iteration has no set order; sorting makes the result the same on each run.
  std::sort(paths.begin(), paths.end());
  std::vector<Source> sources;
  sources.reserve(paths.size());
  for (const auto& path : paths) {
    sources.push_back(Read(path));
  }
  return sources;
}

std::set<std::string> DefinedNames(const std::vector<Source>& sources) {
  std::set<std::string> defined;
  for (const Source& source : sources) {
    const std::set<std::string> types = definedTypes(source.tokens);
    defined.insert(types.begin(), types.end());
    for (const Function& function : source.functions) {
      // Members lose their class here because CalledNames gives bare names. A call that shares its
      // name with a scanned member therefore counts as defined.
      defined.insert(unqualified(function.qualifiedName));
    }
  }
  return defined;
}

std::set<std::string> ExternalCalls(const std::vector<Source>& sources) {
  const std::set<std::string> defined = DefinedNames(sources);
  std::set<std::string> external;
  for (const Source& source : sources) {
    // Scans the whole file and not just the recorded bodies, so calls in constructors that
    // Definitions passes over are included.
    for (const std::string& name :
         CalledNames(source.tokens, 0, source.tokens.size())) {
      if (defined.count(name) == 0) {
        external.insert(name);
      }
    }
  }
  return external;
}

std::map<std::string, std::set<std::string>> ExternalCallsReached(
    const std::vector<Source>& sources) {
  // A free function is found in its own file first.
  const std::set<std::string> defined = DefinedNames(sources);
  // The pointers lead into sources and their function vectors, so neither may change while the map
  // is in use.
  std::multimap<std::string, Located> free;
  for (const Source& source : sources) {
    for (const Function& function : source.functions) {
      // Names with "::" are left out, so calls are not followed into members defined outside their
      // class.
      if (function.qualifiedName.find("::") == std::string::npos) {
        free.emplace(function.qualifiedName,
                     std::make_pair(&source, &function));
      }
    }
  }
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const Source&, const Function&, std::set<const Function*>&,
                     std::set<std::string>&)>
      reach = [&](const Source& source, const Function& function,
                  std::set<const Function*>& visited,
                  std::set<std::string>& out) {
        // Ends recursion when functions call each other in a circle, and scans a shared callee
        // once per starting point.
        if (!visited.insert(&function).second) {
          return;
        }
        for (const std::string& name :
             CalledNames(source.tokens, function.bodyBegin, function.bodyEnd)) {
          if (defined.count(name) == 0) {
            out.insert(name);
            continue;
          }
          // A defined name may belong to a type or a member only; nothing is found then, and the
          // call is neither followed nor reported.
          if (const std::optional<Located> called =
                  findFree(free, source, name)) {
            // The callee's own source goes along, since its body indices count that file's tokens.
            reach(*called->first, *called->second, visited, out);
          }
        }
      };
  std::map<std::string, std::set<std::string>> result;
  for (const Source& source : sources) {
    for (const Function& function : source.functions) {
      // Starts empty for each function, or calls already reached from an earlier one would be
      // missing. Functions with the same qualified name share one result, and one that reaches
      // nothing still gets an empty set.
      std::set<const Function*> visited;
      reach(source, function, visited, result[function.qualifiedName]);
    }
  }
  return result;
}

}  // namespace fake::scan
