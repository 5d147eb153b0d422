// The file system of a fake machine: drive C: (and any share set up),
// UTF-16 names, the long-path form, full-path resolution, find-file
// enumeration with Windows name matching, and deletion with Windows errors.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fake/context.h"
#include "fake/file_tree.h"
#include "platform/files.h"

namespace fake {

inline constexpr platform::Error kErrorDirectory = 267;

class FakeFiles final : public platform::Files {
 public:
  explicit FakeFiles(Context& context) : context_(context) {}

  std::uint32_t getWindowsDirectory(char16_t* buffer,
                                    std::uint32_t size) override;
  platform::Error getFullPathName(const std::u16string& path,
                                  std::u16string& fullPath) override;
  platform::Error getFileAttributes(const std::u16string& path,
                                    std::uint32_t& attributes) override;
  platform::Error findFirstFile(const std::u16string& pattern,
                                platform::FindData& entry,
                                platform::FindHandle& find) override;
  platform::Error findNextFile(platform::FindHandle find,
                               platform::FindData& entry) override;
  platform::Error findClose(platform::FindHandle find) override;
  platform::Error deleteFile(const std::u16string& path) override;
  platform::Error removeDirectory(const std::u16string& path) override;

  // Set-up and inspection, with UTF-8 paths: full paths of any length
  // (normalized), or the long-path form for names with trailing dots or
  // spaces.
  void addDirectory(std::string_view path);
  void addFile(std::string_view path,
               std::uint32_t attributes = platform::kFileAttributeNormal);
  void setReadOnly(std::string_view path);
  // Deleting it fails with 32 until released.
  void holdOpen(std::string_view path, bool held = true);
  // A junction: the link lists the target's content; removing the link
  // leaves the target alone.
  void addDirectoryLink(std::string_view path, std::string_view target);
  // Makes removing a link fail with 145, as Wine does.
  void linkRemovalRefused(bool refused) { linkRemovalRefused_ = refused; }
  // In UTF-8, as every set-up path.
  void setWindowsDirectory(std::string directory) {
    windowsDirectory_ = std::move(directory);
  }
  // What relative paths resolve against; a startup script's is the system
  // directory.
  void setCurrentDirectory(std::string_view directory);
  bool exists(std::string_view path) const;
  std::vector<std::string> snapshot() const { return tree_.snapshot(); }

 private:
  struct Enumeration {
    std::string pattern;
    std::vector<platform::FindData> entries;
    std::size_t next = 0;
  };

  ParsedPath apiPath(const std::u16string& path) const;
  platform::Error listDirectory(const std::u16string& pattern,
                                std::vector<platform::FindData>& entries) const;
  platform::Error removeNode(FileNode& node) const;
  FileNode& existing(std::string_view path);

  Context& context_;
  FileTree tree_;
  std::string windowsDirectory_ = "C:\\windows";
  std::u16string currentDirectory_ = u"C:\\windows\\system32";
  bool linkRemovalRefused_ = false;
  std::map<std::uintptr_t, Enumeration> enumerations_;
};

}  // namespace fake
