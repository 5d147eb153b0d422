// The directories and files of a fake machine's drives and shares: UTF-16
// names that compare without regard to case as Windows compares them,
// directory links that lead elsewhere like junctions, and no limit on path
// length (the API checks that). A node is shared by the tree and the
// handles open on it: taken out of the tree it lives on, detached, until
// its last handle closes, as an open file outlives its name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake/file_path.h"
#include "platform/files.h"
#include "platform/types.h"

namespace fake {

inline constexpr std::uint32_t kLinkAttributes =
    platform::kFileAttributeDirectory | platform::kFileAttributeReparsePoint;

struct FileNode {
  std::u16string name;  // original spelling
  std::uint32_t attributes = platform::kFileAttributeNormal;
  bool heldOpen = false;  // by another process, without shared deletion
  // When not 0, the holder lets go once that many opens were refused.
  std::size_t refusalsBeforeRelease = 0;
  std::u16string linkTarget;   // not empty for a directory link
  FileNode* parent = nullptr;  // null once taken out of the tree
  std::map<std::u16string, std::shared_ptr<FileNode>> children;  // by upper
  bool drive = false;           // a drive or a share, at the top of the tree
  std::size_t openHandles = 0;  // handles of the handle-based operations
  bool deletePending = false;   // goes when its last handle closes
  // Its owner and access list; none: kDefaultSecurity.
  std::optional<platform::SecurityInfo> security;

  FileNode() = default;
  FileNode(const FileNode&) = delete;
  FileNode& operator=(const FileNode&) = delete;
  ~FileNode();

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
  // Takes the node and everything below it out of the tree; nodes still
  // held by a handle live on, detached.
  static void remove(FileNode& node);
  // Moves the node, with everything below it, to a new full path whose
  // directory exists (created if not) and whose name is free, as a rename
  // does; handles open on it and below it follow.
  void move(FileNode& node, std::u16string_view newPath);
  // The tree's own reference to a node in it, for a handle to share.
  static std::shared_ptr<FileNode> share(const FileNode& node);
  // Every node: "<path> dir|file 0x<attributes>[ -> target][ open]", sorted,
  // in UTF-8.
  std::vector<std::string> snapshot() const;

 private:
  FileNode* follow(FileNode* node, int depth) const;
  FileLookup walk(const ParsedPath& path, bool followLast, int depth) const;
  FileNode& addNode(std::u16string_view path, std::uint32_t attributes);

  std::shared_ptr<FileNode> root_;  // holds the drives and shares
};

// A set-up path read as a full path, with no limit on its length.
ParsedPath setUpPath(std::u16string_view path);

}  // namespace fake
