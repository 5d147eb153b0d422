// /DeleteAtRestart never leaves to the restart what anyone but the system,
// the administrators (and the installer service) and the run's own account
// could steer: Windows deletes by path as the system starts, through
// whatever the path then leads to. Every directory from the install
// directory down to the entry, and the entry itself, is checked on the
// handle the walk holds; one that another account may change keeps the
// entry, and its line says who can change what. Each deletion asked for is
// named at once, and one already pending is not asked for again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cleanup/changeable_by.h"
#include "cleanup/pending_deletions.h"
#include "fake/wide_text.h"
#include "product/constants.h"
#include "support.h"

namespace {

using test::Has;
using test::Joined;

constexpr std::uint32_t kFullControl = 0x1F01FF;
constexpr std::uint32_t kReadAndExecute = 0x1200A9;
constexpr std::uint32_t kWriteDac = 0x40000;
constexpr std::uint32_t kWriteOwner = 0x80000;
constexpr std::uint32_t kDelete = 0x10000;
constexpr std::uint32_t kAddFile = 0x2;
constexpr std::uint32_t kAddSubdirectory = 0x4;
constexpr std::uint32_t kDeleteChild = 0x40;
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kWriteData = 0x2;  // FILE_ADD_FILE on a directory
constexpr std::uint8_t kInheritOnly = 0x08;
constexpr std::uint8_t kDeny = 1;

const std::u16string kRun = u"S-1-5-21-1-2-3-500";  // an administrator
const std::u16string kMallory = u"S-1-5-21-1-2-3-1001";

platform::AccessAce Allow(std::u16string sid, std::uint32_t mask,
                          std::uint8_t flags = 0) {
  return {0, flags, mask, std::move(sid)};
}

// The administrators' own: what a protected agent directory holds.
platform::SecurityInfo Owned(
    std::vector<platform::AccessAce> more = {},
    std::u16string owner = product::kSidAdministrators) {
  std::vector<platform::AccessAce> dacl = {
      Allow(product::kSidSystem, kFullControl),
      Allow(product::kSidAdministrators, kFullControl),
      Allow(product::kSidUsers, kReadAndExecute)};
  dacl.insert(dacl.end(), more.begin(), more.end());
  return {std::move(owner), std::move(dacl)};
}

struct Decision {
  const char* what;
  platform::SecurityInfo info;
  cleanup::Role role;
  std::u16string who;  // empty: no one untrusted
};

TEST(ChangeableBy, OwnerAndRightsThatCount) {
  using cleanup::Role;
  const std::vector<Decision> cases = {
      {"the administrators' own", Owned(), Role::kDirectoryOnPath, u""},
      {"owned by another account", Owned({}, kMallory), Role::kDirectoryOnPath,
       u"its owner " + kMallory},
      {"owned by the run's own account", Owned({}, kRun),
       Role::kDirectoryOnPath, u""},
      {"owned by the installer service",
       Owned({}, product::kSidTrustedInstaller), Role::kEntry, u""},
      {"users may add files", Owned({Allow(product::kSidUsers, kWriteData)}),
       Role::kDirectoryOnPath, u"Users"},
      {"users may add subdirectories",
       Owned({Allow(product::kSidUsers, kAddSubdirectory)}),
       Role::kDirectoryOnPath, u"Users"},
      {"authenticated users may delete children",
       Owned({Allow(product::kSidAuthenticatedUsers, kDeleteChild)}),
       Role::kDirectoryOnPath, u"Authenticated Users"},
      {"everyone may change the list",
       Owned({Allow(product::kSidEveryone, kWriteDac)}), Role::kDirectoryOnPath,
       u"Everyone"},
      {"an account may take ownership", Owned({Allow(kMallory, kWriteOwner)}),
       Role::kDirectoryOnPath, kMallory},
      {"users may delete it", Owned({Allow(product::kSidUsers, kDelete)}),
       Role::kDirectoryOnPath, u"Users"},
      {"generic write", Owned({Allow(product::kSidUsers, kGenericWrite)}),
       Role::kDirectoryOnPath, u"Users"},
      {"a NULL list",
       {product::kSidAdministrators, std::nullopt},
       Role::kEntry,
       u"Everyone"},
      {"only inherited: not the directory's own",
       Owned({Allow(product::kSidUsers, kFullControl, kInheritOnly)}),
       Role::kDirectoryOnPath, u""},
      {"creator owner: no account",
       Owned({Allow(product::kSidCreatorOwner, kFullControl)}),
       Role::kDirectoryOnPath, u""},
      {"owner rights stand for a trusted owner",
       Owned({Allow(product::kSidOwnerRights, kFullControl)}),
       Role::kDirectoryOnPath, u""},
      {"a deny before the allow does not take it back",
       Owned({{kDeny, 0, kFullControl, product::kSidUsers},
              Allow(product::kSidEveryone, kAddFile)}),
       Role::kDirectoryOnPath, u"Everyone"},
      {"a deny alone grants nothing",
       Owned({{kDeny, 0, kFullControl, product::kSidEveryone}}),
       Role::kDirectoryOnPath, u""},
      // Writing an entry's content changes nothing the restart deletes;
      // replacing it does.
      {"the entry writable", Owned({Allow(product::kSidUsers, kWriteData)}),
       Role::kEntry, u""},
      {"the entry deletable", Owned({Allow(product::kSidUsers, kDelete)}),
       Role::kEntry, u"Users"},
      {"the entry's list writable",
       Owned({Allow(product::kSidUsers, kWriteDac)}), Role::kEntry, u"Users"},
  };
  const std::vector<std::u16string> trusted = cleanup::TrustedAccounts(kRun);
  for (const Decision& c : cases) {
    EXPECT_EQ(fake::narrow(cleanup::ChangeableBy(c.info, c.role, trusted)),
              fake::narrow(c.who))
        << c.what;
  }
}

const std::u16string kProgram =
    u"\"C:\\Deploy\\UninstallAgent.exe\" /DeleteAtRestart /StandardExitCodes";
const std::string kHeld = "LOG\\a\\Victim\\precious.txt";

std::string Below(const std::string& path) {
  return std::string(test::kInstallPath) + "\\" + path;
}

struct Place {
  const char* what;
  const char* at;  // below the install directory; "" for it
  platform::SecurityInfo security;
  const char* steering;  // the kept line's end; none: scheduled
};

// A held file in LOG\a\Victim: what each directory on its way, or the file
// itself, lets others do decides whether it is left to the restart.
TEST(DeleteAtRestart, NothingIsScheduledThroughWhatOthersCanChange) {
  const std::vector<Place> places = {
      {"all the administrators' own", "LOG\\a", Owned(), nullptr},
      {"LOG\\a writable by users", "LOG\\a",
       Owned({Allow(product::kSidUsers, kAddFile)}),
       "LOG\\a can be changed by Users"},
      {"LOG\\a owned by a user", "LOG\\a", Owned({}, kMallory),
       "LOG\\a can be changed by its owner S-1-5-21-1-2-3-1001"},
      {"LOG open to new subdirectories", "LOG",
       Owned({Allow(product::kSidAuthenticatedUsers, kAddSubdirectory)}),
       "LOG can be changed by Authenticated Users"},
      {"the install directory's children deletable by users", "",
       Owned({Allow(product::kSidUsers, kDeleteChild)}),
       "C:\\Agent can be changed by Users"},
      {"the deepest directory's list changeable", "LOG\\a\\Victim",
       Owned({Allow(product::kSidEveryone, kWriteDac)}),
       "LOG\\a\\Victim can be changed by Everyone"},
      {"the file itself deletable by users", kHeld.c_str(),
       Owned({Allow(product::kSidUsers, kDelete)}),
       "LOG\\a\\Victim\\precious.txt can be changed by Users"},
      {"the file itself only writable by users", kHeld.c_str(),
       Owned({Allow(product::kSidUsers, kWriteData)}), nullptr},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    auto machine = test::AgentMachine(
        {.files = {kHeld, "DeIsL1.isu"}, .heldOpen = {kHeld}});
    machine->files().setSecurity(
        *place.at == '\0' ? test::kInstallPath : Below(place.at),
        place.security);
    machine->systemInfo().setCommandLine(kProgram);
    const int status = test::RunProgram(*machine);
    const std::vector<std::string> lines = test::ReportLines(*machine);
    if (place.steering == nullptr) {
      EXPECT_EQ(status, 3010);
      EXPECT_EQ(machine->files().pendingDeletions().size(), 4u);
      EXPECT_TRUE(Has(lines, "  Scheduled for deletion at the next restart: " +
                                 Below(kHeld)))
          << Joined(lines);
      continue;
    }
    EXPECT_EQ(status, 1603);
    EXPECT_EQ(test::FirstCall(machine->log(), "MoveFileExW"), -1);
    EXPECT_TRUE(machine->files().pendingDeletions().empty());
    EXPECT_TRUE(Has(lines, "    kept: " + Below(kHeld) +
                               " (in use (error 32: The process cannot access "
                               "the file because it is being used by another "
                               "process.); not scheduled: " +
                               place.steering + ")"))
        << Joined(lines);
  }
}

// What cannot be checked is not scheduled either.
TEST(DeleteAtRestart, AnEntryThatCannotBeCheckedIsKept) {
  auto machine = test::AgentMachine({.files = {"LOG\\held.log", "DeIsL1.isu"},
                                     .heldOpen = {"LOG\\held.log"}});
  machine->faults().fail("GetSecurityInfo", platform::kErrorAccessDenied);
  machine->systemInfo().setCommandLine(kProgram);
  EXPECT_EQ(test::RunProgram(*machine), 1603);
  EXPECT_EQ(test::FirstCall(machine->log(), "MoveFileExW"), -1);
  const std::vector<std::string> lines = test::ReportLines(*machine);
  EXPECT_TRUE(Has(lines, "    kept: " + Below("LOG\\held.log") +
                             " (in use (error 32: The process cannot access "
                             "the file because it is being used by another "
                             "process.); not scheduled: C:\\Agent could not "
                             "be checked (error 5: Access is denied.))"))
      << Joined(lines);
}

// The run's own account counts as the administrators do: under Wine every
// entry is owned by it.
TEST(DeleteAtRestart, TheRunsOwnAccountIsTrusted) {
  for (const bool runsAsOwner : {true, false}) {
    SCOPED_TRACE(runsAsOwner ? "runs as the owner" : "another account");
    auto machine = test::AgentMachine({.files = {"LOG\\held.log", "DeIsL1.isu"},
                                       .heldOpen = {"LOG\\held.log"}});
    machine->files().setSecurity(Below("LOG"), Owned({}, kMallory));
    if (runsAsOwner) {
      machine->systemInfo().setTokenUser(kMallory);
    }
    machine->systemInfo().setCommandLine(kProgram);
    EXPECT_EQ(test::RunProgram(*machine), runsAsOwner ? 3010 : 1603);
  }
}

// An entry an earlier run left pending is not asked for again; three runs
// that keep the install path (a read-only file stays) leave each deletion
// pending once.
TEST(DeleteAtRestart, AnEntryAlreadyPendingIsNotAskedForAgain) {
  auto machine = test::AgentMachine(
      {.files = {"LOG\\held.log", "LOG\\kept.log", "DeIsL1.isu"},
       .heldOpen = {"LOG\\held.log"}});
  machine->files().setReadOnly(Below("LOG\\kept.log"));
  machine->systemInfo().setCommandLine(kProgram);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    machine->log().clear();
    EXPECT_EQ(test::RunProgram(*machine), 1603);
    const std::vector<std::string> lines = test::ReportLines(*machine);
    EXPECT_TRUE(
        Has(lines, std::string(run == 0 ? "  Scheduled for deletion at the "
                                          "next restart: "
                                        : "  Already pending for deletion at "
                                          "the next restart: ") +
                       Below("LOG\\held.log")))
        << Joined(lines);
    EXPECT_EQ(test::FirstCall(machine->log(), "MoveFileExW") != -1, run == 0);
    std::vector<std::string> pending;
    for (const std::u16string& path : machine->files().pendingDeletions()) {
      pending.push_back(fake::narrow(path));
    }
    EXPECT_EQ(pending,
              std::vector<std::string>{"\\\\?\\" + Below("LOG\\held.log")});
    machine->files().removeByOther(fake::narrow(test::kReportPath));
  }
}

// A run killed while it schedules: its report already names each deletion
// it asked for.
TEST(DeleteAtRestart, AKilledRunsReportNamesWhatItScheduled) {
  struct Killed {};
  auto machine = test::AgentMachine(
      {.files = {"LOG\\a.log", "LOG\\b.log", "LOG\\c.log", "DeIsL1.isu"},
       .heldOpen = {"LOG\\a.log", "LOG\\b.log", "LOG\\c.log"}});
  machine->systemInfo().setCommandLine(kProgram);
  int opensOfC = 0;
  machine->files().setOpenHook([&](const std::string& path) {
    if (path == Below("LOG\\c.log") && ++opensOfC == 1) {
      throw Killed{};
    }
  });
  EXPECT_THROW(test::RunProgram(*machine), Killed);
  EXPECT_EQ(machine->files().pendingDeletions().size(), 2u);
  const std::vector<std::string> lines = test::ReportLines(*machine);
  for (const char* name : {"LOG\\a.log", "LOG\\b.log"}) {
    EXPECT_TRUE(Has(
        lines, "  Scheduled for deletion at the next restart: " + Below(name)))
        << Joined(lines);
  }
}

// What a later run finds still pending below the install directory: its
// entries, in order, whatever their case; renames and other places not.
TEST(PendingDeletions, ThoseBelowTheInstallDirectory) {
  auto machine = test::AgentMachine();
  std::u16string value;
  for (const std::u16string_view name :
       {u"\\??\\C:\\Agent\\LOG\\held.log", u"", u"\\??\\C:\\Other\\x", u"",
        u"\\??\\c:\\AGENT\\LOG", u"", u"\\??\\C:\\Agent\\old.tmp",
        u"\\??\\C:\\Agent\\new.tmp", u"\\??\\C:\\Agent2\\a", u""}) {
    value += name;
    value += u'\0';
  }
  value += u'\0';
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : value) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  machine->registry().setWideValue(
      product::kSessionManagerKey, fake::narrow(product::kPendingRenamesValue),
      bytes, platform::kRegMultiSz, fake::RegistryView::k64);
  std::vector<std::u16string> pending;
  ASSERT_EQ(cleanup::ReadPendingDeletions(machine->registry(), pending), 0u);
  const std::vector<std::u16string> below =
      cleanup::PendingBelow(machine->systemInfo(), pending, u"C:\\Agent");
  std::vector<std::string> found;
  found.reserve(below.size());
  for (const std::u16string& path : below) {
    found.push_back(fake::narrow(path));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"\\\\?\\C:\\Agent\\LOG\\held.log",
                                             "\\\\?\\c:\\AGENT\\LOG"}));
  // None pending: none found, and no error.
  machine->files().restart();
  ASSERT_EQ(cleanup::ReadPendingDeletions(machine->registry(), pending), 0u);
  EXPECT_TRUE(pending.empty());
}

}  // namespace
