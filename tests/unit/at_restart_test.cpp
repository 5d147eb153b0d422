// /DeleteAtRestart: what the cleanup keeps only because another program
// holds it is scheduled for deletion at the next restart, files first and
// each emptied directory of LOG and DRINFO after what it holds; nothing
// else is. The cleanup, Remains and Result lines count it apart and say
// what is pending, the install path is kept for the first run after the
// restart, and the restart leaves nothing else of the agent.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake/wide_text.h"
#include "support.h"

namespace {

using test::Has;
using test::Joined;

// The program path is quoted as on a real command line. Each test appends its switches with their
// own leading space, or runs it bare.
const std::u16string kProgram = u"\"C:\\Deploy\\UninstallAgent.exe\"";
// Has its own closing parenthesis but not the outer one, so an expected line can end the reason
// there or go on with "; deleted as it starts" or the refusal.
const std::string kInUse =
    "in use (error 32: The process cannot access the file because it is "
    "being used by another process.)";

// Paths are relative to the install directory. Those in held and readOnly must also be in files,
// since they only change how an existing file behaves.
struct Case {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> held;
  std::vector<std::string> readOnly;
  // The deletions asked for, in order, below C:\Agent.
  std::vector<std::string> scheduled;
  std::vector<std::string> lines;  // among the report's lines
  std::string result;
  // Expected only with /StandardExitCodes: 3010 when all that is left waits for the restart, 1603
  // when something is kept. Without the switch each case exits with 1.
  int standardStatus;
  bool scheduleRefused;
  // What is left after the restart, below C:\Agent.
  std::vector<std::string> leftAfterRestart;
};

const Case kCases[] = {
    {"two held files in nested directories",
     {"LOG\\agent.log", "LOG\\old\\held.log", "DRINFO\\disk.inf",
      "DRINFO\\held.inf", "DeIsL1.isu", "run.tmp"},
     {"LOG\\old\\held.log", "DRINFO\\held.inf"},
     {},
     {"LOG\\old\\held.log", "LOG\\old", "LOG", "DRINFO\\held.inf", "DRINFO"},
     {std::string("  LOG: 1 file and 0 directories deleted, 0 files and 0 "
                  "directories kept, 1 file and 2 directories at the next "
                  "restart"),
      "    goes at the next restart: C:\\Agent\\LOG\\old\\held.log (" + kInUse +
          "; deleted as it starts)",
      "    goes at the next restart: C:\\Agent\\LOG\\old (after what it holds)",
      "    goes at the next restart: C:\\Agent\\LOG (after what it holds)",
      std::string("  DRINFO: 1 file and 0 directories deleted, 0 files and "
                  "0 directories kept, 1 file and 1 directory at the next "
                  "restart"),
      std::string("Remains: service no, registry tree install path kept "
                  "for the next run, product entry no, LOG 0 kept (3 at the "
                  "next restart), DRINFO 0 kept (2 at "
                  "the next restart), scratch files 0 kept, deletions "
                  "pending at the next restart 5, administration window "
                  "closed, outside uninstaller started, programs running "
                  "from the install directory none"),
      std::string("Deletions pending at the next restart in the install "
                  "directory: 5: C:\\Agent\\LOG\\old\\held.log, "
                  "C:\\Agent\\LOG\\old, C:\\Agent\\LOG and 2 more")},
     "Result: restart needed: registry install path (kept for the run after "
     "the restart), LOG (3 at the next restart), DRINFO (2 at the next "
     "restart), deletions pending at the next restart 5",
     3010,
     false,
     {"DeIsL1.isu"}},
    {"a held scratch file",
     {"LOG\\agent.log", "DeIsL1.isu", "run.tmp", "agent.log"},
     {"agent.log"},
     {},
     {"agent.log"},
     {"  scratch files (*.tmp, *.log): 1 file deleted, 0 files kept, 1 file "
      "at the next restart",
      "    goes at the next restart: C:\\Agent\\agent.log (" + kInUse +
          "; deleted as it starts)"},
     "Result: restart needed: registry install path (kept for the run after "
     "the restart), scratch files (1 at the next restart), deletions "
     "pending at the next restart 1",
     3010,
     false,
     {"DeIsL1.isu"}},
    {"a held file beside a read-only one: the directory stays",
     {"LOG\\held.log", "LOG\\kept.log", "DeIsL1.isu"},
     {"LOG\\held.log"},
     {"LOG\\kept.log"},
     {"LOG\\held.log"},
     {"  LOG: 0 files and 0 directories deleted, 1 file and 1 directory kept, "
      "1 file and 0 directories at the next restart"},
     "Result: incomplete: registry install path (kept for the next run), "
     "LOG; goes at the restart: LOG (1 at the next restart), deletions "
     "pending at the next restart 1",
     1603,
     false,
     {"DeIsL1.isu", "LOG", "LOG\\kept.log"}},
    {"the schedule refused: kept, with why",
     {"LOG\\held.log", "DeIsL1.isu"},
     {"LOG\\held.log"},
     {},
     {},
     {"  LOG: 0 files and 0 directories deleted, 1 file and 1 directory kept",
      "    kept: C:\\Agent\\LOG\\held.log (" + kInUse +
          "; its deletion at the next restart refused (error 5: Access is "
          "denied.))"},
     "Result: incomplete: registry install path (kept for the next run), LOG",
     1603,
     true,
     {"DeIsL1.isu", "LOG", "LOG\\held.log"}},
};

std::string Below(const std::string& path) {
  return std::string(test::kInstallPath) + "\\" + path;
}

TEST(DeleteAtRestart, WhatIsScheduledAndWhatTheRunSays) {
  for (const Case& c : kCases) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(std::string(c.what) +
                   (standard ? ", /StandardExitCodes" : ""));
      auto machine = test::AgentMachine({.files = c.files, .heldOpen = c.held});
      for (const std::string& path : c.readOnly) {
        machine->files().setReadOnly(Below(path));
      }
      if (c.scheduleRefused) {
        machine->faults().fail("MoveFileExW", platform::kErrorAccessDenied);
      }
      machine->systemInfo().setCommandLine(
          kProgram + u" -deleteatrestart" +
          (standard ? u" /StandardExitCodes" : u""));
      EXPECT_EQ(test::RunProgram(*machine), standard ? c.standardStatus : 1);
      const std::vector<std::string> lines = test::ReportLines(*machine);
      for (const std::string& line : c.lines) {
        EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
      }
      EXPECT_TRUE(Has(lines, c.result)) << Joined(lines);
      std::vector<std::string> scheduled;
      for (const std::u16string& path : machine->files().pendingDeletions()) {
        scheduled.push_back(fake::narrow(path));
      }
      std::vector<std::string> expected;
      for (const std::string& path : c.scheduled) {
        expected.push_back("\\\\?\\" + Below(path));
      }
      EXPECT_EQ(scheduled, expected);
      // Nothing left of the agent after the restart but what is kept.
      machine->files().restart();
      for (const char* path :
           {"LOG", "LOG\\agent.log", "LOG\\old", "LOG\\old\\held.log",
            "LOG\\held.log", "LOG\\kept.log", "DRINFO", "DRINFO\\held.inf",
            "agent.log", "run.tmp", "DeIsL1.isu"}) {
        const bool left =
            std::find(c.leftAfterRestart.begin(), c.leftAfterRestart.end(),
                      path) != c.leftAfterRestart.end();
        EXPECT_EQ(machine->files().exists(Below(path)), left) << path;
      }
      // The install path stays for the first run after the restart, in
      // each case: for what is kept, or for what the restart deleted.
      EXPECT_TRUE(
          machine->registry().keyExists("SOFTWARE\\kelvarn\\brimvaleagent"));
    }
  }
}

// Without the switch a held file is kept as always, and nothing is
// scheduled: the walk asks for nothing at the restart.
TEST(DeleteAtRestart, WithoutTheSwitchNothingIsScheduled) {
  // One held file inside LOG and one scratch file at the top, so both parts of the cleanup are
  // tried without the switch.
  auto machine =
      test::AgentMachine({.files = {"LOG\\held.log", "run.tmp", "DeIsL1.isu"},
                          .heldOpen = {"LOG\\held.log", "run.tmp"}});
  machine->systemInfo().setCommandLine(kProgram);
  const std::vector<std::string> lines = test::RunLines(*machine);
  // -1 means no such call was logged. The empty list alone would not prove that, since a refused
  // request leaves it empty too.
  EXPECT_EQ(test::FirstCall(machine->log(), "MoveFileExW"), -1);
  EXPECT_TRUE(machine->files().pendingDeletions().empty());
  EXPECT_TRUE(Has(lines, "    kept: C:\\Agent\\LOG\\held.log (" + kInUse + ")"))
      << Joined(lines);
  EXPECT_TRUE(Has(lines,
                  "Result: incomplete: registry install path (kept for the "
                  "next run), LOG, scratch files"))
      << Joined(lines);
}

// With a service that goes at the restart too, both are named there.
TEST(DeleteAtRestart, ServiceAndFilesGoAtTheRestartTogether) {
  fake::ServiceBehaviour refuses;
  refuses.acceptsStop = false;
  auto machine = test::AgentMachine({.service = refuses,
                                     .files = {"LOG\\held.log", "DeIsL1.isu"},
                                     .heldOpen = {"LOG\\held.log"}});
  machine->systemInfo().setCommandLine(kProgram + u" /DELETEATRESTART");
  const std::vector<std::string> lines = test::RunLines(*machine);
  EXPECT_TRUE(Has(lines,
                  "Result: restart needed: service marked for deletion, "
                  "registry install path (kept for the run after the "
                  "restart), LOG (2 at the next restart), deletions pending "
                  "at the next restart 2"))
      << Joined(lines);
}

}  // namespace
