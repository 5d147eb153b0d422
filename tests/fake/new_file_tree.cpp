/*
 * Translates each UTF-16 path to the tree's spelling, then asks or changes the tree, which holds
 * all the state.
 */
#include "fake/new_file_tree.h"

#include <stdexcept>

#include "fake/wide_text.h"

namespace fake {

std::string NewFileTree::treePath(std::u16string_view path) {
  return narrow(path);  // the file tree's set-up paths are UTF-8
}

platform::Error NewFileTree::create(std::u16string_view path) {
  const std::string file = treePath(path);
  const std::size_t slash = file.rfind('\\');
  // A path with no backslash, or with nothing after the last one, such as C:\A\, names no file.
  if (slash == std::string::npos || slash + 1 == file.size()) {
    return platform::kErrorPathNotFound;
  }
  // Checked before the directory, so a taken name gives 80.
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
  // Holding a path that does not exist does nothing.
  if (exists(path)) {
    files_.holdOpen(treePath(path), held);
  }
}

}  // namespace fake
