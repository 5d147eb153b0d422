/*
 * Answers each query by scanning argv afresh, so argv must outlive the object. The value of an
 * option is the argument right after its name.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

namespace standins {

int Options::find(const char* name) const {
  for (int i = 1; i < argc_; ++i) {
    if (std::strcmp(argv_[i], name) == 0) {
      return i;
    }
  }
  // Index 0 is the program, so -1 is free to mean not found.
  return -1;
}

bool Options::has(const char* name) const { return find(name) >= 0; }

std::string Options::text(const char* name, const std::string& fallback) const {
  const int at = find(name);
  if (at < 0 || at + 1 >= argc_) {
    return fallback;
  }
  return argv_[at + 1];
}

std::uint32_t Options::number(const char* name, std::uint32_t fallback) const {
  const int at = find(name);
  if (at < 0 || at + 1 >= argc_) {
    return fallback;
  }
  // Text that does not start with a number gives 0, not the fallback.
  return static_cast<std::uint32_t>(std::strtoul(argv_[at + 1], nullptr, 10));
}

}  // namespace standins
