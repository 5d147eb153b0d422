// The directories and files of a fake machine's drives: backslash paths
// that compare without regard to case, directory links that lead elsewhere
// like junctions, and no limit on path length (the API checks that).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace fake {

inline constexpr std::uint32_t kLinkAttributes =
    platform::kFileAttributeDirectory | platform::kFileAttributeReparsePoint;

struct FileNode {
  std::string name;  // original spelling
  std::uint32_t attributes = platform::kFileAttributeNormal;
  bool heldOpen = false;
  std::string linkTarget;  // not empty for a directory link
  FileNode* parent = nullptr;
  std::map<std::string, std::unique_ptr<FileNode>> children;  // by upper

  bool isDirectory() const {
    return (attributes & platform::kFileAttributeDirectory) != 0;
  }
  bool isLink() const { return !linkTarget.empty(); }
  bool isDriveRoot() const;
  std::string path() const;
};

// Where a path leads: the node, or why not (2 for a missing last part, 3
// for a missing directory on the way).
struct FileLookup {
  FileNode* node = nullptr;
  platform::Error error = platform::kErrorSuccess;
};

class FileTree {
 public:
  FileTree();

  // Through links on the way; through the last part too when followLast.
  FileLookup find(std::string_view path, bool followLast) const;
  FileNode& addDirectory(std::string_view path);  // parents created
  FileNode& addFile(std::string_view path, std::uint32_t attributes);
  FileNode& addDirectoryLink(std::string_view path, std::string_view target);
  // Takes the node and everything below it out of the tree.
  static void remove(FileNode& node);
  // Every node: "<path> dir|file 0x<attributes>[ -> target][ open]", sorted.
  std::vector<std::string> snapshot() const;

 private:
  FileNode* follow(FileNode* node, int depth) const;
  FileLookup walk(const std::vector<std::string>& parts, bool followLast,
                  int depth) const;
  FileNode& addNode(std::string_view path, std::uint32_t attributes);

  std::unique_ptr<FileNode> root_;  // holds the drives
};

// Splits a path into its parts, dropping empty and "." parts and resolving
// ".."; '/' separates as '\\' does.
std::vector<std::string> pathParts(std::string_view path);

}  // namespace fake
