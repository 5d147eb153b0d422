// The file system of a fake machine: drive C: (and any share set up),
// UTF-16 names, the long-path form, full-path resolution, find-file
// enumeration with Windows name matching, deletion with Windows errors,
// and handles: opens by full name and relative to an open directory, links
// opened themselves or followed, listings from a handle and deletion by
// disposition, the entry going when its last handle closes
// (fake_entry_handles.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake/context.h"
#include "fake/fake_registry.h"
#include "fake/file_tree.h"
#include "platform/files.h"

namespace fake {

using platform::kErrorDirectory;

class FakeFiles final : public platform::Files {
 public:
  // With a registry, the deletions left to the restart are kept where
  // Windows keeps them: its PendingFileRenameOperations value.
  explicit FakeFiles(Context& context, FakeRegistry* registry = nullptr)
      : context_(context), registry_(registry) {}

  std::uint32_t getWindowsDirectory(char16_t* buffer,
                                    std::uint32_t size) override;
  platform::HResult shGetKnownFolderPath(const platform::KnownFolderId& folder,
                                         std::uint32_t flags,
                                         std::u16string& path) override;
  platform::Error getFullPathName(const std::u16string& path,
                                  std::u16string& fullPath) override;
  platform::Error getFileAttributes(const std::u16string& path,
                                    std::uint32_t& attributes) override;
  platform::Error ntCreateFile(platform::EntryHandle root,
                               const std::u16string& name, std::uint32_t access,
                               std::uint32_t shareMode,
                               std::uint32_t createDisposition,
                               std::uint32_t createOptions,
                               platform::EntryHandle& file) override;
  platform::Error getFileInformationByHandleEx(
      platform::EntryHandle file,
      platform::FileAttributeTagInfo& info) override;
  platform::Error getFileInformationByHandleEx(
      platform::EntryHandle directory, std::uint32_t infoClass,
      std::vector<platform::DirectoryInfo>& entries) override;
  platform::Error setFileInformationByHandle(
      platform::EntryHandle file,
      const platform::FileDispositionInfo& info) override;
  platform::Error getFinalPathNameByHandle(platform::EntryHandle file,
                                           std::u16string& path) override;
  platform::Error getSecurityInfo(platform::EntryHandle file,
                                  std::uint32_t securityInfo,
                                  platform::SecurityInfo& info) override;
  platform::Error closeHandle(platform::EntryHandle file) override;
  platform::Error moveFileEx(const std::u16string& existing,
                             const char16_t* newName,
                             std::uint32_t flags) override;

  // The deletions left to the next restart, in the order asked, in the
  // long-path form ("\\?\C:\Agent\LOG"): the registry's
  // PendingFileRenameOperations, its NT names read back, set up there or
  // asked by MoveFileExW.
  std::vector<std::u16string> pendingDeletions() const;
  // The next start of the system: every holder is gone, and each pending
  // deletion is done by its path, in order, the last part not followed (a
  // directory only when it is empty by then); the list is emptied.
  void restart();

  // Set-up and inspection, with UTF-8 paths: full paths of any length
  // (normalized), or the long-path form for names with trailing dots or
  // spaces.
  void addDirectory(std::string_view path);
  void addFile(std::string_view path,
               std::uint32_t attributes = platform::kFileAttributeNormal);
  void setReadOnly(std::string_view path);
  // Deleting it fails with 32 until released.
  void holdOpen(std::string_view path, bool held = true);
  // Held open for a moment: the holder lets go after refusals opens with
  // the right to delete were refused.
  void holdOpenFor(std::string_view path, std::size_t refusals);
  // Another process deletes the entry: it leaves the tree at once, and a
  // handle on it keeps it alive, detached, until that handle closes.
  void removeByOther(std::string_view path);
  // Another process has asked for its deletion and still holds it open:
  // it stays, and every open of it fails as delete pending (303).
  void markDeletePending(std::string_view path);
  // A junction: the link lists the target's content; removing the link
  // leaves the target alone.
  void addDirectoryLink(std::string_view path, std::string_view target);
  // The owner and access list GetSecurityInfo reads; an entry never given
  // one has kDefaultSecurity: owned by the administrators, changed only by
  // them and the system, read by users.
  void setSecurity(std::string_view path, platform::SecurityInfo security);
  static platform::SecurityInfo defaultSecurity();
  // Makes removing a link fail with 145, as Wine does.
  void linkRemovalRefused(bool refused) { linkRemovalRefused_ = refused; }
  // In UTF-8, as every set-up path.
  void setWindowsDirectory(std::string directory) {
    setKnownFolder(platform::kFolderIdWindows, directory);
    windowsDirectory_ = std::move(directory);
  }
  // A known folder's path (UTF-8), or none: the system has no such folder.
  // By default those a 32-bit program is given on 64-bit Windows 10, the
  // Windows folder following the Windows directory.
  void setKnownFolder(const platform::KnownFolderId& folder,
                      std::optional<std::string> path);
  // What relative paths resolve against; a startup script's is the system
  // directory.
  void setCurrentDirectory(std::string_view directory);
  bool exists(std::string_view path) const;
  // A directory that is not a link.
  bool isPlainDirectory(std::string_view path) const;
  std::vector<std::string> snapshot() const { return tree_.snapshot(); }

  // A rival process: called with the full path (UTF-8, as set up) of every
  // entry about to be opened, by full name or by name in a directory, before
  // the open looks at
  // the tree, so it can change what is there between a listing and the
  // open that follows it.
  using OpenHook = std::function<void(const std::string& path)>;
  void setOpenHook(OpenHook hook) { openHook_ = std::move(hook); }
  // Renames the entry at path, with everything below it, to newPath (its
  // directory created if missing); handles open on it follow it.
  void move(std::string_view path, std::string_view newPath);
  // Most entries one directory listing call returns, so that every walk
  // reads its directories in several calls.
  static constexpr std::size_t kListingBatch = 8;

 private:
  // What a handle of the handle-based operations holds.
  struct OpenEntry {
    std::shared_ptr<FileNode> node;
    std::uint32_t access = 0;
    std::vector<platform::DirectoryInfo> listing;  // taken when it starts
    std::size_t next = 0;                          // in listing
    bool listed = false;
    bool deleteOnClose = false;  // opened with FILE_DELETE_ON_CLOSE
  };

  // A known folder, its name in the call log and its path.
  struct KnownFolder {
    platform::KnownFolderId id;
    std::string name;
    std::optional<std::string> path;
  };
  KnownFolder* knownFolder(const platform::KnownFolderId& id);

  ParsedPath apiPath(const std::u16string& path) const;
  platform::Error openByFullName(const std::u16string& name, bool follow,
                                 std::shared_ptr<FileNode>& node);
  platform::Error openByName(const OpenEntry& parent,
                             const std::u16string& name, bool follow,
                             std::shared_ptr<FileNode>& node);
  platform::Error openNode(const std::shared_ptr<FileNode>& node,
                           std::uint32_t access, std::uint32_t options,
                           platform::EntryHandle& file);
  platform::Error deletable(const FileNode& node) const;
  OpenEntry* openEntry(platform::EntryHandle file);
  std::string describe(platform::EntryHandle file);
  void listFrom(OpenEntry& entry) const;
  platform::Error dispose(OpenEntry& entry,
                          const platform::FileDispositionInfo& info) const;
  FileNode& existing(std::string_view path);

  // The NT names of the pending deletions, and their new value.
  std::vector<std::u16string> pendingNtNames() const;
  void setPendingNtNames(const std::vector<std::u16string>& names);

  Context& context_;
  FakeRegistry* registry_ = nullptr;
  FileTree tree_;
  std::string windowsDirectory_ = "C:\\windows";
  std::u16string currentDirectory_ = u"C:\\windows\\system32";
  bool linkRemovalRefused_ = false;
  // A 32-bit program's on 64-bit Windows 10: no 64-bit Program Files.
  std::vector<KnownFolder> knownFolders_ = {
      {platform::kFolderIdWindows, "Windows", "C:\\windows"},
      {platform::kFolderIdSystem, "System", "C:\\windows\\system32"},
      {platform::kFolderIdSystemX86, "SystemX86", "C:\\windows\\SysWOW64"},
      {platform::kFolderIdProgramFiles, "ProgramFiles",
       "C:\\Program Files (x86)"},
      {platform::kFolderIdProgramFilesX86, "ProgramFilesX86",
       "C:\\Program Files (x86)"},
      {platform::kFolderIdProgramFilesX64, "ProgramFilesX64", std::nullopt},
      {platform::kFolderIdProgramData, "Common AppData", "C:\\ProgramData"},
      {platform::kFolderIdUserProfiles, "UserProfiles", "C:\\Users"},
      {platform::kFolderIdPublic, "Public", "C:\\Users\\Public"},
  };
  std::map<std::uintptr_t, OpenEntry> entries_;
  OpenHook openHook_;
  std::vector<std::u16string> pendingDeletions_;  // NT names, no registry
};

}  // namespace fake
