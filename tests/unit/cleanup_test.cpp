#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_tree.h"
#include "cleanup/install_directory.h"
#include "fake/machine.h"
#include "support.h"

namespace {

struct Cleanup : ::testing::Test {
  // Adds files (names ending in '\\' are directories).
  void Add(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      if (path.back() == '\\') {
        files().addDirectory(path.substr(0, path.size() - 1));
      } else {
        files().addFile(path, platform::kFileAttributeNormal);
      }
    }
  }
  void ExpectPresent(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      EXPECT_TRUE(files().exists(path)) << path << " should remain";
    }
  }
  void ExpectGone(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      EXPECT_FALSE(files().exists(path)) << path << " should be gone";
    }
  }
  void ExpectAllClosed() {
    EXPECT_EQ(machine.openHandleCount(), 0u);
    EXPECT_EQ(machine.badCloses(), 0u);
  }
  fake::FakeFiles& files() { return machine.files(); }

  fake::Machine machine;
};

TEST_F(Cleanup, TreeIsRemovedLeavesFirstAndTheTopDirectoryLast) {
  Add({"C:\\Agent\\LOG\\a.txt", "C:\\Agent\\LOG\\one\\b.txt",
       "C:\\Agent\\LOG\\one\\two\\c.txt", "C:\\Agent\\LOG\\one\\two\\three\\",
       "C:\\Agent\\LOG\\other\\d.txt"});
  cleanup::DeleteTree(files(), "C:\\Agent\\LOG");

  ExpectGone({"C:\\Agent\\LOG"});
  ExpectPresent({"C:\\Agent"});
  // Each removal comes after every deletion beneath it.
  const std::vector<fake::Call>& calls = machine.log().calls();
  std::vector<std::string> removed;
  for (const fake::Call& call : calls) {
    if (call.op != "DeleteFileA" && call.op != "RemoveDirectoryA") {
      continue;
    }
    const std::string& path = call.args.at(0);
    for (const std::string& earlier : removed) {
      EXPECT_NE(earlier + "\\", path.substr(0, earlier.size() + 1))
          << path << " handled after its directory " << earlier;
    }
    if (call.op == "RemoveDirectoryA") {
      removed.push_back(path);
    }
  }
  ASSERT_FALSE(removed.empty());
  EXPECT_EQ(removed.back(), "C:\\Agent\\LOG");
  EXPECT_EQ(machine.log().count("RemoveDirectoryA"), 5u);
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
    cleanup::DeleteTree(local.files(), "C:\\Agent\\LOG");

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
  cleanup::CleanInstallDirectory(files(), "C:\\Agent");

  ExpectGone({"C:\\Agent\\DRINFO", "C:\\Agent\\a.TMP", "C:\\Agent\\b.Log",
              "C:\\Agent\\c.tmp"});
  ExpectPresent({"C:\\Agent\\DeIsL1.isu", "C:\\Agent\\agent.tmpl",
                 "C:\\Agent\\notes.logbook", "C:\\Agent\\agent.exe",
                 "C:\\Agent\\old.log\\inside.log",
                 "C:\\Agent\\keep\\deep.tmp"});
  // "LOG" did not exist: it was not walked, and its removal failed.
  EXPECT_NE(
      test::FirstCall(machine.log(), "RemoveDirectoryA", "C:\\Agent\\LOG"), -1);
  ExpectAllClosed();
}

TEST_F(Cleanup, ALogThatIsAFileStays) {
  Add({"C:\\Agent\\LOG", "C:\\Agent\\DRINFO\\a.txt"});
  cleanup::CleanInstallDirectory(files(), "C:\\Agent");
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
    cleanup::DeleteTree(local.files(), "C:\\Agent\\LOG");

    EXPECT_TRUE(local.files().exists("C:\\Data\\precious.db"));
    EXPECT_TRUE(local.files().exists("C:\\Data\\sub\\more.db"));
    EXPECT_FALSE(local.files().exists("C:\\Agent\\LOG\\a.log"));
    EXPECT_EQ(local.files().exists("C:\\Agent\\LOG\\link"), refused);
    EXPECT_EQ(local.files().exists("C:\\Agent\\LOG"), refused);
    EXPECT_EQ(local.log().count("FindFirstFileA"), 1u) << local.log().text();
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
    cleanup::CleanInstallDirectory(f, "C:\\Agent");

    for (const std::string& line : targets) {
      const std::string path = line.substr(0, line.find(' '));
      EXPECT_TRUE(f.exists(path)) << path << " reached through a link";
    }
    EXPECT_EQ(local.log().count("DeleteFileA"), 1u) << local.log().text();
    EXPECT_FALSE(f.exists("C:\\Agent\\run.tmp"));
    for (const char* link : {"C:\\Agent\\LOG", "C:\\Agent\\DRINFO"}) {
      EXPECT_EQ(f.exists(link), refused) << link;
      const std::vector<std::string> removals =
          test::CallArgs(local.log(), "RemoveDirectoryA");
      EXPECT_EQ(std::count(removals.begin(), removals.end(), link), 1) << link;
    }
    EXPECT_EQ(
        test::CallArgs(local.log(), "FindFirstFileA"),
        (std::vector<std::string>{"C:\\Agent\\*.tmp", "C:\\Agent\\*.log"}));
    EXPECT_EQ(local.openHandleCount(), 0u);
  }
}

// The install directory itself may be a link: it is used as it resolves.
TEST_F(Cleanup, AnInstallDirectoryThatIsALinkIsCleaned) {
  Add({"C:\\Real\\LOG\\a\\b.log", "C:\\Real\\DRINFO\\disk.inf",
       "C:\\Real\\x.tmp", "C:\\Real\\DeIsL1.isu"});
  files().addDirectoryLink("C:\\Agent", "C:\\Real");
  cleanup::CleanInstallDirectory(files(), "C:\\Agent");
  ExpectGone({"C:\\Real\\LOG", "C:\\Real\\DRINFO", "C:\\Real\\x.tmp"});
  ExpectPresent({"C:\\Agent", "C:\\Real\\DeIsL1.isu"});
  ExpectAllClosed();
}

// Attributes that cannot be read could hide a link: the subtree is not
// walked, only asked to go as a whole, which fails while it holds anything.
TEST_F(Cleanup, ASubtreeWhoseAttributesCannotBeReadIsNotWalked) {
  Add({"C:\\Agent\\LOG\\a.log", "C:\\Agent\\DRINFO\\disk.inf"});
  machine.faults().fail("GetFileAttributesA", platform::kErrorAccessDenied,
                        "LOG");
  cleanup::CleanInstallDirectory(files(), "C:\\Agent");
  ExpectPresent({"C:\\Agent\\LOG\\a.log"});
  ExpectGone({"C:\\Agent\\DRINFO"});
  EXPECT_EQ(test::FirstCall(machine.log(), "FindFirstFileA", "LOG"), -1);
  EXPECT_NE(test::FirstCall(machine.log(), "RemoveDirectoryA", "LOG"), -1);
  ExpectAllClosed();
}

// A path that would pass the 260-byte limit is never formed: that entry and
// its parents stay, everything else goes.
TEST_F(Cleanup, AnEntryWhosePathWouldNotFitIsPassedOver) {
  const std::string deep = "C:\\Agent\\LOG\\" + std::string(200, 'd');
  const std::string tooLong = deep + "\\" + std::string(60, 'f');  // 274
  const std::string fits = deep + "\\" + std::string(40, 'g');     // 254
  files().addFile(tooLong, platform::kFileAttributeNormal);
  files().addFile(fits, platform::kFileAttributeNormal);
  files().addFile("C:\\Agent\\LOG\\small.txt", platform::kFileAttributeNormal);
  cleanup::DeleteTree(files(), "C:\\Agent\\LOG");

  ExpectPresent({tooLong, deep, "C:\\Agent\\LOG"});
  ExpectGone({fits, "C:\\Agent\\LOG\\small.txt"});
  for (const fake::Call& call : machine.log().calls()) {
    for (const std::string& arg : call.args) {
      EXPECT_LT(arg.size(), 260u) << fake::render(call);
    }
  }
  ExpectAllClosed();
}

TEST_F(Cleanup, ScratchFilesAreLookedForWithBothPatternsAtTheTopOnly) {
  Add({"C:\\Agent\\x.tmp"});
  cleanup::DeleteScratchFiles(files(), "C:\\Agent");
  EXPECT_EQ(test::CallArgs(machine.log(), "FindFirstFileA"),
            (std::vector<std::string>{"C:\\Agent\\*.tmp", "C:\\Agent\\*.log"}));
  ExpectGone({"C:\\Agent\\x.tmp"});
  ExpectAllClosed();
}

// Scratch paths at the limit: 259 bytes are formed, 260 are not (the
// terminator would not fit), so a truncated name never reaches a deletion:
// the file whose name is the truncated one stays.
TEST_F(Cleanup, AScratchPathOfExactlyThePathLimitIsNeverFormed) {
  const std::string directory = "C:\\Agent\\";
  const std::string fits = directory + std::string(246, 'b') + ".tmp";
  const std::string tooLong = directory + std::string(247, 'a') + ".tmp";
  const std::string truncated = tooLong.substr(0, 259);  // "...a.tm"
  ASSERT_EQ(fits.size(), 259u);
  ASSERT_EQ(tooLong.size(), 260u);
  Add({fits, tooLong, truncated});
  cleanup::DeleteScratchFiles(files(), "C:\\Agent");
  ExpectGone({fits});
  ExpectPresent({tooLong, truncated});
  EXPECT_EQ(test::CallArgs(machine.log(), "DeleteFileA"),
            std::vector<std::string>{fits});
  ExpectAllClosed();
}

// A file named just ".tmp" or ".log" ends in the extension: it goes. Names
// that only look alike stay.
TEST_F(Cleanup, BareExtensionNamesAreScratchFiles) {
  Add({"C:\\Agent\\.tmp", "C:\\Agent\\.LOG", "C:\\Agent\\tmp",
       "C:\\Agent\\x.tmp.bak", "C:\\Agent\\.tmp2"});
  cleanup::DeleteScratchFiles(files(), "C:\\Agent");
  ExpectGone({"C:\\Agent\\.tmp", "C:\\Agent\\.LOG"});
  ExpectPresent({"C:\\Agent\\tmp", "C:\\Agent\\x.tmp.bak", "C:\\Agent\\.tmp2"});
  ExpectAllClosed();
}

}  // namespace
