#include "fake/fake_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fake/file_pattern.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

platform::FindData entryFor(std::u16string name, std::uint32_t attributes) {
  platform::FindData entry;
  entry.fileAttributes = attributes;
  entry.fileName = std::move(name);
  return entry;
}

}  // namespace

ParsedPath FakeFiles::apiPath(const std::u16string& path) const {
  return parsePath(path, currentDirectory_, true);
}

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

platform::Error FakeFiles::listDirectory(
    const std::u16string& pattern,
    std::vector<platform::FindData>& entries) const {
  const std::size_t slash = pattern.rfind(u'\\');
  if (slash == std::u16string::npos) {
    return platform::kErrorPathNotFound;
  }
  const std::u16string namePattern = pattern.substr(slash + 1);
  const bool longForm = pattern.rfind(u"\\\\?\\", 0) == 0;
  if (pattern.size() > (longForm ? kMaxLongPath : platform::kMaxPath - 1)) {
    return kErrorFilenameExcedRange;  // the pattern counts in full
  }
  // "C:\\*" searches the root: "C:" alone would be drive-relative.
  const bool atDrive = slash > 0 && pattern[slash - 1] == u':';
  const FileLookup directory =
      tree_.find(apiPath(pattern.substr(0, atDrive ? slash + 1 : slash)), true);
  if (directory.error != platform::kErrorSuccess &&
      directory.error != platform::kErrorFileNotFound) {
    return directory.error;
  }
  if (directory.node == nullptr || !directory.node->isDirectory()) {
    return platform::kErrorPathNotFound;
  }
  if (!directory.node->isRoot()) {  // a drive's root has no . and ..
    for (const char16_t* dots : {u".", u".."}) {
      if (findPatternMatches(namePattern, dots)) {
        entries.push_back(entryFor(dots, platform::kFileAttributeDirectory));
      }
    }
  }
  for (const auto& [upperName, child] : directory.node->children) {
    if (findPatternMatches(namePattern, child->name)) {
      entries.push_back(entryFor(child->name, child->attributes));
    }
  }
  return entries.empty() ? platform::kErrorFileNotFound
                         : platform::kErrorSuccess;
}

platform::Error FakeFiles::findFirstFile(const std::u16string& pattern,
                                         platform::FindData& entry,
                                         platform::FindHandle& find) {
  Invocation call(context_, "FindFirstFileW", {narrow(pattern)});
  find = platform::kInvalidFindHandle;
  return call.complete([&] {
    Enumeration enumeration;
    enumeration.pattern = narrow(pattern);
    const platform::Error error = listDirectory(pattern, enumeration.entries);
    if (error != 0) {
      return error;
    }
    entry = enumeration.entries.front();
    enumeration.next = 1;
    find.value = context_.handles.open(HandleKind::Find);
    enumerations_[find.value] = std::move(enumeration);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::findNextFile(platform::FindHandle find,
                                        platform::FindData& entry) {
  const auto found = enumerations_.find(find.value);
  Invocation call(
      context_, "FindNextFileW",
      {found == enumerations_.end() ? hex(find.value) : found->second.pattern});
  return call.complete([&] {
    if (found == enumerations_.end()) {
      return platform::kErrorInvalidHandle;
    }
    Enumeration& enumeration = found->second;
    if (enumeration.next >= enumeration.entries.size()) {
      return platform::kErrorNoMoreFiles;
    }
    entry = enumeration.entries[enumeration.next++];
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::findClose(platform::FindHandle find) {
  const auto found = enumerations_.find(find.value);
  Invocation call(
      context_, "FindClose",
      {found == enumerations_.end() ? hex(find.value) : found->second.pattern});
  return call.complete([&] {
    if (!context_.handles.close(HandleKind::Find, find.value)) {
      return platform::kErrorInvalidHandle;
    }
    enumerations_.erase(found);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::deleteFile(const std::u16string& path) {
  Invocation call(context_, "DeleteFileW", {narrow(path)});
  return call.complete([&] {
    const FileLookup file = tree_.find(apiPath(path), false);
    if (file.node == nullptr) {
      return file.error;
    }
    if (file.node->isDirectory() ||
        (file.node->attributes & platform::kFileAttributeReadOnly) != 0) {
      return platform::kErrorAccessDenied;
    }
    return removeNode(*file.node);
  });
}

platform::Error FakeFiles::removeDirectory(const std::u16string& path) {
  Invocation call(context_, "RemoveDirectoryW", {narrow(path)});
  return call.complete([&] {
    const FileLookup directory = tree_.find(apiPath(path), false);
    FileNode* node = directory.node;
    if (node == nullptr) {
      return directory.error;
    }
    if (!node->isDirectory()) {
      return kErrorDirectory;
    }
    if (node->isRoot()) {
      return platform::kErrorAccessDenied;
    }
    if (node->isLink() ? linkRemovalRefused_ : !node->children.empty()) {
      return platform::kErrorDirNotEmpty;
    }
    if ((node->attributes & platform::kFileAttributeReadOnly) != 0) {
      return platform::kErrorAccessDenied;
    }
    return removeNode(*node);
  });
}

platform::Error FakeFiles::removeNode(FileNode& node) const {
  if (node.heldOpen) {
    return platform::kErrorSharingViolation;
  }
  FileTree::remove(node);
  return platform::kErrorSuccess;
}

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
  node.attributes = (node.attributes & ~platform::kFileAttributeNormal) |
                    platform::kFileAttributeReadOnly;
}

void FakeFiles::holdOpen(std::string_view path, bool held) {
  existing(path).heldOpen = held;
}

void FakeFiles::holdOpenFor(std::string_view path, std::size_t refusals) {
  FileNode& node = existing(path);
  node.heldOpen = true;
  node.refusalsBeforeRelease = refusals;
}

void FakeFiles::markDeletePending(std::string_view path) {
  FileNode& node = existing(path);
  node.deletePending = true;
  ++node.openHandles;  // the other process's handle, never closed here
}

}  // namespace fake
