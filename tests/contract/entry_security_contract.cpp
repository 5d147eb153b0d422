// What the checks before a deletion at the restart rely on: an entry's
// owner and access list read on a handle opened with READ_CONTROL (and
// refused without it), also on a file another process holds without
// sharing deletion, and the account the program runs as. Under Wine 8
// nothing is stored: the owner is always the Unix user's account (the
// process's own), and the list is made from the Unix mode: the system and
// the owner with every right, Everyone with the "other" bits; a list set
// becomes a mode (an entry for Everyone sets the "other" bits, one for
// Users is lost), and no list is enforced against Windows accounts.
#include <algorithm>
#include <string>

#include "contract/contract_test.h"
#include "fake/wide_text.h"
#include "platform/handles.h"
#include "product/constants.h"

namespace contract {
namespace {

using fake::widen;

constexpr std::uint32_t kShareAll = platform::kFileShareRead |
                                    platform::kFileShareWrite |
                                    platform::kFileShareDelete;
constexpr std::uint32_t kOptions = platform::kFileOpenReparsePoint |
                                   platform::kFileOpenForBackupIntent |
                                   platform::kFileSynchronousIoNonalert;
constexpr std::uint32_t kBoth =
    platform::kOwnerSecurityInformation | platform::kDaclSecurityInformation;
constexpr std::uint32_t kAddFile = 0x2;
constexpr std::uint32_t kAddSubdirectory = 0x4;

class EntrySecurityContract : public ContractTest {
 protected:
  platform::Files& Files() { return world->files(); }
  std::string Scratch(const std::string& below) {
    return world->scratchRoot() + "\\" + below;
  }
  platform::Error OpenScratch(platform::EntryOwner& out) {
    return Files().ntCreateFile(
        platform::kNoRootDirectory, widen("\\??\\" + world->scratchRoot()),
        platform::kFileListDirectory | platform::kSynchronize, kShareAll,
        platform::kFileOpen,
        platform::kFileDirectoryFile | platform::kFileSynchronousIoNonalert,
        out.receive());
  }
  platform::Error Open(const std::string& name, std::uint32_t access,
                       platform::EntryOwner& out) {
    platform::EntryOwner scratch(Files());
    const platform::Error error = OpenScratch(scratch);
    if (error != platform::kErrorSuccess) {
      return error;
    }
    return Files().ntCreateFile(scratch.get(), widen(name), access, kShareAll,
                                platform::kFileOpen, kOptions, out.receive());
  }
  // Whether some allowing entry for Everyone grants all of rights.
  static bool EveryoneMay(const platform::SecurityInfo& info,
                          std::uint32_t rights) {
    return std::any_of(info.dacl->begin(), info.dacl->end(),
                       [&](const platform::AccessAce& ace) {
                         return ace.type == 0 &&
                                ace.sid == product::kSidEveryone &&
                                (ace.mask & rights) == rights;
                       });
  }
};

TEST_F(EntrySecurityContract, OwnerAndListAreReadOnTheHandle) {
  world->createDirectory(Scratch("d"));
  std::u16string account;
  ASSERT_EQ(world->systemInfo().getTokenUser(account), platform::kErrorSuccess);
  EXPECT_EQ(account.rfind(u"S-1-", 0), 0u) << fake::narrow(account);

  platform::EntryOwner directory(Files());
  ASSERT_EQ(
      Open("d", platform::kReadControl | platform::kSynchronize, directory),
      platform::kErrorSuccess);
  platform::SecurityInfo info;
  ASSERT_EQ(Files().getSecurityInfo(directory.get(), kBoth, info),
            platform::kErrorSuccess);
  // A new directory is its creator's, or the administrators' when an
  // administrator made it (the default owner of an elevated token).
  EXPECT_TRUE(info.owner == account ||
              info.owner == product::kSidAdministrators)
      << fake::narrow(info.owner);
  ASSERT_TRUE(info.dacl.has_value());
  EXPECT_FALSE(EveryoneMay(info, kAddFile));

  world->grantEveryone(Scratch("d"));
  ASSERT_EQ(Files().getSecurityInfo(directory.get(), kBoth, info),
            platform::kErrorSuccess);
  ASSERT_TRUE(info.dacl.has_value());
  EXPECT_TRUE(EveryoneMay(info, kAddFile | kAddSubdirectory));
}

TEST_F(EntrySecurityContract, WithoutReadControlTheListIsRefused) {
  world->createDirectory(Scratch("d"));
  platform::EntryOwner directory(Files());
  ASSERT_EQ(Open("d", platform::kFileReadAttributes | platform::kSynchronize,
                 directory),
            platform::kErrorSuccess);
  platform::SecurityInfo info;
  EXPECT_EQ(Files().getSecurityInfo(directory.get(), kBoth, info),
            platform::kErrorAccessDenied);
}

// A file held without shared deletion still opens for READ_CONTROL alone:
// the check of what is in use asks for no right the holder refuses.
TEST_F(EntrySecurityContract, AHeldFileOpensToReadItsList) {
  world->createFile(Scratch("held.log"));
  world->holdOpen(Scratch("held.log"));
  platform::EntryOwner refused(Files());
  EXPECT_EQ(
      Open("held.log", platform::kDelete | platform::kSynchronize, refused),
      platform::kErrorSharingViolation);
  platform::EntryOwner file(Files());
  ASSERT_EQ(Open("held.log",
                 platform::kReadControl | platform::kFileReadAttributes |
                     platform::kSynchronize,
                 file),
            platform::kErrorSuccess);
  platform::SecurityInfo info;
  ASSERT_EQ(Files().getSecurityInfo(file.get(), kBoth, info),
            platform::kErrorSuccess);
  EXPECT_FALSE(info.owner.empty());
}

}  // namespace
}  // namespace contract
