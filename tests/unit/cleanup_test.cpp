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
  // "LOG" did not exist: its walk found nothing and its removal failed.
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

}  // namespace
