#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_subtree.h"
#include "cleanup/install_directory.h"
#include "cleanup/open_install_directory.h"
#include "fake/machine.h"
#include "fake/wide_text.h"
#include "support.h"

namespace {

// The directory at path (UTF-8) opened as the install directory is.
cleanup::InstallDirectory Opened(fake::Machine& machine,
                                 const std::string& path) {
  report::Report noReport;
  std::optional<cleanup::InstallDirectory> directory =
      cleanup::OpenInstallDirectory(
          {machine.files(), machine.registry(), machine.systemInfo()}, noReport,
          fake::widen(path));
  EXPECT_TRUE(directory.has_value()) << path;
  return std::move(*directory);
}

// Removes the tree at path as the cleanup removes LOG: by its name in its
// parent directory, opened as the install directory is.
cleanup::RemovalTally DeleteTree(fake::Machine& machine,
                                 const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  const cleanup::InstallDirectory parent =
      Opened(machine, path.substr(0, slash));
  cleanup::AtRestart kept;  // what is in use stays
  return cleanup::DeleteSubtree(machine.files(), machine.clock(),
                                parent.opened.get(), parent.path.Long(),
                                fake::widen(path.substr(slash + 1)), kept);
}

cleanup::RemovalTally DeleteScratchFiles(fake::Machine& machine,
                                         const std::string& directory) {
  const cleanup::InstallDirectory opened = Opened(machine, directory);
  cleanup::AtRestart kept;
  return cleanup::DeleteScratchFilesIn(machine.files(), machine.clock(),
                                       opened.opened.get(), opened.path.Long(),
                                       kept);
}

cleanup::KeptCounts CleanInstallDirectory(fake::Machine& machine,
                                          report::Report& report,
                                          const std::string& directory) {
  return cleanup::CleanInstallDirectory(machine.files(), machine.clock(),
                                        report, Opened(machine, directory), {});
}

struct Cleanup : ::testing::Test {
  // Adds files (names ending in '\\' are directories).
  void Add(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      if (path.back() == '\\') {
        Files().addDirectory(path.substr(0, path.size() - 1));
      } else {
        Files().addFile(path, platform::kFileAttributeNormal);
      }
    }
  }
  void ExpectPresent(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      EXPECT_TRUE(Files().exists(path)) << path << " should remain";
    }
  }
  void ExpectGone(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      EXPECT_FALSE(Files().exists(path)) << path << " should be gone";
    }
  }
  void ExpectAllClosed() {
    EXPECT_EQ(machine.openHandleCount(), 0u);
    EXPECT_EQ(machine.badCloses(), 0u);
  }
  // The snapshot lines of everything under the directory.
  std::vector<std::string> Below(const std::string& directory) {
    std::vector<std::string> lines;
    for (const std::string& line : Files().snapshot()) {
      if (line.rfind(directory + "\\", 0) == 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  fake::FakeFiles& Files() { return machine.files(); }

  fake::Machine machine;
  report::Report noReport;  // the lines are the report's tests' concern
};

TEST_F(Cleanup, TreeIsRemovedLeavesFirstAndTheTopDirectoryLast) {
  Add({"C:\\Agent\\LOG\\a.txt", "C:\\Agent\\LOG\\one\\b.txt",
       "C:\\Agent\\LOG\\one\\two\\c.txt", "C:\\Agent\\LOG\\one\\two\\three\\",
       "C:\\Agent\\LOG\\other\\d.txt"});
  const std::set<std::string> directories = {
      "C:\\Agent\\LOG", "C:\\Agent\\LOG\\one", "C:\\Agent\\LOG\\one\\two",
      "C:\\Agent\\LOG\\one\\two\\three", "C:\\Agent\\LOG\\other"};
  DeleteTree(machine, "C:\\Agent\\LOG");

  ExpectGone({"C:\\Agent\\LOG"});
  ExpectPresent({"C:\\Agent"});
  // Each directory is asked to go after every entry beneath it.
  const std::vector<std::string> asked = test::AskedToGo(machine.log());
  std::vector<std::string> removed;
  for (const std::string& path : asked) {
    for (const std::string& earlier : removed) {
      EXPECT_NE(earlier + "\\", path.substr(0, earlier.size() + 1))
          << path << " handled after its directory " << earlier;
    }
    if (directories.count(path) != 0) {
      removed.push_back(path);
    }
  }
  EXPECT_EQ(asked.size(), 9u);
  ASSERT_EQ(removed.size(), 5u);
  EXPECT_EQ(removed.back(), "C:\\Agent\\LOG");
  // Its directory opened by its full name, the tree itself by name in it;
  // the system's folders, opened only to read where they lead, left out.
  std::vector<std::string> opens;
  for (const std::string& open :
       test::CallArgs(machine.log(), "NtCreateFile")) {
    if (open.find("Agent") != std::string::npos) {
      opens.push_back(open);
    }
  }
  ASSERT_GE(opens.size(), 2u);
  EXPECT_EQ(opens[0].substr(0, opens[0].find(" 0x")),
            "(no root) \\??\\C:\\Agent");
  EXPECT_EQ(opens[1].substr(0, opens[1].find(" 0x")), "C:\\Agent LOG");
  EXPECT_EQ(test::Listed(machine.log()).at(0), "C:\\Agent\\LOG");
  ExpectAllClosed();
}

// Every entry is opened by its name in its directory's handle, never
// through a link, with the right to delete it and read its attributes, a
// directory also to list it; and only a directory whose handle says it is
// one (no reparse point) is listed.
TEST_F(Cleanup, EveryEntryIsOpenedByNameInItsParentNeverThroughALink) {
  Add({"C:\\Agent\\LOG\\a.txt", "C:\\Agent\\LOG\\one\\b.txt",
       "C:\\Agent\\DRINFO\\c.inf", "C:\\Agent\\x.tmp"});
  Files().addDirectoryLink("C:\\Agent\\LOG\\link", "C:\\Data");
  Files().addDirectory("C:\\Data");
  CleanInstallDirectory(machine, noReport, "C:\\Agent");

  constexpr std::uint32_t kOptions = platform::kFileOpenReparsePoint |
                                     platform::kFileOpenForBackupIntent |
                                     platform::kFileSynchronousIoNonalert;
  constexpr std::uint32_t kAccess = platform::kDelete |
                                    platform::kFileReadAttributes |
                                    platform::kSynchronize;
  std::set<std::string> opened;
  for (const fake::Call& call : machine.log().calls("NtCreateFile")) {
    if (call.args.at(0) == "(no root)") {
      // The install directory, or a system folder opened to read where it
      // leads, never with the right to delete.
      if (call.args.at(1) != "\\??\\C:\\Agent") {
        EXPECT_EQ(std::stoul(call.args.at(2), nullptr, 16) & platform::kDelete,
                  0u)
            << call.args.at(1);
      }
      continue;
    }
    const std::string path = call.args.at(0) + "\\" + call.args.at(1);
    opened.insert(path);
    const bool directory = path.find('.') == std::string::npos;
    SCOPED_TRACE(path);
    EXPECT_EQ(call.args.at(2),
              fake::hex(directory ? kAccess | platform::kFileListDirectory |
                                        platform::kReadControl
                                  : kAccess));
    EXPECT_EQ(call.args.at(3), "0x7");  // shared as DeleteFileW shares
    EXPECT_EQ(call.args.at(4), std::to_string(platform::kFileOpen));
    // A file goes when its handle closes.
    EXPECT_EQ(
        call.args.at(5),
        fake::hex(kOptions | (directory ? platform::kFileDirectoryFile
                                        : platform::kFileNonDirectoryFile |
                                              platform::kFileDeleteOnClose)));
  }
  EXPECT_EQ(opened, (std::set<std::string>{
                        "C:\\Agent\\LOG", "C:\\Agent\\LOG\\a.txt",
                        "C:\\Agent\\LOG\\one", "C:\\Agent\\LOG\\one\\b.txt",
                        "C:\\Agent\\LOG\\link", "C:\\Agent\\DRINFO",
                        "C:\\Agent\\DRINFO\\c.inf", "C:\\Agent\\x.tmp"}));
  EXPECT_EQ(test::Listed(machine.log()),
            (std::vector<std::string>{"C:\\Agent\\LOG", "C:\\Agent\\LOG\\one",
                                      "C:\\Agent\\DRINFO", "C:\\Agent"}));
  EXPECT_TRUE(Files().exists("C:\\Data"));
  ExpectAllClosed();
}

// A file that cannot go keeps itself and every directory on its path, and
// nothing else.
TEST_F(Cleanup, AFileThatCannotGoKeepsOnlyItsOwnPath) {
  struct Case {
    const char* name;
    void (*protect)(fake::FakeFiles&, const std::string&);
  };
  const Case cases[] = {
      {"read-only",
       [](fake::FakeFiles& f, const std::string& p) { f.setReadOnly(p); }},
      {"in use",
       [](fake::FakeFiles& f, const std::string& p) { f.holdOpen(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Machine local;
    for (const char* path :
         {"C:\\Agent\\LOG\\x.txt", "C:\\Agent\\LOG\\one\\two\\locked.dat",
          "C:\\Agent\\LOG\\one\\two\\free.dat", "C:\\Agent\\LOG\\one\\y.txt",
          "C:\\Agent\\LOG\\side\\z.txt"}) {
      local.files().addFile(path, platform::kFileAttributeNormal);
    }
    c.protect(local.files(), "C:\\Agent\\LOG\\one\\two\\locked.dat");
    DeleteTree(local, "C:\\Agent\\LOG");

    std::vector<std::string> expected = {
        "C:\\Agent dir 0x10", "C:\\Agent\\LOG dir 0x10",
        "C:\\Agent\\LOG\\one dir 0x10", "C:\\Agent\\LOG\\one\\two dir 0x10"};
    std::vector<std::string> actual;
    for (const std::string& line : local.files().snapshot()) {
      if (line.rfind("C:\\Agent", 0) == 0 &&
          line.find("locked.dat") == std::string::npos) {
        actual.push_back(line);
      }
    }
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(local.files().exists("C:\\Agent\\LOG\\one\\two\\locked.dat"));
    EXPECT_EQ(local.openHandleCount(), 0u);
  }
}

TEST_F(Cleanup, InstallDirectoryLosesExactlyItsSubtreesAndScratchFiles) {
  Add({"C:\\Agent\\DRINFO\\disk.inf", "C:\\Agent\\DRINFO\\sub\\x.bin",
       "C:\\Agent\\a.TMP", "C:\\Agent\\b.Log", "C:\\Agent\\c.tmp",
       "C:\\Agent\\DeIsL1.isu", "C:\\Agent\\agent.tmpl",
       "C:\\Agent\\notes.logbook", "C:\\Agent\\agent.exe",
       "C:\\Agent\\old.log\\inside.log", "C:\\Agent\\keep\\deep.tmp"});
  CleanInstallDirectory(machine, noReport, "C:\\Agent");

  ExpectGone({"C:\\Agent\\DRINFO", "C:\\Agent\\a.TMP", "C:\\Agent\\b.Log",
              "C:\\Agent\\c.tmp"});
  ExpectPresent({"C:\\Agent\\DeIsL1.isu", "C:\\Agent\\agent.tmpl",
                 "C:\\Agent\\notes.logbook", "C:\\Agent\\agent.exe",
                 "C:\\Agent\\old.log\\inside.log",
                 "C:\\Agent\\keep\\deep.tmp"});
  // "LOG" did not exist: it was not walked, and did not open.
  const long open = test::FirstCall(machine.log(), "NtCreateFile", "LOG");
  ASSERT_NE(open, -1);
  EXPECT_EQ(machine.log().calls().at(static_cast<std::size_t>(open)).result,
            platform::kErrorFileNotFound);
  const std::vector<std::string> listed = test::Listed(machine.log());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "C:\\Agent\\LOG"), 0);
  ExpectAllClosed();
}

TEST_F(Cleanup, ALogThatIsAFileStays) {
  Add({"C:\\Agent\\LOG", "C:\\Agent\\DRINFO\\a.txt"});
  CleanInstallDirectory(machine, noReport, "C:\\Agent");
  ExpectPresent({"C:\\Agent\\LOG"});
  ExpectGone({"C:\\Agent\\DRINFO"});
  ExpectAllClosed();
}

// A directory link is never walked: its target keeps every file. Where the
// platform removes the link itself, it goes; where it refuses, the link and
// its parent stay.
TEST_F(Cleanup, ALinkInsideATreeIsNeverFollowed) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "link removal refused" : "link removed");
    fake::Machine local;
    local.files().addFile("C:\\Data\\precious.db",
                          platform::kFileAttributeNormal);
    local.files().addFile("C:\\Data\\sub\\more.db",
                          platform::kFileAttributeNormal);
    local.files().addFile("C:\\Agent\\LOG\\a.log",
                          platform::kFileAttributeNormal);
    local.files().addDirectoryLink("C:\\Agent\\LOG\\link", "C:\\Data");
    local.files().linkRemovalRefused(refused);
    DeleteTree(local, "C:\\Agent\\LOG");

    EXPECT_TRUE(local.files().exists("C:\\Data\\precious.db"));
    EXPECT_TRUE(local.files().exists("C:\\Data\\sub\\more.db"));
    EXPECT_FALSE(local.files().exists("C:\\Agent\\LOG\\a.log"));
    EXPECT_EQ(local.files().exists("C:\\Agent\\LOG\\link"), refused);
    EXPECT_EQ(local.files().exists("C:\\Agent\\LOG"), refused);
    EXPECT_EQ(test::Listed(local.log()),
              std::vector<std::string>{"C:\\Agent\\LOG"})
        << local.log().text();
    EXPECT_EQ(local.openHandleCount(), 0u);
  }
}

// "LOG" or "DRINFO" that is itself a directory link to somewhere outside is
// never walked: only the link itself is asked to go, and its target keeps
// every file, in subdirectories too.
TEST_F(Cleanup, ALinkAtTheTopOfASubtreeIsNeverFollowed) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "link removal refused" : "link removed");
    fake::Machine local;
    fake::FakeFiles& f = local.files();
    for (const char* path : {"C:\\Logs\\top.log", "C:\\Logs\\2024\\jan.log",
                             "C:\\Logs\\2024\\deep\\trace.txt",
                             "C:\\Disks\\c.inf", "C:\\Disks\\more\\d.inf"}) {
      f.addFile(path, platform::kFileAttributeNormal);
    }
    f.addDirectoryLink("C:\\Agent\\LOG", "C:\\Logs");
    f.addDirectoryLink("C:\\Agent\\DRINFO", "C:\\Disks");
    f.addFile("C:\\Agent\\run.tmp", platform::kFileAttributeNormal);
    f.linkRemovalRefused(refused);
    std::vector<std::string> targets;
    for (const std::string& line : f.snapshot()) {
      if (line.rfind("C:\\Logs", 0) == 0 || line.rfind("C:\\Disks", 0) == 0) {
        targets.push_back(line);
      }
    }
    CleanInstallDirectory(local, noReport, "C:\\Agent");

    for (const std::string& line : targets) {
      const std::string path = line.substr(0, line.find(' '));
      EXPECT_TRUE(f.exists(path)) << path << " reached through a link";
    }
    // Each link itself asked to go once, and the one scratch file.
    EXPECT_EQ(test::AskedToGo(local.log()),
              (std::vector<std::string>{"C:\\Agent\\LOG", "C:\\Agent\\DRINFO",
                                        "C:\\Agent\\run.tmp"}))
        << local.log().text();
    EXPECT_FALSE(f.exists("C:\\Agent\\run.tmp"));
    for (const char* link : {"C:\\Agent\\LOG", "C:\\Agent\\DRINFO"}) {
      EXPECT_EQ(f.exists(link), refused) << link;
    }
    EXPECT_EQ(test::Listed(local.log()), std::vector<std::string>{"C:\\Agent"});
    EXPECT_EQ(local.openHandleCount(), 0u);
  }
}

// A rival process swaps a directory for a junction to data outside between
// the walk's listing of it (for LOG and DRINFO, the read of their own
// attributes) and its open: at every level, LOG and DRINFO included, the
// walk opens the junction itself, sees it on its handle, and only asks it
// to go. Nothing outside is touched, nor the directory swapped away.
TEST_F(Cleanup, ADirectorySwappedForAJunctionDuringTheWalkLeadsNowhere) {
  const char* levels[] = {"C:\\Agent\\LOG", "C:\\Agent\\LOG\\a",
                          "C:\\Agent\\LOG\\a\\b", "C:\\Agent\\DRINFO",
                          "C:\\Agent\\DRINFO\\c"};
  for (const char* level : levels) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(level) +
                   (refused ? ", link removal refused" : ", link removed"));
      fake::Machine local;
      fake::FakeFiles& f = local.files();
      f.addDirectory(test::kTemp);
      for (const char* path :
           {"C:\\Agent\\LOG\\a\\b\\f.txt", "C:\\Agent\\LOG\\a\\g.txt",
            "C:\\Agent\\LOG\\h.txt", "C:\\Agent\\DRINFO\\c\\d.inf",
            "C:\\Agent\\DRINFO\\e.inf", "C:\\Outside\\precious.db",
            "C:\\Outside\\sub\\more.db"}) {
        f.addFile(path, platform::kFileAttributeNormal);
      }
      f.linkRemovalRefused(refused);
      const std::vector<std::string> before = f.snapshot();
      bool swapped = false;
      f.setOpenHook([&](const std::string& path) {
        if (path == level && !swapped) {
          f.move(path, "C:\\Moved\\away");
          f.addDirectoryLink(path, "C:\\Outside");
          swapped = true;
        }
      });
      {
        report::Report report = test::StartStepReport(local);
        CleanInstallDirectory(local, report, "C:\\Agent");
      }

      ASSERT_TRUE(swapped);
      for (const std::string& line : before) {
        if (line.rfind("C:\\Outside", 0) == 0) {
          EXPECT_TRUE(f.exists(line.substr(0, line.find(' ')))) << line;
        }
      }
      EXPECT_TRUE(f.exists("C:\\Moved\\away"));
      for (const std::string& listed : test::Listed(local.log())) {
        EXPECT_NE(listed.rfind("C:\\Outside", 0), 0u) << listed;
        EXPECT_NE(listed.rfind("C:\\Moved", 0), 0u) << listed;
      }
      const std::vector<std::string> asked = test::AskedToGo(local.log());
      EXPECT_EQ(std::count(asked.begin(), asked.end(), level), 1);
      EXPECT_EQ(f.exists(level), refused);
      // Kept, it is told as the link its handle showed.
      const std::string name =
          std::string(level).substr(std::string(level).rfind('\\') + 1);
      const bool top = std::string(level) == "C:\\Agent\\" + name;
      const std::vector<std::string> lines = test::StepLines(local);
      const bool told =
          std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return top ? line.rfind(
                             "  " + name + ": a directory link, not removed",
                             0) == 0
                       : line.rfind(std::string("    kept: ") + level +
                                        " (a link, not removed",
                                    0) == 0;
          });
      EXPECT_EQ(told, refused) << test::Joined(lines);
      EXPECT_EQ(local.openHandleCount(), 0u);
    }
  }
}

// The install directory itself may be a link: it is used as it resolves.
TEST_F(Cleanup, AnInstallDirectoryThatIsALinkIsCleaned) {
  Add({"C:\\Real\\LOG\\a\\b.log", "C:\\Real\\DRINFO\\disk.inf",
       "C:\\Real\\x.tmp", "C:\\Real\\DeIsL1.isu"});
  Files().addDirectoryLink("C:\\Agent", "C:\\Real");
  CleanInstallDirectory(machine, noReport, "C:\\Agent");
  ExpectGone({"C:\\Real\\LOG", "C:\\Real\\DRINFO", "C:\\Real\\x.tmp"});
  ExpectPresent({"C:\\Agent", "C:\\Real\\DeIsL1.isu"});
  ExpectAllClosed();
}

// Attributes that cannot be read could hide a link: the subtree is not
// walked, only asked to go as a whole, which fails while it holds anything.
TEST_F(Cleanup, ASubtreeWhoseAttributesCannotBeReadIsNotWalked) {
  Add({"C:\\Agent\\LOG\\a.log", "C:\\Agent\\DRINFO\\disk.inf"});
  machine.faults().fail("GetFileAttributesW", platform::kErrorAccessDenied,
                        "LOG");
  CleanInstallDirectory(machine, noReport, "C:\\Agent");
  ExpectPresent({"C:\\Agent\\LOG\\a.log"});
  ExpectGone({"C:\\Agent\\DRINFO"});
  const std::vector<std::string> listed = test::Listed(machine.log());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "C:\\Agent\\LOG"), 0);
  const long asked = test::FirstCallOn(
      machine.log(), "SetFileInformationByHandle", "C:\\Agent\\LOG");
  ASSERT_NE(asked, -1);
  EXPECT_EQ(machine.log().calls().at(static_cast<std::size_t>(asked)).result,
            platform::kErrorDirNotEmpty);
  ExpectAllClosed();
}

// Names outside any ANSI code page, characters outside the Basic
// Multilingual Plane among them, are handled as stored, as are names with
// trailing dots or spaces, which only the long-path form reaches. The
// exact-suffix rule holds for them: names that the patterns return only
// through their short names stay.
TEST_F(Cleanup, NamesAreHandledAsStored) {
  Add({"C:\\Agent\\LOG\\журнал\\день.log", "C:\\Agent\\LOG\\日志.txt",
       "C:\\Agent\\LOG\\𝒜𝒷𝒸\\😀.dat", "C:\\Agent\\DRINFO\\データ\\disk.inf",
       "C:\\Agent\\作業.tmp", "C:\\Agent\\😀.LOG", "C:\\Agent\\ЖУРНАЛ.Log",
       "C:\\Agent\\x.tmpл", "C:\\Agent\\作業.tmpx", "C:\\Agent\\день.tm",
       "C:\\Agent\\DeIsL1.isu"});
  for (const char* odd : {"LOG\\trail.", "LOG\\space \\x.txt", "keep.tmp.",
                          "keep.tmp ", "keep.log."}) {
    Files().addFile(std::string("\\\\?\\C:\\Agent\\") + odd);
  }
  CleanInstallDirectory(machine, noReport, "C:\\Agent");
  EXPECT_EQ(Below("C:\\Agent"), (std::vector<std::string>{
                                    "C:\\Agent\\DeIsL1.isu file 0x80",
                                    "C:\\Agent\\keep.log. file 0x80",
                                    "C:\\Agent\\keep.tmp  file 0x80",
                                    "C:\\Agent\\keep.tmp. file 0x80",
                                    "C:\\Agent\\x.tmpл file 0x80",
                                    "C:\\Agent\\день.tm file 0x80",
                                    "C:\\Agent\\作業.tmpx file 0x80",
                                }));
  ExpectAllClosed();
}

// Entries deeper than the old 260-character limit are removed completely.
TEST_F(Cleanup, EntriesBeyond260CharactersAreRemoved) {
  std::vector<std::string> deepest;
  for (const std::size_t target : {300u, 1000u}) {
    std::string path = "C:\\Agent\\LOG\\t" + std::to_string(target);
    while (path.size() + 41 + 20 < target) {
      path += "\\" + std::string(40, 'd');
    }
    path += "\\файл-" + std::string(target - path.size() - 10, 'f');
    deepest.push_back(path);
    Files().addFile(path);
  }
  Files().addFile("C:\\Agent\\LOG\\small.txt");
  ASSERT_GE(fake::widen(deepest[0]).size(), 295u);
  ASSERT_GE(fake::widen(deepest[1]).size(), 995u);
  DeleteTree(machine, "C:\\Agent\\LOG");
  ExpectGone({"C:\\Agent\\LOG"});
  ExpectPresent({"C:\\Agent"});
  ExpectAllClosed();
}

// The system's limit is 32,767 UTF-16 units: an entry of exactly that
// length is removed; a path one unit longer is never formed, so that entry
// and its directories stay.
TEST_F(Cleanup, APathOfExactlyTheSystemLimitIsFormedOneMoreIsNot) {
  std::string directory = "C:\\Agent\\LOG";
  for (int level = 0; level < 128; ++level) {
    directory += "\\" + std::string(254, static_cast<char>('a' + level % 26));
  }
  const std::string fits = directory + "\\" + std::string(110, 'k');
  const std::string tooLong = directory + "\\" + std::string(111, 'l');
  ASSERT_EQ(4 + fits.size(), 32767u);
  Files().addFile(fits);
  Files().addFile(tooLong);
  DeleteTree(machine, "C:\\Agent\\LOG");
  ExpectGone({fits});
  ExpectPresent({tooLong, directory});
  for (const fake::Call& call : machine.log().calls()) {
    for (const std::string& arg : call.args) {
      EXPECT_LE(arg.size(), 32767u) << call.op;
    }
  }
  ExpectAllClosed();
}

// The walk keeps its levels on the heap: a tree a thousand levels deep is
// removed like any other.
TEST_F(Cleanup, AVeryDeepTreeIsRemoved) {
  std::string path = "C:\\Agent\\LOG";
  for (int level = 0; level < 1000; ++level) {
    path += "\\d";
  }
  Files().addFile(path + "\\last.txt");
  DeleteTree(machine, "C:\\Agent\\LOG");
  ExpectGone({"C:\\Agent\\LOG"});
  // 1,001 directories and the file, each asked to go through its handle.
  EXPECT_EQ(test::AskedToGo(machine.log()).size(), 1002u);
  EXPECT_EQ(test::Listed(machine.log()).size(), 1001u);
  ExpectAllClosed();
}

// Only the top level is listed, once; the ".tmp" files go first, then the
// ".log" files, whatever the listing's order.
TEST_F(Cleanup, ScratchFilesAreLookedForAtTheTopOnlyTmpFirst) {
  Add({"C:\\Agent\\a.log", "C:\\Agent\\x.tmp", "C:\\Agent\\sub\\y.tmp",
       "C:\\Agent\\sub\\z.log"});
  DeleteScratchFiles(machine, "C:\\Agent");
  EXPECT_EQ(test::Listed(machine.log()), std::vector<std::string>{"C:\\Agent"});
  EXPECT_EQ(test::AskedToGo(machine.log()),
            (std::vector<std::string>{"C:\\Agent\\x.tmp", "C:\\Agent\\a.log"}));
  ExpectGone({"C:\\Agent\\x.tmp", "C:\\Agent\\a.log"});
  ExpectPresent({"C:\\Agent\\sub\\y.tmp", "C:\\Agent\\sub\\z.log"});
  ExpectAllClosed();
}

// Scratch paths are no longer cut at 260 bytes: a long name goes as a whole,
// and a file whose name is its truncation is never mistaken for it.
TEST_F(Cleanup, LongScratchNamesAreNeverTruncated) {
  const std::string directory = "C:\\Agent\\";
  const std::string shorter = directory + std::string(246, 'b') + ".tmp";
  const std::string longer = directory + std::string(247, 'a') + ".tmp";
  const std::string truncated = longer.substr(0, 259);  // "...a.tm"
  ASSERT_EQ(longer.size(), 260u);
  Add({shorter, longer, truncated});
  DeleteScratchFiles(machine, "C:\\Agent");
  ExpectGone({shorter, longer});
  ExpectPresent({truncated});
  ExpectAllClosed();
}

// A file named just ".tmp" or ".log" ends in the extension: it goes. Names
// that only look alike stay.
TEST_F(Cleanup, BareExtensionNamesAreScratchFiles) {
  Add({"C:\\Agent\\.tmp", "C:\\Agent\\.LOG", "C:\\Agent\\tmp",
       "C:\\Agent\\x.tmp.bak", "C:\\Agent\\.tmp2"});
  DeleteScratchFiles(machine, "C:\\Agent");
  ExpectGone({"C:\\Agent\\.tmp", "C:\\Agent\\.LOG"});
  ExpectPresent({"C:\\Agent\\tmp", "C:\\Agent\\x.tmp.bak", "C:\\Agent\\.tmp2"});
  ExpectAllClosed();
}

// The install path is used as read, UTF-16, with no code page between the
// registry and the disk: a name no ANSI code page holds, and a Latin letter
// that 1252 would turn into its best fit ("Ā" into "A"), name their
// own directory, and no conversion is asked for. A path that cannot be
// resolved is not cleaned.
TEST_F(Cleanup, TheInstallPathIsUsedAsReadWithNoConversion) {
  for (const std::u16string path :
       {u"C:\\\u0410\u0433\u0435\u043D\u0442", u"C:\\\u0100gent",
        u"C:\\\u65E5\u5FD7 \U0001D49C"}) {
    const std::optional<cleanup::InstallDirectory> directory =
        cleanup::OpenInstallDirectory(
            {Files(), machine.registry(), machine.systemInfo()}, noReport,
            path);
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(directory->path.Shown(), path);
    EXPECT_EQ(directory->path.Long(), u"\\\\?\\" + path);
  }
  EXPECT_EQ(machine.log().count("MultiByteToWideChar"), 0u);
  EXPECT_EQ(machine.log().count("WideCharToMultiByte"), 0u);

  machine.faults().fail("GetFullPathNameW", platform::kErrorInvalidParameter);
  EXPECT_FALSE(cleanup::OpenInstallDirectory(
                   {Files(), machine.registry(), machine.systemInfo()},
                   noReport, u"C:\\Agent")
                   .has_value());
  EXPECT_EQ(machine.log().count("GetFullPathNameW"), 4u);
}

}  // namespace
