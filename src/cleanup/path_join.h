// Forms "directory\name" into a path buffer of the platform's path limit.
#pragma once

#include <cstdio>

#include "product/constants.h"

namespace cleanup {

using PathBuffer = char[product::kPathCapacity];

// False, with the buffer left empty, when the path would not fit: such a
// path is never formed past its buffer, and its entry is passed over.
inline bool JoinPath(PathBuffer& out, const char* directory, const char* name) {
  const int length = std::snprintf(out, sizeof out, "%s\\%s", directory, name);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof out) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace cleanup
