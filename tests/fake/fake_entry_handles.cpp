// The handle-based file operations of the fake machine, as Windows (NTFS)
// does them:
// - NtCreateFile opens an existing entry (FILE_OPEN only): one name in an
//   open directory, or with no root directory a full NT name
//   ("\??\C:\..."), taken as the long-path form takes a path; a link is
//   the link itself with FILE_OPEN_REPARSE_POINT and followed without it;
//   FILE_DIRECTORY_FILE refuses a file (267), FILE_NON_DIRECTORY_FILE a
//   directory (5, from STATUS_FILE_IS_A_DIRECTORY).
// - Asking for the right to delete fails with 32 on an entry another
//   process holds open without shared deletion; any open of an entry whose
//   deletion is pending fails with STATUS_DELETE_PENDING, given as 303
//   (the port's mapping: RtlNtStatusToDosError alone would give 5).
// - A listing needs FILE_LIST_DIRECTORY; it is taken when it starts (the
//   first call, or one with the restart class), "." and ".." first except
//   at a drive's root, at most kListingBatch entries a call, then 18.
// - The disposition needs the right to delete; it is refused for a
//   read-only entry (5), a drive's root (5) and a directory with anything
//   in it (145), for a link too when link removal is refused (as Wine
//   refuses). The entry goes when its last handle closes.
// - FILE_DELETE_ON_CLOSE needs the right to delete (else 87) and is refused
//   at the open for a read-only entry and a drive's root (5, from
//   STATUS_CANNOT_DELETE); it sets the disposition when its handle closes,
//   silently not where the disposition would be refused.
// - GetSecurityInfo needs READ_CONTROL (else 5) and gives the entry's
//   owner and access list as set up, or the default.
#include <algorithm>

#include "fake/fake_files.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

constexpr std::u16string_view kNtPrefix = u"\\??\\";

bool validName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find(u'\\') == std::u16string::npos &&
         !hasInvalidNameCharacter(name);
}

const char* className(std::uint32_t infoClass) {
  switch (infoClass) {
    case platform::kFileAttributeTagInfo:
      return "FileAttributeTagInfo";
    case platform::kFileFullDirectoryInfo:
      return "FileFullDirectoryInfo";
    case platform::kFileFullDirectoryRestartInfo:
      return "FileFullDirectoryRestartInfo";
    default:
      return "unknown class";
  }
}

std::uint32_t tagOf(const FileNode& node) {
  if ((node.attributes & platform::kFileAttributeReparsePoint) == 0) {
    return 0;
  }
  return node.isLink() ? platform::kIoReparseTagMountPoint
                       : platform::kIoReparseTagSymlink;
}

}  // namespace

FakeFiles::OpenEntry* FakeFiles::openEntry(platform::EntryHandle file) {
  const auto found = entries_.find(file.value);
  return found == entries_.end() ? nullptr : &found->second;
}

// The path of what a handle holds, for the call log: "(deleted)" once it
// left the tree.
std::string FakeFiles::describe(platform::EntryHandle file) {
  const OpenEntry* entry = openEntry(file);
  if (entry == nullptr) {
    return hex(file.value);
  }
  const FileNode& node = *entry->node;
  return node.parent == nullptr && !node.isRoot() ? "(deleted)"
                                                  : narrow(node.path());
}

platform::Error FakeFiles::openNode(const std::shared_ptr<FileNode>& node,
                                    std::uint32_t access, std::uint32_t options,
                                    platform::EntryHandle& file) {
  if ((options & platform::kFileDirectoryFile) != 0 && !node->isDirectory()) {
    return kErrorDirectory;
  }
  if (node->deletePending) {
    return platform::kErrorDeletePending;
  }
  if ((options & platform::kFileNonDirectoryFile) != 0 && node->isDirectory()) {
    return platform::kErrorAccessDenied;
  }
  if (node->heldOpen && (access & platform::kDelete) != 0) {
    if (node->refusalsBeforeRelease != 0 &&
        --node->refusalsBeforeRelease == 0) {
      node->heldOpen = false;  // the holder lets go after this refusal
    }
    return platform::kErrorSharingViolation;
  }
  const bool deleteOnClose = (options & platform::kFileDeleteOnClose) != 0;
  if (deleteOnClose && (access & platform::kDelete) == 0) {
    return platform::kErrorInvalidParameter;
  }
  if (deleteOnClose &&
      (node->isRoot() ||
       (node->attributes & platform::kFileAttributeReadOnly) != 0)) {
    return platform::kErrorAccessDenied;  // STATUS_CANNOT_DELETE
  }
  file.value = context_.handles.open(HandleKind::Entry);
  ++node->openHandles;
  OpenEntry& entry = entries_[file.value];
  entry.node = node;
  entry.access = access;
  entry.deleteOnClose = deleteOnClose;
  return platform::kErrorSuccess;
}

// "\??\C:\Agent" is the long-path form "\\?\C:\Agent" of the Windows API.
platform::Error FakeFiles::openByFullName(const std::u16string& name,
                                          bool follow,
                                          std::shared_ptr<FileNode>& node) {
  if (name.rfind(kNtPrefix, 0) != 0) {
    return kErrorInvalidName;
  }
  const std::u16string path = u"\\\\?\\" + name.substr(kNtPrefix.size());
  if (openHook_) {
    const std::u16string full = path.substr(4);  // as set-up paths are
    openHook_(
        narrow(full.rfind(u"UNC\\", 0) == 0 ? u"\\" + full.substr(3) : full));
  }
  const FileLookup found = tree_.find(apiPath(path), follow);
  if (found.node == nullptr) {
    return found.error;
  }
  node = FileTree::share(*found.node);
  return platform::kErrorSuccess;
}

platform::Error FakeFiles::openByName(const OpenEntry& parent,
                                      const std::u16string& name, bool follow,
                                      std::shared_ptr<FileNode>& node) {
  if (!parent.node->isDirectory()) {
    return platform::kErrorInvalidParameter;
  }
  if (!validName(name)) {
    return kErrorInvalidName;
  }
  if (openHook_) {
    openHook_(narrow(parent.node->path() + u"\\" + name));
  }
  const auto found = parent.node->children.find(upper(name));
  if (found == parent.node->children.end()) {
    return platform::kErrorFileNotFound;
  }
  node = found->second;
  if (node->isLink() && follow) {
    FileNode* target = tree_.find(node->linkTarget, true).node;
    if (target == nullptr) {
      return platform::kErrorPathNotFound;
    }
    node = FileTree::share(*target);
  }
  return platform::kErrorSuccess;
}

platform::Error FakeFiles::ntCreateFile(platform::EntryHandle root,
                                        const std::u16string& name,
                                        std::uint32_t access,
                                        std::uint32_t shareMode,
                                        std::uint32_t createDisposition,
                                        std::uint32_t createOptions,
                                        platform::EntryHandle& file) {
  const bool relative = root != platform::kNoRootDirectory;
  Invocation call(
      context_, "NtCreateFile",
      {relative ? describe(root) : "(no root)", narrow(name), hex(access),
       hex(shareMode), std::to_string(createDisposition), hex(createOptions)});
  file = platform::kInvalidEntryHandle;
  return call.complete([&] {
    const OpenEntry* parent = relative ? openEntry(root) : nullptr;
    if (relative && parent == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    if (createDisposition != platform::kFileOpen) {
      return platform::kErrorInvalidParameter;
    }
    const bool follow = (createOptions & platform::kFileOpenReparsePoint) == 0;
    std::shared_ptr<FileNode> node;
    const platform::Error error = relative
                                      ? openByName(*parent, name, follow, node)
                                      : openByFullName(name, follow, node);
    if (error != platform::kErrorSuccess) {
      return error;
    }
    return openNode(node, access, createOptions, file);
  });
}

platform::Error FakeFiles::getFileInformationByHandleEx(
    platform::EntryHandle file, platform::FileAttributeTagInfo& info) {
  Invocation call(context_, "GetFileInformationByHandleEx",
                  {describe(file), className(platform::kFileAttributeTagInfo)});
  info = {};
  return call.complete([&] {
    const OpenEntry* entry = openEntry(file);
    if (entry == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    info.fileAttributes = entry->node->attributes;
    info.reparseTag = tagOf(*entry->node);
    return platform::kErrorSuccess;
  });
}

void FakeFiles::listFrom(OpenEntry& entry) const {
  entry.listing.clear();
  entry.next = 0;
  entry.listed = true;
  const FileNode& directory = *entry.node;
  if (!directory.isRoot()) {
    for (const char16_t* dots : {u".", u".."}) {
      entry.listing.push_back({platform::kFileAttributeDirectory, dots});
    }
  }
  for (const auto& [upperName, child] : directory.children) {
    entry.listing.push_back({child->attributes, child->name});
  }
}

platform::Error FakeFiles::getFileInformationByHandleEx(
    platform::EntryHandle directory, std::uint32_t infoClass,
    std::vector<platform::DirectoryInfo>& entries) {
  Invocation call(context_, "GetFileInformationByHandleEx",
                  {describe(directory), className(infoClass)});
  entries.clear();
  return call.complete([&] {
    OpenEntry* entry = openEntry(directory);
    if (entry == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    if ((infoClass != platform::kFileFullDirectoryInfo &&
         infoClass != platform::kFileFullDirectoryRestartInfo) ||
        !entry->node->isDirectory()) {
      return platform::kErrorInvalidParameter;
    }
    if ((entry->access & platform::kFileListDirectory) == 0) {
      return platform::kErrorAccessDenied;
    }
    const bool starting =
        !entry->listed || infoClass == platform::kFileFullDirectoryRestartInfo;
    if (starting) {
      listFrom(*entry);
    }
    if (entry->next == entry->listing.size()) {
      // A listing with nothing at all in it ends at once with 2.
      return starting ? platform::kErrorFileNotFound
                      : platform::kErrorNoMoreFiles;
    }
    const std::size_t count =
        std::min(kListingBatch, entry->listing.size() - entry->next);
    const auto first =
        entry->listing.begin() + static_cast<std::ptrdiff_t>(entry->next);
    entries.assign(first, first + static_cast<std::ptrdiff_t>(count));
    entry->next += count;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::deletable(const FileNode& node) const {
  if (node.isRoot() ||
      (node.attributes & platform::kFileAttributeReadOnly) != 0) {
    return platform::kErrorAccessDenied;
  }
  if (node.isLink() ? linkRemovalRefused_
                    : node.isDirectory() && !node.children.empty()) {
    return platform::kErrorDirNotEmpty;
  }
  return platform::kErrorSuccess;
}

platform::Error FakeFiles::dispose(
    OpenEntry& entry, const platform::FileDispositionInfo& info) const {
  if ((entry.access & platform::kDelete) == 0) {
    return platform::kErrorAccessDenied;
  }
  if (info.deleteFile) {
    const platform::Error error = deletable(*entry.node);
    if (error != platform::kErrorSuccess) {
      return error;
    }
  }
  entry.node->deletePending = info.deleteFile;
  return platform::kErrorSuccess;
}

platform::Error FakeFiles::setFileInformationByHandle(
    platform::EntryHandle file, const platform::FileDispositionInfo& info) {
  Invocation call(context_, "SetFileInformationByHandle",
                  {describe(file), "FileDispositionInfo",
                   info.deleteFile ? "delete" : "keep"});
  return call.complete([&] {
    OpenEntry* entry = openEntry(file);
    if (entry == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    return dispose(*entry, info);
  });
}

// The node a handle holds is the one its open reached, every link on the
// way followed: its path is the final one.
platform::Error FakeFiles::getFinalPathNameByHandle(platform::EntryHandle file,
                                                    std::u16string& path) {
  Invocation call(context_, "GetFinalPathNameByHandleW", {describe(file)});
  path.clear();
  return call.complete([&] {
    const OpenEntry* entry = openEntry(file);
    if (entry == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    std::u16string at = entry->node->path();
    if (at.size() == 2 && at[1] == u':') {
      at += u'\\';  // a drive's root, as Windows gives it
    }
    path = at.rfind(u"\\\\", 0) == 0 ? u"\\\\?\\UNC\\" + at.substr(2)
                                     : u"\\\\?\\" + at;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::getSecurityInfo(platform::EntryHandle file,
                                           std::uint32_t securityInfo,
                                           platform::SecurityInfo& info) {
  Invocation call(context_, "GetSecurityInfo",
                  {describe(file), hex(securityInfo)});
  info = {};
  return call.complete([&] {
    const OpenEntry* entry = openEntry(file);
    if (entry == nullptr) {
      return platform::kErrorInvalidHandle;
    }
    if ((entry->access & platform::kReadControl) == 0) {
      return platform::kErrorAccessDenied;
    }
    const platform::SecurityInfo held =
        entry->node->security.value_or(defaultSecurity());
    if ((securityInfo & platform::kOwnerSecurityInformation) != 0) {
      info.owner = held.owner;
    }
    if ((securityInfo & platform::kDaclSecurityInformation) != 0) {
      info.dacl = held.dacl;
    }
    return platform::kErrorSuccess;
  });
}

platform::Error FakeFiles::closeHandle(platform::EntryHandle file) {
  Invocation call(context_, "CloseHandle", {"entry", describe(file)});
  return call.complete([&] {
    const auto found = entries_.find(file.value);
    if (!context_.handles.close(HandleKind::Entry, file.value) ||
        found == entries_.end()) {
      return platform::kErrorInvalidHandle;
    }
    const std::shared_ptr<FileNode> node = found->second.node;
    // Deletion on close sets the disposition now, where it still may be.
    if (found->second.deleteOnClose &&
        deletable(*node) == platform::kErrorSuccess) {
      node->deletePending = true;
    }
    entries_.erase(found);
    if (--node->openHandles == 0 && node->deletePending &&
        node->parent != nullptr) {
      FileTree::remove(*node);
    }
    return platform::kErrorSuccess;
  });
}

void FakeFiles::move(std::string_view path, std::string_view newPath) {
  tree_.move(existing(path), widen(newPath));
}

}  // namespace fake
