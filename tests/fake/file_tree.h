// The directories and files of a fake machine's drives and shares: UTF-16
// names that compare without regard to case as Windows compares them,
// directory links that lead elsewhere like junctions, and no limit on path
// length (the API checks that).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fake/file_path.h"
#include "platform/types.h"

namespace fake {

inline constexpr std::uint32_t kLinkAttributes =
    platform::kFileAttributeDirectory | platform::kFileAttributeReparsePoint;

struct FileNode {
  std::u16string name;  // original spelling
  std::uint32_t attributes = platform::kFileAttributeNormal;
  bool heldOpen = false;
  std::u16string linkTarget;  // not empty for a directory link
  FileNode* parent = nullptr;
  std::map<std::u16string, std::unique_ptr<FileNode>> children;  // by upper

  bool isDirectory() const {
    return (attributes & platform::kFileAttributeDirectory) != 0;
  }
  bool isLink() const { return !linkTarget.empty(); }
  // A drive ("C:") or a share ("\\server\share"): no "." and "..", and
  // never removed.
  bool isRoot() const;
  std::u16string path() const;
};

// Where a path leads: the node, or why not (2 for a missing last part, 3
// for a missing directory on the way, or the path's own error).
struct FileLookup {
  FileNode* node = nullptr;
  platform::Error error = platform::kErrorSuccess;
};

class FileTree {
 public:
  FileTree();

  // Through links on the way; through the last part too when followLast.
  FileLookup find(const ParsedPath& path, bool followLast) const;
  // Set-up paths: full paths of any length, normalized.
  FileLookup find(std::u16string_view path, bool followLast) const;
  FileNode& addDirectory(std::u16string_view path);  // parents created
  FileNode& addFile(std::u16string_view path, std::uint32_t attributes);
  FileNode& addDirectoryLink(std::u16string_view path,
                             std::u16string_view target);
  // Takes the node and everything below it out of the tree.
  static void remove(FileNode& node);
  // Every node: "<path> dir|file 0x<attributes>[ -> target][ open]", sorted,
  // in UTF-8.
  std::vector<std::string> snapshot() const;

 private:
  FileNode* follow(FileNode* node, int depth) const;
  FileLookup walk(const ParsedPath& path, bool followLast, int depth) const;
  FileNode& addNode(std::u16string_view path, std::uint32_t attributes);

  std::unique_ptr<FileNode> root_;  // holds the drives and shares
};

// A set-up path read as a full path, with no limit on its length.
ParsedPath setUpPath(std::u16string_view path);

}  // namespace fake
