/*
 * Answers the path-based Windows calls of the fake file system, keeps the deletions left to a
 * restart, and lets a test set up and inspect the tree. Calls under test resolve their paths
 * through the current directory, while set-up and inspection paths go to the tree without it.
 * Pending deletions live in the registry value when there is a registry and in a plain list
 * otherwise; moveFileEx adds to them through one pair of helpers, and restart carries them out and
 * empties both places.
 */
#include "fake/fake_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fake/registry_data.h"
#include "fake/wide_text.h"
#include "product/constants.h"

namespace fake {
namespace {}  // namespace

ParsedPath FakeFiles::apiPath(const std::u16string& path) const {
  return parsePath(path, currentDirectory_, true);
}

// The result has three meanings: 0 for a fault, the length without the NUL on success, and the
// size needed with the NUL when the buffer is null or too small. "C:\windows" has 10 units, so a
// size of 11 succeeds and returns 10, while a size of 10 returns 11 and writes nothing.
std::uint32_t FakeFiles::getWindowsDirectory(char16_t* buffer,
                                             std::uint32_t size) {
  Invocation call(context_, "GetWindowsDirectoryW", {std::to_string(size)});
  if (call.fault() != 0) {
    call.finish(call.fault());
    return 0;
  }
  const std::u16string directory = widen(windowsDirectory_);
  const auto length = static_cast<std::uint32_t>(directory.size());
  if (buffer == nullptr || size < length + 1) {
    call.finish(platform::kErrorMoreData);
    return length + 1;
  }
  // The extra unit is the terminating NUL, which c_str() guarantees after the text.
  std::copy(directory.c_str(), directory.c_str() + length + 1, buffer);
  call.finish(platform::kErrorSuccess);
  return length;
}

platform::Error FakeFiles::getFullPathName(const std::u16string& path,
                                           std::u16string& fullPath) {
  Invocation call(context_, "GetFullPathNameW", {narrow(path)});
  // Cleared before the call is completed, so a failure never leaves the caller an old path.
  fullPath.clear();
  return call.complete([&] {
    if (path.empty()) {
      return kErrorInvalidName;
    }
    fullPath = fullPathName(path, currentDirectory_);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::getFileAttributes(const std::u16string& path,
                                             std::uint32_t& attributes) {
  Invocation call(context_, "GetFileAttributesW", {narrow(path)});
  attributes = platform::kInvalidFileAttributes;
  return call.complete([&] {
    const FileLookup found = tree_.find(apiPath(path), false);  // a link itself
    if (found.node == nullptr) {
      return found.error;
    }
    attributes = found.node->attributes;
    return platform::kErrorSuccess;
  });
}

// Gives deletions only: a pair whose second string is not empty is a rename and is passed over. A
// missing registry value reads as no names.
std::vector<std::u16string> FakeFiles::pendingNtNames() const {
  if (registry_ == nullptr) {
    return pendingDeletions_;
  }
  const std::optional<std::vector<std::uint8_t>> data = registry_->wideValue(
      product::kSessionManagerKey, narrow(product::kPendingRenamesValue),
      RegistryView::k64);
  // Pairs of strings, each ended by a NUL: a name and its new name.
  std::vector<std::u16string> strings(1);
  for (const char16_t unit : data ? utf16Units(*data) : std::u16string()) {
    if (unit == u'\0') {
      strings.emplace_back();
    } else {
      strings.back() += unit;
    }
  }
  std::vector<std::u16string> names;
  // One deletion is stored as its name and three NULs, which split into the name and three empty
  // strings. Index 0 yields the name, and index 2 finds an empty name and stops. The bound i + 1
  // keeps an unpaired last string from being read as a pair.
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
    if (strings[i].empty()) {
      break;  // the list's end
    }
    if (strings[i + 1].empty()) {
      names.push_back(strings[i]);
    }
  }
  return names;
}

// Replaces the whole list, so a caller that adds a name must read the present ones first.
void FakeFiles::setPendingNtNames(const std::vector<std::u16string>& names) {
  if (registry_ == nullptr) {
    pendingDeletions_ = names;
    return;
  }
  std::u16string text;
  for (const std::u16string& name : names) {
    text += name;
    text += u'\0';
    text += u'\0';  // no new name: a deletion
  }
  // Reads back as an empty name, which is where pendingNtNames stops.
  text += u'\0';
  registry_->setWideValue(
      product::kSessionManagerKey, narrow(product::kPendingRenamesValue),
      utf16Bytes(text), platform::kRegMultiSz, RegistryView::k64);
}

std::vector<std::u16string> FakeFiles::pendingDeletions() const {
  std::vector<std::u16string> paths;
  for (const std::u16string& name : pendingNtNames()) {
    paths.push_back(u"\\\\?\\" + name.substr(4));
  }
  return paths;
}

// Only the deletion at the next restart is modelled: a move, or a new name
// with the flag, is refused as not modelled (87). Windows does not look at
// the entry now, and writes its NT name as it is given, again when it is
// already pending; the request needs administrator rights, which a fault of
// 5 stands for.
platform::Error FakeFiles::moveFileEx(const std::u16string& existing,
                                      const char16_t* newName,
                                      std::uint32_t flags) {
  Invocation call(
      context_, "MoveFileExW",
      {narrow(existing), newName == nullptr ? "(null)" : "name", hex(flags)});
  return call.complete([&] {
    if (newName != nullptr || flags != platform::kMovefileDelayUntilReboot) {
      return platform::kErrorInvalidParameter;
    }
    const std::u16string longPrefix = u"\\\\?\\";
    std::vector<std::u16string> names = pendingNtNames();
    names.push_back(u"\\??\\" + (existing.rfind(longPrefix, 0) == 0
                                     ? existing.substr(longPrefix.size())
                                     : existing));
    setPendingNtNames(names);
    return platform::kErrorSuccess;
  });
}

void FakeFiles::restart() {
  for (const std::u16string& path : pendingDeletions()) {
    const FileLookup found = tree_.find(apiPath(path), false);
    // Order matters: with "C:\a\f" listed before "C:\a", the directory is empty when its turn
    // comes and goes too. Listed the other way round it stays, and its request is still dropped
    // below. A link goes whatever its children say.
    if (found.node != nullptr && !found.node->isRoot() &&
        (found.node->isLink() || found.node->children.empty())) {
      FileTree::remove(*found.node);
    }
  }
  // Windows removes the value once it has done what it held.
  pendingDeletions_.clear();
  if (registry_ != nullptr) {
    registry_->removeValue(product::kSessionManagerKey,
                           narrow(product::kPendingRenamesValue),
                           RegistryView::k64);
  }
}

// Throws for a missing path, so a mistyped set-up stops the test at once. The last part is not
// followed, so set-up on a link changes the link and not its target.
FileNode& FakeFiles::existing(std::string_view path) {
  FileNode* node = tree_.find(widen(path), false).node;
  if (node == nullptr) {
    throw std::invalid_argument("no such path: " + std::string(path));
  }
  return *node;
}

platform::SecurityInfo FakeFiles::defaultSecurity() {
  constexpr std::uint32_t kFullControl = 0x1F01FF;
  constexpr std::uint32_t kReadAndExecute = 0x1200A9;
  return {product::kSidAdministrators,
          std::vector<platform::AccessAce>{
              {0, 0, kFullControl, product::kSidSystem},
              {0, 0, kFullControl, product::kSidAdministrators},
              {0, 0, kReadAndExecute, product::kSidUsers}}};
}

void FakeFiles::setSecurity(std::string_view path,
                            platform::SecurityInfo security) {
  existing(path).security = std::move(security);
}

void FakeFiles::addDirectory(std::string_view path) {
  tree_.addDirectory(widen(path));
}

void FakeFiles::addFile(std::string_view path, std::uint32_t attributes) {
  tree_.addFile(widen(path), attributes);
}

void FakeFiles::addDirectoryLink(std::string_view path,
                                 std::string_view target) {
  tree_.addDirectoryLink(widen(path), widen(target));
}

void FakeFiles::setCurrentDirectory(std::string_view directory) {
  currentDirectory_ = widen(directory);
}

// A missing path is a plain answer here, not an exception as in existing(). A link counts by
// itself, whether or not its target is there.
bool FakeFiles::exists(std::string_view path) const {
  return tree_.find(widen(path), false).node != nullptr;
}

bool FakeFiles::isPlainDirectory(std::string_view path) const {
  const FileNode* node = tree_.find(widen(path), false).node;
  return node != nullptr && node->isDirectory() && !node->isLink();
}

void FakeFiles::setReadOnly(std::string_view path) {
  FileNode& node = existing(path);
  // Windows allows the normal attribute only on its own, so it is taken off before read-only is
  // added.
  node.attributes = (node.attributes & ~platform::kFileAttributeNormal) |
                    platform::kFileAttributeReadOnly;
}

void FakeFiles::holdOpen(std::string_view path, bool held) {
  existing(path).heldOpen = held;
}

// With refusals at 2, openNode refuses two opens that ask for the right to delete, lets go during
// the second, and no longer refuses the third for this. Zero means no limit, since openNode counts
// down only from a nonzero value; the entry then stays held until holdOpen releases it.
void FakeFiles::holdOpenFor(std::string_view path, std::size_t refusals) {
  FileNode& node = existing(path);
  node.heldOpen = true;
  node.refusalsBeforeRelease = refusals;
}

// Does not wait for open handles, unlike a deletion by disposition. closeHandle checks for a
// parent first, so it does not remove the detached node again.
void FakeFiles::removeByOther(std::string_view path) {
  FileTree::remove(existing(path));
}

void FakeFiles::markDeletePending(std::string_view path) {
  FileNode& node = existing(path);
  node.deletePending = true;
  // Without this count, closing a handle opened earlier would bring openHandles to 0 and
  // closeHandle would remove the entry. With it, one such handle makes 2, and its close leaves 1.
  ++node.openHandles;  // the other process's handle, never closed here
}

}  // namespace fake
