/*
 * Answers the path-based file calls from an in-memory tree, and gives tests the means to build and
 * disturb that tree. The calls resolve their paths through apiPath(), while set-up and inspection
 * hand theirs to the tree directly. State set here on a node, such as heldOpen or deletePending,
 * takes effect later, when the handle-based calls open or close it.
 */
#include "fake/fake_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fake/wide_text.h"

namespace fake {
namespace {}  // namespace

ParsedPath FakeFiles::apiPath(const std::u16string& path) const {
  return parsePath(path, currentDirectory_, true);
}

std::uint32_t FakeFiles::getWindowsDirectory(char16_t* buffer,
                                             std::uint32_t size) {
  Invocation call(context_, "GetWindowsDirectoryW", {std::to_string(size)});
  // The result is a length, not an error, so the fault is checked by hand and gives 0.
  if (call.fault() != 0) {
    call.finish(call.fault());
    return 0;
  }
  const std::u16string directory = widen(windowsDirectory_);
  const auto length = static_cast<std::uint32_t>(directory.size());
  // The size must include the terminator: for a directory of 10 characters, a size of 10 copies
  // nothing and returns 11, while 11 copies all and returns 10.
  if (buffer == nullptr || size < length + 1) {
    call.finish(platform::kErrorMoreData);
    return length + 1;
  }
  std::copy(directory.c_str(), directory.c_str() + length + 1, buffer);
  call.finish(platform::kErrorSuccess);
  return length;
}

platform::Error FakeFiles::getFullPathName(const std::u16string& path,
                                           std::u16string& fullPath) {
  Invocation call(context_, "GetFullPathNameW", {narrow(path)});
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

// Only the deletion at the next restart is modelled: a move, or a new name
// with the flag, is refused as not modelled (87). Windows does not look at
// the entry now; the request needs administrator rights, which a fault of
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
    // Kept as given: restart() resolves it, against the directory current by then.
    pendingDeletions_.push_back(existing);
    return platform::kErrorSuccess;
  });
}

void FakeFiles::restart() {
  // Requests run in the order they were made, so a directory goes only if its contents were queued
  // before it. One still holding entries is skipped, and its request is dropped with the rest.
  for (const std::u16string& path : pendingDeletions_) {
    const FileLookup found = tree_.find(apiPath(path), false);
    if (found.node != nullptr && !found.node->isRoot() &&
        (found.node->isLink() || found.node->children.empty())) {
      FileTree::remove(*found.node);
    }
  }
  pendingDeletions_.clear();
}

// Throws on a missing path, so a mistake in a test's set-up shows at once. A link is returned
// itself, not its target.
FileNode& FakeFiles::existing(std::string_view path) {
  FileNode* node = tree_.find(widen(path), false).node;
  if (node == nullptr) {
    throw std::invalid_argument("no such path: " + std::string(path));
  }
  return *node;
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

bool FakeFiles::exists(std::string_view path) const {
  return tree_.find(widen(path), false).node != nullptr;
}

bool FakeFiles::isPlainDirectory(std::string_view path) const {
  const FileNode* node = tree_.find(widen(path), false).node;
  return node != nullptr && node->isDirectory() && !node->isLink();
}

void FakeFiles::setReadOnly(std::string_view path) {
  FileNode& node = existing(path);
  // The normal attribute is valid only alone, so it must go: 0x80 becomes 0x01.
  node.attributes = (node.attributes & ~platform::kFileAttributeNormal) |
                    platform::kFileAttributeReadOnly;
}

void FakeFiles::holdOpen(std::string_view path, bool held) {
  existing(path).heldOpen = held;
}

// openNode() counts down on each open that asks for the right to delete: with 2, two such opens
// fail and the third gets past the hold. With 0 there is no countdown and the hold stays.
void FakeFiles::holdOpenFor(std::string_view path, std::size_t refusals) {
  FileNode& node = existing(path);
  node.heldOpen = true;
  node.refusalsBeforeRelease = refusals;
}

// Skips the checks of deletable(), so a read-only entry goes too.
void FakeFiles::removeByOther(std::string_view path) {
  FileTree::remove(existing(path));
}

// The extra handle count keeps closeHandle() from reaching zero, so the entry stays in the tree
// and new opens fail as delete pending.
void FakeFiles::markDeletePending(std::string_view path) {
  FileNode& node = existing(path);
  node.deletePending = true;
  ++node.openHandles;  // the other process's handle, never closed here
}

}  // namespace fake
