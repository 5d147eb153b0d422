#include "fake/new_file_tree.h"

#include <stdexcept>

namespace fake {

std::string NewFileTree::treePath(std::u16string_view path) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char32_t c = path[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < path.size() &&
        path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = '?';  // a lone surrogate
    }
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

platform::Error NewFileTree::create(std::u16string_view path) {
  const std::string file = treePath(path);
  const std::size_t slash = file.rfind('\\');
  if (slash == std::string::npos || slash + 1 == file.size()) {
    return platform::kErrorPathNotFound;
  }
  if (files_.exists(file)) {
    return platform::kErrorFileExists;
  }
  if (!files_.exists(file.substr(0, slash))) {
    return platform::kErrorPathNotFound;
  }
  try {
    files_.addFile(file, platform::kFileAttributeNormal);
  } catch (const std::invalid_argument&) {
    return platform::kErrorPathNotFound;  // a file or dead link on the way
  }
  return platform::kErrorSuccess;
}

bool NewFileTree::exists(std::u16string_view path) const {
  return files_.exists(treePath(path));
}

void NewFileTree::hold(std::u16string_view path, bool held) {
  if (exists(path)) {
    files_.holdOpen(treePath(path), held);
  }
}

}  // namespace fake
