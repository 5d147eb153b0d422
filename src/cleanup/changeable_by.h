// Who, besides the accounts trusted with the machine, can change what a
// deletion at the next restart would go through. Windows does that
// deletion by path as the system starts, with the system's rights, through
// whatever the path leads to then: anyone who can replace a directory on
// the way (rename or delete it, or an entry in it, and put a link in its
// place) or the entry itself chooses what is deleted.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace cleanup {

// What is looked at: a directory on the way to the entry, or the entry.
enum class Role {
  kDirectoryOnPath,
  kEntry,
};

// The rights that count. On a directory on the way: deleting or renaming
// it, adding a file or a directory to it (a link among them), deleting what
// is in it, and changing its list or owner; the generic forms too. On the
// entry itself: deleting or renaming it and changing its list or owner
// (writing its content changes nothing the restart deletes).
inline constexpr std::uint32_t kDirectoryChangeRights =
    0x00010000 |  // DELETE
    0x00040000 |  // WRITE_DAC
    0x00080000 |  // WRITE_OWNER
    0x00000002 |  // FILE_ADD_FILE
    0x00000004 |  // FILE_ADD_SUBDIRECTORY
    0x00000040 |  // FILE_DELETE_CHILD
    0x40000000 |  // GENERIC_WRITE
    0x10000000;   // GENERIC_ALL
inline constexpr std::uint32_t kEntryChangeRights = 0x00010000 |  // DELETE
                                                    0x00040000 |  // WRITE_DAC
                                                    0x00080000 |  // WRITE_OWNER
                                                    0x10000000;   // GENERIC_ALL

// The first account other than the trusted ones (SIDs as text) that the
// owner and list let change the object in its role, as the report names
// it: "Everyone", "Users", "Authenticated Users", "Interactive", "Guests",
// "its owner <SID>", or the SID; empty when there is none. An owner not
// trusted counts (an owner may always change the list); so does a NULL
// list (everyone may do anything), and every entry that allows one of the
// rights to an account not trusted, OWNER RIGHTS standing for the owner.
// Entries only inherited (they do not apply to the object) and CREATOR
// OWNER (a model for what is created, no account) do not count. Denying
// entries are not weighed against allowing ones: an allowed right counts
// even where an entry before it denies it to some, since the deny may not
// cover every account the allow does.
std::u16string ChangeableBy(const platform::SecurityInfo& info, Role role,
                            const std::vector<std::u16string>& trusted);

// The trusted accounts: the system, the administrators, the installer
// service, and the account the run itself runs as (whoever it is already
// holds every right the run uses).
std::vector<std::u16string> TrustedAccounts(const std::u16string& runAccount);

}  // namespace cleanup
