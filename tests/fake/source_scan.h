// A small reader of the project's own C++ sources, enough to tell which
// functions a file defines, which functions each of them calls and which
// names the fakes log: comments and preprocessor lines are skipped, string
// literals kept as tokens of their own. It knows the shapes this project
// writes, not the whole language.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake::scan {

struct Token {
  enum Kind { kWord, kString, kPunctuation } kind = kPunctuation;
  std::string text;  // a string literal's content, without its quotes
};

// The tokens of a source text.
std::vector<Token> Tokenize(const std::string& source);

struct Function {
  std::string qualifiedName;  // "Win32Files::findClose", or "Native"
  std::size_t bodyBegin = 0;  // the token after its "{"
  std::size_t bodyEnd = 0;    // its closing "}"
};

// The functions the tokens define with a body: a name (possibly qualified)
// after a type, its parameters, then "{".
std::vector<Function> Definitions(const std::vector<Token>& tokens);

// The names called in tokens [begin, end) that are spelt as Windows spells
// its functions (an upper-case first letter and a lower-case letter in
// them), template arguments allowed before the parentheses; not a member's
// call, nor a declaration.
std::set<std::string> CalledNames(const std::vector<Token>& tokens,
                                  std::size_t begin, std::size_t end);

// The names an Invocation in tokens [begin, end) logs: the string literal
// after "Invocation call(context_,".
std::set<std::string> LoggedNames(const std::vector<Token>& tokens,
                                  std::size_t begin, std::size_t end);

// One source file read and scanned.
struct Source {
  std::filesystem::path path;
  std::vector<Token> tokens;
  std::vector<Function> functions;
};
Source Read(const std::filesystem::path& path);

// The files of a directory whose names end in one of the suffixes.
std::vector<Source> ReadDirectory(const std::filesystem::path& directory,
                                  const std::vector<std::string>& suffixes);

// The functions and types the sources define, by their unqualified names.
std::set<std::string> DefinedNames(const std::vector<Source>& sources);

// What the sources call anywhere of functions defined nowhere in them.
std::set<std::string> ExternalCalls(const std::vector<Source>& sources);

// What each function of the sources calls of functions defined nowhere in
// them (the Windows API), following the calls of their own functions:
// functions of the same file first, then those of the other sources' free
// functions (a header's helpers). Keyed by qualified name; overloads join.
std::map<std::string, std::set<std::string>> ExternalCallsReached(
    const std::vector<Source>& sources);

}  // namespace fake::scan
