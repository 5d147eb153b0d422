// How the removal opens what it acts on, and acts on it: every entry by its
// name in its directory's handle, never through a link, and deleted through
// its own handle, so that nothing swapped in at a name between a listing
// and the open can lead the removal elsewhere. Every open shares reading,
// writing and deletion, as DeleteFileW and RemoveDirectoryW do, so that it
// opens what they would delete.
#pragma once

#include <cstdint>
#include <string>

#include "paths/full_path.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace cleanup {

// Opens a directory by its full path to list it, read its owner and access
// list and open its entries, through a link if it is one: the install
// directory, which is cleaned where it leads. A file there does not open (267).
platform::Error OpenDirectoryByPath(platform::Files& files,
                                    const paths::FullPath& path,
                                    platform::EntryOwner& directory);

// Opens the directory name in the open directory parent with the right to
// list it, read its attributes, owner and access list, and delete it; the
// link itself when it is one. A file there does not open (267).
platform::Error OpenDirectoryEntry(platform::Files& files,
                                   platform::EntryHandle parent,
                                   const std::u16string& name,
                                   platform::EntryOwner& directory);

// Opens the file name in the open directory parent to delete it: it goes
// when the handle closes (FILE_DELETE_ON_CLOSE, the delete disposition the
// handle's close sets). The open is refused, as DeleteFileW refuses the
// deletion, for a read-only file (5) and one another process holds open
// without sharing deletion (32); a directory there does not open (5). A
// file link is the link itself.
platform::Error OpenFileToDelete(platform::Files& files,
                                 platform::EntryHandle parent,
                                 const std::u16string& name,
                                 platform::EntryOwner& file);

// Opens the entry name in the open directory parent, a link itself, to
// read its owner and access list only: READ_CONTROL and its attributes,
// no right that a holder's sharing refuses.
platform::Error OpenToReadSecurity(platform::Files& files,
                                   platform::EntryHandle parent,
                                   const std::u16string& name,
                                   platform::EntryOwner& entry);

// A directory and not a reparse point: the only kind of entry walked.
inline bool IsPlainDirectory(std::uint32_t attributes) {
  return (attributes & (platform::kFileAttributeDirectory |
                        platform::kFileAttributeReparsePoint)) ==
         platform::kFileAttributeDirectory;
}

// Whether the handle holds a plain directory, read on the handle itself
// (its attributes and reparse tag); attributes receives what was read.
// False when they cannot be read.
bool HoldsPlainDirectory(platform::Files& files, platform::EntryHandle entry,
                         std::uint32_t& attributes);

// Asks the entry to go when its handle closes; the disposition is refused
// for a read-only file (5) and a directory with anything in it (145).
platform::Error DeleteOnClose(platform::Files& files,
                              platform::EntryHandle entry);

}  // namespace cleanup
