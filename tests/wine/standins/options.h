// Command-line options of the form "--name value" and "--flag".
#pragma once

#include <cstdint>
#include <string>

namespace standins {

class Options {
 public:
  Options(int argc, char** argv) : argc_(argc), argv_(argv) {}

  bool has(const char* name) const;
  std::string text(const char* name, const std::string& fallback) const;
  std::uint32_t number(const char* name, std::uint32_t fallback) const;

 private:
  int find(const char* name) const;

  int argc_;
  char** argv_;
};

}  // namespace standins
