// Where the fake new-file area meets the fake file tree. It goes through
// the file area's set-up operations only, so that a file or link planted
// there takes a name, and a new file is seen there, held open as an open
// handle holds it. The one place that knows how that tree spells paths.
#pragma once

#include <string>
#include <string_view>

#include "fake/fake_files.h"
#include "platform/types.h"

namespace fake {

class NewFileTree {
 public:
  explicit NewFileTree(FakeFiles& files) : files_(files) {}

  // CREATE_NEW: 80 when anything has the name (a file, a directory, a link
  // whether or not it leads anywhere), 3 when its directory is missing;
  // otherwise the file is added.
  platform::Error create(std::u16string_view path);
  bool exists(std::u16string_view path) const;
  // Deleting the file fails with 32 while it is held.
  void hold(std::u16string_view path, bool held);

  // The path as the tree's set-up takes it: UTF-8, a unit the tree cannot
  // hold as '?'.
  static std::string treePath(std::u16string_view path);

 private:
  FakeFiles& files_;
};

}  // namespace fake
