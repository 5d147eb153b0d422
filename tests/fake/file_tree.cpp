#include "fake/file_tree.h"

#include <algorithm>
#include <stdexcept>

#include "fake/call_log.h"
#include "fake/text.h"

namespace fake {
namespace {

constexpr int kMaxLinkDepth = 8;

void describe(const FileNode& node, std::vector<std::string>& lines) {
  std::string line = node.path() + (node.isDirectory() ? " dir " : " file ") +
                     hex(node.attributes);
  if (node.isLink()) {
    line += " -> " + node.linkTarget;
  }
  lines.push_back(node.heldOpen ? line + " open" : line);
  for (const auto& [upperName, child] : node.children) {
    describe(*child, lines);
  }
}

}  // namespace

std::vector<std::string> pathParts(std::string_view path) {
  std::string normalized(path);
  std::replace(normalized.begin(), normalized.end(), '/', '\\');
  std::vector<std::string> parts;
  for (std::string& part : split(normalized, '\\')) {
    if (part == "..") {
      if (parts.size() > 1) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

bool FileNode::isDriveRoot() const {
  return parent != nullptr && parent->parent == nullptr;
}

std::string FileNode::path() const {
  if (parent == nullptr) {
    return {};
  }
  return isDriveRoot() ? name : parent->path() + "\\" + name;
}

FileTree::FileTree() : root_(std::make_unique<FileNode>()) {
  root_->attributes = platform::kFileAttributeDirectory;
  addDirectory("C:");
}

FileNode* FileTree::follow(FileNode* node, int depth) const {
  if (node == nullptr || !node->isLink()) {
    return node;
  }
  if (depth > kMaxLinkDepth) {
    return nullptr;
  }
  return walk(pathParts(node->linkTarget), true, depth + 1).node;
}

FileLookup FileTree::walk(const std::vector<std::string>& parts,
                          bool followLast, int depth) const {
  FileNode* node = root_.get();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (node == nullptr || !node->isDirectory()) {
      return {nullptr, platform::kErrorPathNotFound};
    }
    const auto found = node->children.find(upper(parts[i]));
    if (found == node->children.end()) {
      return {nullptr, last ? platform::kErrorFileNotFound
                            : platform::kErrorPathNotFound};
    }
    node = last && !followLast ? found->second.get()
                               : follow(found->second.get(), depth);
  }
  if (node == nullptr || node == root_.get()) {
    return {nullptr, platform::kErrorPathNotFound};
  }
  return {node, platform::kErrorSuccess};
}

FileLookup FileTree::find(std::string_view path, bool followLast) const {
  return walk(pathParts(path), followLast, 0);
}

FileNode& FileTree::addNode(std::string_view path, std::uint32_t attributes) {
  const std::vector<std::string> parts = pathParts(path);
  if (parts.empty()) {
    throw std::invalid_argument("empty path");
  }
  FileNode* node = root_.get();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto& slot = node->children[upper(parts[i])];
    if (!slot) {
      slot = std::make_unique<FileNode>();
      slot->name = parts[i];
      slot->parent = node;
      slot->attributes =
          last ? attributes : std::uint32_t{platform::kFileAttributeDirectory};
    }
    node = last ? slot.get() : follow(slot.get(), 0);
    if (node == nullptr || (!last && !node->isDirectory())) {
      throw std::invalid_argument("not a directory on the way: " +
                                  std::string(path));
    }
  }
  return *node;
}

FileNode& FileTree::addDirectory(std::string_view path) {
  return addNode(path, platform::kFileAttributeDirectory);
}

FileNode& FileTree::addFile(std::string_view path, std::uint32_t attributes) {
  attributes &= ~platform::kFileAttributeDirectory;
  FileNode& file = addNode(path, attributes);
  if (!file.isDirectory()) {
    file.attributes = attributes;  // an existing file takes the new ones
  }
  return file;
}

FileNode& FileTree::addDirectoryLink(std::string_view path,
                                     std::string_view target) {
  FileNode& link = addNode(path, kLinkAttributes);
  link.linkTarget = target;
  return link;
}

void FileTree::remove(FileNode& node) {
  node.parent->children.erase(upper(node.name));
}

std::vector<std::string> FileTree::snapshot() const {
  std::vector<std::string> lines;
  for (const auto& [upperName, drive] : root_->children) {
    describe(*drive, lines);
  }
  return lines;
}

}  // namespace fake
