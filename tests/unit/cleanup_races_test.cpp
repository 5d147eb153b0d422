// The walk meets other programs acting on the same entries: one that was
// deleted between the listing and its open, one already being deleted, and
// one held open for a moment or for good. Each shows in the run's lines and
// verdict as what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake/wide_text.h"
#include "product/constants.h"
#include "support.h"

namespace {

using test::AgentMachine;
using test::Has;
using test::Joined;
using test::RunLines;

const std::string kLog = std::string(test::kInstallPath) + "\\LOG";

// How often the walk opened the entry to delete it.
std::size_t OpensOf(const fake::CallLog& log, const std::string& name) {
  const std::vector<std::string> opens = test::CallArgs(log, "NtCreateFile");
  return static_cast<std::size_t>(
      std::count_if(opens.begin(), opens.end(), [&](const std::string& args) {
        return args.find(" " + name + " ") != std::string::npos;
      }));
}

std::vector<std::string> Sleeps(const fake::CallLog& log) {
  return test::CallArgs(log, "Sleep");
}

// Deleted by someone else after the listing named it: neither deleted nor
// kept by the run, which says so and can be complete.
TEST(CleanupRaces, AnEntryGoneBeforeItsOpenIsNotKept) {
  auto machine = AgentMachine({.files = {"LOG\\a.log", "LOG\\gone.log",
                                         "LOG\\sub\\b.log", "DeIsL1.isu"}});
  fake::FakeFiles& files = machine->files();
  bool removed = false;
  files.setOpenHook([&](const std::string& path) {
    if (path == kLog + "\\gone.log" && !removed) {
      removed = true;
      files.removeByOther(path);
    }
  });
  const std::vector<std::string> lines = RunLines(*machine);
  ASSERT_TRUE(removed);
  EXPECT_TRUE(Has(lines,
                  "  LOG: 2 files and 2 directories deleted, 0 files and 0 "
                  "directories kept, 1 already gone"))
      << Joined(lines);
  EXPECT_FALSE(files.exists(kLog));
  EXPECT_TRUE(Has(lines, "Result: complete")) << Joined(lines);
}

// Already being deleted by another program: its own reason, not access
// denied, and the directory above it stays while it is there.
TEST(CleanupRaces, AnEntryBeingDeletedHasItsOwnLine) {
  auto machine = AgentMachine({.files = {"LOG\\going.log", "LOG\\a.log"}});
  machine->files().markDeletePending(kLog + "\\going.log");
  const std::vector<std::string> lines = RunLines(*machine);
  EXPECT_TRUE(Has(lines, "    kept: " + kLog +
                             "\\going.log (already being deleted by another "
                             "program (error 303: The file cannot be opened "
                             "because it is in the process of being "
                             "deleted.))"))
      << Joined(lines);
  EXPECT_TRUE(Has(lines,
                  "  LOG: 1 file and 0 directories deleted, 1 file and 1 "
                  "directory kept"))
      << Joined(lines);
  EXPECT_FALSE(machine->files().exists(kLog + "\\a.log"));
}

// Held open for a moment (a scanner), a file is tried again after short
// waits and goes once the holder lets go; held for good, it is kept after
// the bounded tries, the waits adding up to well under a second.
TEST(CleanupRaces, ABriefHoldIsWaitedOutALastingOneIsNot) {
  struct Case {
    const char* name;
    std::size_t refusals;  // 0: held for good
    std::size_t opens;
    std::vector<std::string> waits;
    bool gone;
  };
  const Case cases[] = {
      {"a moment", 2, 3, {"20", "50"}, true},
      {"for good", 0, 5, {"20", "50", "100", "200"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto machine = AgentMachine({.service = std::nullopt,
                                 .adminWindow = false,
                                 .files = {"LOG\\held.log", "LOG\\free.log"}});
    const std::string held = kLog + "\\held.log";
    if (c.refusals == 0) {
      machine->files().holdOpen(held);
    } else {
      machine->files().holdOpenFor(held, c.refusals);
    }
    const std::vector<std::string> lines = RunLines(*machine);
    EXPECT_EQ(OpensOf(machine->log(), "held.log"), c.opens);
    std::vector<std::string> waits = Sleeps(machine->log());
    // The pause before the outside uninstaller's launch is the run's own.
    waits.erase(std::remove(waits.begin(), waits.end(),
                            std::to_string(product::kPauseBeforeLaunchMs)),
                waits.end());
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(machine->files().exists(held), !c.gone);
    EXPECT_EQ(Has(lines, "Result: complete"), c.gone) << Joined(lines);
  }
}

// A directory whose last entry is still going as another handle on it
// closes is tried again, and goes.
TEST(CleanupRaces, ADirectoryNotYetEmptyIsTriedAgain) {
  auto machine = AgentMachine({.service = std::nullopt,
                               .adminWindow = false,
                               .files = {"LOG\\sub\\last.log"}});
  fake::FakeFiles& files = machine->files();
  for (const unsigned nth : {1u, 2u}) {
    machine->faults().fail("SetFileInformationByHandle",
                           platform::kErrorDirNotEmpty, "LOG\\sub", nth);
  }
  const std::vector<std::string> lines = RunLines(*machine);
  EXPECT_FALSE(files.exists(kLog)) << Joined(lines);
  EXPECT_TRUE(Has(lines, "Result: complete")) << Joined(lines);
}

}  // namespace
