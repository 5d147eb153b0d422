// Forms "directory\name" for the wide file functions, never past the
// system's path limit.
#pragma once

#include <string>
#include <string_view>

#include "product/constants.h"

namespace cleanup {

// False, with out left empty, when the path would pass the system's limit
// of 32,767 UTF-16 units: such a path is never formed, and its entry is
// passed over. The text grows as needed, so no buffer can overflow.
inline bool JoinPath(std::u16string& out, std::u16string_view directory,
                     std::u16string_view name) {
  out.clear();
  if (directory.size() + 1 + name.size() > product::kMaxLongPathLength) {
    return false;
  }
  out.reserve(directory.size() + 1 + name.size());
  out.append(directory).append(1, u'\\').append(name);
  return true;
}

}  // namespace cleanup
