/*
 * Keeps the drives, directories, files and links as nodes in maps keyed by upper-case name.
 * Lookups go through walk, which hands each link to follow; follow calls walk again on the link's
 * target, one level deeper. The add functions share addNode, which creates what is absent on the
 * way. Parents own their children through shared pointers, while the pointer back to the parent is
 * plain and must be cleared when a node leaves the tree.
 */
#include "fake/file_tree.h"

#include <stdexcept>

#include "fake/call_log.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

constexpr int kMaxLinkDepth = 8;
constexpr std::u16string_view kSetUpDirectory = u"C:\\";

void describe(const FileNode& node, std::vector<std::string>& lines) {
  std::string line = narrow(node.path()) +
                     (node.isDirectory() ? " dir " : " file ") +
                     hex(node.attributes);
  if (node.isLink()) {
    line += " -> " + narrow(node.linkTarget);
  }
  lines.push_back(node.heldOpen ? line + " open" : line);
  // The map's order sorts siblings by upper-case name, and a directory comes before its contents.
  // Links are printed but not followed, so a link to its own parent cannot make this run forever.
  for (const auto& [upperName, child] : node.children) {
    describe(*child, lines);
  }
}

}  // namespace

ParsedPath setUpPath(std::u16string_view path) {
  return parsePath(path, kSetUpDirectory, false);
}

bool FileNode::isRoot() const { return drive; }

std::u16string FileNode::path() const {
  if (parent == nullptr) {
    return {};
  }
  // A drive's name is already its full path, which ends the recursion. A detached node has no path
  // left and gives an empty one.
  return isRoot() ? name : parent->path() + u"\\" + name;
}

FileTree::FileTree() : root_(std::make_shared<FileNode>()) {
  root_->attributes = platform::kFileAttributeDirectory;
  addDirectory(u"C:\\");
}

FileNode* FileTree::follow(FileNode* node, int depth) const {
  if (node == nullptr || !node->isLink()) {
    return node;
  }
  // Stops links that lead back to themselves: the depth grows with each nested target, and past
  // the limit the null result becomes a path-not-found error in walk.
  if (depth > kMaxLinkDepth) {
    return nullptr;
  }
  return walk(setUpPath(node->linkTarget), true, depth + 1).node;
}

FileLookup FileTree::walk(const ParsedPath& path, bool followLast,
                          int depth) const {
  if (path.error != platform::kErrorSuccess) {
    return {nullptr, path.error};
  }
  const auto drive = root_->children.find(upper(path.root));
  if (drive == root_->children.end()) {
    return {nullptr, platform::kErrorPathNotFound};
  }
  FileNode* node = drive->second.get();
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    const bool last = i + 1 == path.parts.size();
    // Also catches a link followed in the round before that led nowhere, since follow then gave
    // null.
    if (node == nullptr || !node->isDirectory()) {
      return {nullptr, platform::kErrorPathNotFound};
    }
    const auto found = node->children.find(upper(path.parts[i]));
    if (found == node->children.end()) {
      // For "C:\a\b", a missing b gives file not found, and a missing a gives path not found.
      return {nullptr, last ? platform::kErrorFileNotFound
                            : platform::kErrorPathNotFound};
    }
    node = last && !followLast ? found->second.get()
                               : follow(found->second.get(), depth);
  }
  if (node == nullptr) {
    return {nullptr, platform::kErrorPathNotFound};
  }
  return {node, platform::kErrorSuccess};
}

FileLookup FileTree::find(const ParsedPath& path, bool followLast) const {
  return walk(path, followLast, 0);
}

FileLookup FileTree::find(std::u16string_view path, bool followLast) const {
  return walk(setUpPath(path), followLast, 0);
}

FileNode& FileTree::addNode(std::u16string_view path,
                            std::uint32_t attributes) {
  const ParsedPath parsed = setUpPath(path);
  if (parsed.error != platform::kErrorSuccess) {
    throw std::invalid_argument("not a full path: " + narrow(path));
  }
  auto& drive = root_->children[upper(parsed.root)];
  if (!drive) {
    drive = std::make_shared<FileNode>();
    drive->name = parsed.root;
    drive->drive = true;
    drive->parent = root_.get();
    drive->attributes = platform::kFileAttributeDirectory;
  }
  FileNode* node = drive.get();
  for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
    const bool last = i + 1 == parsed.parts.size();
    auto& slot = node->children[upper(parsed.parts[i])];
    if (!slot) {
      slot = std::make_shared<FileNode>();
      slot->name = parsed.parts[i];
      slot->parent = node;
      // The attributes apply only to a node created here; one that already exists keeps its own.
      slot->attributes =
          last ? attributes : std::uint32_t{platform::kFileAttributeDirectory};
    }
    node = last ? slot.get() : follow(slot.get(), 0);
    // Only a node that existed before can fail here, since one just created on the way is a plain
    // directory with no children. A throw therefore leaves nothing half added.
    if (node == nullptr || (!last && !node->isDirectory())) {
      throw std::invalid_argument("not a directory on the way: " +
                                  narrow(path));
    }
  }
  return *node;
}

FileNode& FileTree::addDirectory(std::u16string_view path) {
  return addNode(path, platform::kFileAttributeDirectory);
}

FileNode& FileTree::addFile(std::u16string_view path,
                            std::uint32_t attributes) {
  attributes &= ~platform::kFileAttributeDirectory;
  FileNode& file = addNode(path, attributes);
  if (!file.isDirectory()) {
    file.attributes = attributes;  // an existing file takes the new ones
  }
  return file;
}

FileNode& FileTree::addDirectoryLink(std::u16string_view path,
                                     std::u16string_view target) {
  FileNode& link = addNode(path, kLinkAttributes);
  link.linkTarget = target;
  return link;
}

FileNode::~FileNode() {
  for (const auto& [upperName, child] : children) {
    // The child's parent pointer does not own this node and would dangle once it is gone.
    child->parent = nullptr;  // a child a handle still holds lives on
  }
}

void FileTree::remove(FileNode& node) {
  FileNode* parent = node.parent;
  // Must come before the parent is cleared, because share finds the node through it. The copy
  // keeps the node alive through the erase; if nothing else holds it, it dies on return and the
  // caller's reference with it.
  const std::shared_ptr<FileNode> keep = share(node);
  node.parent = nullptr;
  parent->children.erase(upper(node.name));
}

std::shared_ptr<FileNode> FileTree::share(const FileNode& node) {
  // The node must still be in the tree: a detached one has no parent to look in.
  return node.parent->children.at(upper(node.name));
}

void FileTree::move(FileNode& node, std::u16string_view newPath) {
  const std::size_t slash = newPath.rfind(u'\\');
  if (slash == std::u16string_view::npos) {
    throw std::invalid_argument("not a full path: " + narrow(newPath));
  }
  FileNode& directory = addDirectory(newPath.substr(0, slash));
  const std::u16string name(newPath.substr(slash + 1));
  if (directory.children.count(upper(name)) != 0) {
    throw std::invalid_argument("taken: " + narrow(newPath));
  }
  // Holds the node while it is in neither map. The erase needs the old parent and old name, so
  // both are changed only after it.
  std::shared_ptr<FileNode> moved = share(node);
  node.parent->children.erase(upper(node.name));
  node.name = name;
  node.parent = &directory;
  directory.children[upper(name)] = std::move(moved);
}

std::vector<std::string> FileTree::snapshot() const {
  std::vector<std::string> lines;
  for (const auto& [upperName, drive] : root_->children) {
    describe(*drive, lines);
  }
  return lines;
}

}  // namespace fake
