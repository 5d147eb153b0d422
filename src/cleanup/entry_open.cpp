#include "cleanup/entry_open.h"

#include <string_view>

#include "product/constants.h"

namespace cleanup {

namespace {

constexpr std::uint32_t kShareAll = platform::kFileShareRead |
                                    platform::kFileShareWrite |
                                    platform::kFileShareDelete;
// kDelete is needed for the delete disposition and for delete on close, kFileReadAttributes for
// the query in HoldsPlainDirectory, and kSynchronize because the synchronous option in
// kEntryOptions requires it.
constexpr std::uint32_t kEntryAccess =
    platform::kDelete | platform::kFileReadAttributes | platform::kSynchronize;
// Never through a link; with backup intent, so that an administrator's
// backup and restore privileges count where they are held; synchronous, as
// the listing calls expect.
constexpr std::uint32_t kEntryOptions = platform::kFileOpenReparsePoint |
                                        platform::kFileOpenForBackupIntent |
                                        platform::kFileSynchronousIoNonalert;

}  // namespace

platform::Error OpenDirectoryByPath(platform::Files& files,
                                    const paths::FullPath& path,
                                    platform::EntryOwner& directory) {
  return files.ntCreateFile(
      platform::kNoRootDirectory, path.Nt(),
      platform::kFileListDirectory | platform::kFileReadAttributes |
          platform::kReadControl | platform::kSynchronize,
      kShareAll, platform::kFileOpen,
      platform::kFileDirectoryFile | platform::kFileOpenForBackupIntent |
          platform::kFileSynchronousIoNonalert,
      directory.receive());
}

platform::Error OpenDirectoryEntry(platform::Files& files,
                                   platform::EntryHandle parent,
                                   const std::u16string& name,
                                   platform::EntryOwner& directory) {
  return files.ntCreateFile(
      parent, name,
      kEntryAccess | platform::kFileListDirectory | platform::kReadControl,
      kShareAll, platform::kFileOpen,
      kEntryOptions | platform::kFileDirectoryFile, directory.receive());
}

// Deleted on close, a file needs no call of its own to go: under Wine that
// is a third of the calls per file.
platform::Error OpenFileToDelete(platform::Files& files,
                                 platform::EntryHandle parent,
                                 const std::u16string& name,
                                 platform::EntryOwner& file) {
  // Success already commits the deletion, so this must not be used just to look at a file.
  return files.ntCreateFile(parent, name, kEntryAccess, kShareAll,
                            platform::kFileOpen,
                            kEntryOptions | platform::kFileNonDirectoryFile |
                                platform::kFileDeleteOnClose,
                            file.receive());
}

platform::Error OpenToReadSecurity(platform::Files& files,
                                   platform::EntryHandle parent,
                                   const std::u16string& name,
                                   platform::EntryOwner& entry) {
  return files.ntCreateFile(
      parent, name,
      platform::kReadControl | platform::kFileReadAttributes |
          platform::kSynchronize,
      kShareAll, platform::kFileOpen, kEntryOptions, entry.receive());
}

bool HoldsPlainDirectory(platform::Files& files, platform::EntryHandle entry,
                         std::uint32_t& attributes) {
  platform::FileAttributeTagInfo info;
  if (files.getFileInformationByHandleEx(entry, info) !=
      platform::kErrorSuccess) {
    // Zero has no directory bit, so a caller testing the attributes also finds no plain directory.
    attributes = 0;
    return false;
  }
  attributes = info.fileAttributes;
  // Attributes 0x10 with tag 0 pass; 0x410, a directory with the reparse bit, fails the mask.
  return IsPlainDirectory(info.fileAttributes) && info.reparseTag == 0;
}

platform::Error DeleteOnClose(platform::Files& files,
                              platform::EntryHandle entry) {
  return files.setFileInformationByHandle(entry,
                                          platform::FileDispositionInfo{true});
}

}  // namespace cleanup
