#include "fake/fake_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fake/file_pattern.h"

namespace fake {
namespace {

platform::FindData entryFor(std::string_view name, std::uint32_t attributes) {
  platform::FindData entry;
  entry.fileAttributes = attributes;
  const std::size_t length =
      std::min(name.size(), std::size_t{platform::kMaxPath - 1});
  std::memcpy(entry.fileName, name.data(), length);
  entry.fileName[length] = '\0';
  return entry;
}

bool tooLong(const char* path) {
  return std::strlen(path) >= platform::kMaxPath;
}

std::string text(const char* value) {
  return value == nullptr ? "(null)" : value;
}

}  // namespace

std::uint32_t FakeFiles::getWindowsDirectory(char* buffer, std::uint32_t size) {
  Invocation call(context_, "GetWindowsDirectoryA", {std::to_string(size)});
  if (call.fault() != 0) {
    call.finish(call.fault());
    return 0;
  }
  const auto length = static_cast<std::uint32_t>(windowsDirectory_.size());
  if (buffer == nullptr || size < length + 1) {
    call.finish(platform::kErrorMoreData);
    return length + 1;
  }
  std::memcpy(buffer, windowsDirectory_.c_str(), length + 1);
  call.finish(platform::kErrorSuccess);
  return length;
}

platform::Error FakeFiles::getFileAttributes(const char* path,
                                             std::uint32_t& attributes) {
  Invocation call(context_, "GetFileAttributesA", {text(path)});
  attributes = platform::kInvalidFileAttributes;
  if (call.fault() != 0) {
    return call.finish(call.fault());
  }
  if (path == nullptr) {
    return call.finish(platform::kErrorInvalidParameter);
  }
  if (tooLong(path)) {
    return call.finish(kErrorFilenameExcedRange);
  }
  const FileLookup found = tree_.find(path, false);  // a link itself
  if (found.node == nullptr) {
    return call.finish(found.error);
  }
  attributes = found.node->attributes;
  return call.finish(platform::kErrorSuccess);
}

platform::Error FakeFiles::listDirectory(
    const std::string& pattern,
    std::vector<platform::FindData>& entries) const {
  const std::size_t slash = pattern.rfind('\\');
  if (slash == std::string::npos) {
    return platform::kErrorPathNotFound;
  }
  const std::string namePattern = pattern.substr(slash + 1);
  const FileLookup directory = tree_.find(pattern.substr(0, slash), true);
  if (directory.node == nullptr || !directory.node->isDirectory()) {
    return platform::kErrorPathNotFound;
  }
  if (!directory.node->isDriveRoot()) {  // a drive's root has no . and ..
    for (const char* dots : {".", ".."}) {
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

platform::Error FakeFiles::findFirstFile(const char* pattern,
                                         platform::FindData& entry,
                                         platform::FindHandle& find) {
  Invocation call(context_, "FindFirstFileA", {text(pattern)});
  find = platform::kInvalidFindHandle;
  if (call.fault() != 0) {
    return call.finish(call.fault());
  }
  if (pattern == nullptr) {
    return call.finish(platform::kErrorInvalidParameter);
  }
  if (tooLong(pattern)) {
    return call.finish(kErrorFilenameExcedRange);
  }
  Enumeration enumeration;
  enumeration.pattern = pattern;
  const platform::Error error = listDirectory(pattern, enumeration.entries);
  if (error != 0) {
    return call.finish(error);
  }
  entry = enumeration.entries.front();
  enumeration.next = 1;
  find.value = context_.handles.open(HandleKind::Find);
  enumerations_[find.value] = std::move(enumeration);
  return call.finish(platform::kErrorSuccess);
}

platform::Error FakeFiles::findNextFile(platform::FindHandle find,
                                        platform::FindData& entry) {
  const auto found = enumerations_.find(find.value);
  Invocation call(
      context_, "FindNextFileA",
      {found == enumerations_.end() ? hex(find.value) : found->second.pattern});
  if (call.fault() != 0) {
    return call.finish(call.fault());
  }
  if (found == enumerations_.end()) {
    return call.finish(platform::kErrorInvalidHandle);
  }
  Enumeration& enumeration = found->second;
  if (enumeration.next >= enumeration.entries.size()) {
    return call.finish(platform::kErrorNoMoreFiles);
  }
  entry = enumeration.entries[enumeration.next++];
  return call.finish(platform::kErrorSuccess);
}

platform::Error FakeFiles::findClose(platform::FindHandle find) {
  const auto found = enumerations_.find(find.value);
  Invocation call(
      context_, "FindClose",
      {found == enumerations_.end() ? hex(find.value) : found->second.pattern});
  if (call.fault() != 0) {
    return call.finish(call.fault());
  }
  if (!context_.handles.close(HandleKind::Find, find.value)) {
    return call.finish(platform::kErrorInvalidHandle);
  }
  enumerations_.erase(found);
  return call.finish(platform::kErrorSuccess);
}

platform::Error FakeFiles::deleteFile(const char* path) {
  Invocation call(context_, "DeleteFileA", {text(path)});
  if (call.fault() != 0) {
    return call.finish(call.fault());
  }
  if (path == nullptr) {
    return call.finish(platform::kErrorInvalidParameter);
  }
  if (tooLong(path)) {
    return call.finish(kErrorFilenameExcedRange);
  }
  const FileLookup file = tree_.find(path, false);
  if (file.node == nullptr) {
    return call.finish(file.error);
  }
  if (file.node->isDirectory() ||
      (file.node->attributes & platform::kFileAttributeReadOnly) != 0) {
    return call.finish(platform::kErrorAccessDenied);
  }
  return call.finish(removeNode(*file.node));
}

platform::Error FakeFiles::removeDirectory(const char* path) {
  Invocation call(context_, "RemoveDirectoryA", {text(path)});
  if (call.fault() != 0) {
    return call.finish(call.fault());
  }
  if (path == nullptr) {
    return call.finish(platform::kErrorInvalidParameter);
  }
  if (tooLong(path)) {
    return call.finish(kErrorFilenameExcedRange);
  }
  const FileLookup directory = tree_.find(path, false);
  FileNode* node = directory.node;
  if (node == nullptr) {
    return call.finish(directory.error);
  }
  if (!node->isDirectory()) {
    return call.finish(kErrorDirectory);
  }
  if (node->isLink() ? linkRemovalRefused_ : !node->children.empty()) {
    return call.finish(platform::kErrorDirNotEmpty);
  }
  if (node->isDriveRoot() ||
      (node->attributes & platform::kFileAttributeReadOnly) != 0) {
    return call.finish(platform::kErrorAccessDenied);
  }
  return call.finish(removeNode(*node));
}

platform::Error FakeFiles::removeNode(FileNode& node) const {
  if (node.heldOpen) {
    return platform::kErrorSharingViolation;
  }
  FileTree::remove(node);
  return platform::kErrorSuccess;
}

FileNode& FakeFiles::existing(std::string_view path) {
  FileNode* node = tree_.find(path, false).node;
  if (node == nullptr) {
    throw std::invalid_argument("no such path: " + std::string(path));
  }
  return *node;
}

void FakeFiles::setReadOnly(std::string_view path) {
  FileNode& node = existing(path);
  node.attributes = (node.attributes & ~platform::kFileAttributeNormal) |
                    platform::kFileAttributeReadOnly;
}

void FakeFiles::holdOpen(std::string_view path, bool held) {
  existing(path).heldOpen = held;
}

}  // namespace fake
