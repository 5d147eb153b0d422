// The runs around a restart that /DeleteAtRestart left work to: a retry
// before it finds what is still pending in the install directory and says
// the restart is needed, with the install path kept, whatever else it
// finds; the first run after it, the deletions done, cleans what the
// restart could not (a file written into a scheduled directory) and, with
// nothing left, removes the install path too and is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake/wide_text.h"
#include "support.h"

namespace {

using test::Has;
using test::Joined;

const std::u16string kProgram =
    u"\"C:\\Deploy\\UninstallAgent.exe\" /StandardExitCodes";
const std::u16string kAtRestart = u" /DeleteAtRestart";
constexpr const char* kAgentKey = "SOFTWARE\\kelvarn\\brimvaleagent";
const std::string kReinstall =
    "Restart before reinstalling to the same path: the deletions pending "
    "there go by name at the restart, and would take the new install's "
    "files of the same names";

std::string Below(const std::string& path) {
  return std::string(test::kInstallPath) + "\\" + path;
}

std::vector<std::string> Pending(test::ProductMachine& machine) {
  std::vector<std::string> pending;
  for (const std::u16string& path : machine.files().pendingDeletions()) {
    pending.push_back(fake::narrow(path));
  }
  return pending;
}

// A run with /DeleteAtRestart that leaves LOG\held.log, then LOG, to the
// restart; its report is taken away, as a collecting engine does.
std::unique_ptr<test::ProductMachine> AfterAFirstRun() {
  auto machine =
      test::AgentMachine({.files = {"LOG\\held.log", "LOG\\agent.log",
                                    "DRINFO\\disk.inf", "DeIsL1.isu"},
                          .heldOpen = {"LOG\\held.log"}});
  machine->systemInfo().setCommandLine(kProgram + kAtRestart);
  EXPECT_EQ(test::RunProgram(*machine), 3010);
  const std::vector<std::string> lines = test::ReportLines(*machine);
  EXPECT_TRUE(Has(lines,
                  "Result: restart needed: registry install path (kept for the "
                  "run after the restart), LOG (2 at the next restart), "
                  "deletions pending at the next restart 2"))
      << Joined(lines);
  EXPECT_TRUE(Has(lines, kReinstall)) << Joined(lines);
  EXPECT_TRUE(machine->registry().keyExists(kAgentKey));
  machine->files().removeByOther(fake::narrow(test::kReportPath));
  return machine;
}

const std::vector<std::string> kScheduled = {"\\\\?\\" + Below("LOG\\held.log"),
                                             "\\\\?\\" + Below("LOG")};

struct Retry {
  const char* what;
  std::vector<std::string> lines;
  std::string result;
  int status;
  bool holderLetGo;  // before the retry
  bool atRestart;    // the retry asks /DeleteAtRestart too
};

const Retry kRetries[] = {
    {"the file still held",
     {"  Already pending for deletion at the next restart: " +
          Below("LOG\\held.log"),
      "  Already pending for deletion at the next restart: " + Below("LOG")},
     "Result: restart needed: registry install path (kept for the run after "
     "the restart), LOG (2 at the next restart), deletions pending at the "
     "next restart 2",
     3010,
     false,
     true},
    {"the holder let go: nothing else of the agent found",
     {"Remains: service no, registry tree install path kept for the next "
      "run, product entry no, LOG 0 kept, DRINFO 0 kept, scratch files 0 "
      "kept, deletions pending at the next restart 2, administration window "
      "closed, outside uninstaller started, programs running from the "
      "install directory none"},
     "Result: restart needed: registry install path (kept for the run after "
     "the restart), deletions pending at the next restart 2",
     3010,
     true,
     true},
    {"the holder let go, without the switch",
     {},
     "Result: restart needed: registry install path (kept for the run after "
     "the restart), deletions pending at the next restart 2",
     3010,
     true,
     false},
    {"the file still held, without the switch: kept as always",
     {},
     "Result: incomplete: registry install path (kept for the next run), "
     "LOG; goes at the restart: deletions pending at the next restart 2",
     1603,
     false,
     false},
};

TEST(RestartRetries, ARetryBeforeTheRestartFindsWhatIsPending) {
  for (const Retry& retry : kRetries) {
    SCOPED_TRACE(retry.what);
    auto machine = AfterAFirstRun();
    if (retry.holderLetGo) {
      machine->files().holdOpen(Below("LOG\\held.log"), false);
    }
    machine->systemInfo().setCommandLine(kProgram +
                                         (retry.atRestart ? kAtRestart : u""));
    machine->log().clear();
    EXPECT_EQ(test::RunProgram(*machine), retry.status);
    const std::vector<std::string> lines = test::ReportLines(*machine);
    EXPECT_TRUE(Has(lines,
                    "Deletions pending at the next restart in the install "
                    "directory: 2: " +
                        Below("LOG\\held.log") + ", " + Below("LOG")))
        << Joined(lines);
    for (const std::string& line : retry.lines) {
      EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
    }
    EXPECT_TRUE(Has(lines, retry.result)) << Joined(lines);
    EXPECT_TRUE(Has(lines, kReinstall)) << Joined(lines);
    // The summary counts them among what goes at the restart.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
      return line.rfind("Summary: ", 0) == 0 &&
             line.find("pending-deletions") != std::string::npos;
    })) << Joined(lines);
    // Nothing asked for again, the install path still there.
    EXPECT_EQ(test::FirstCall(machine->log(), "MoveFileExW"), -1);
    EXPECT_EQ(Pending(*machine), kScheduled);
    EXPECT_TRUE(machine->registry().keyExists(kAgentKey));
  }
}

// A file written into a scheduled directory before the restart keeps that
// directory through it; the first run after the restart, finding nothing
// pending, deletes it and, nothing left, the install path with it.
TEST(RestartRetries, TheRunAfterTheRestartFinishes) {
  auto machine = AfterAFirstRun();
  machine->files().addFile(Below("LOG\\new.log"));
  machine->files().restart();
  ASSERT_TRUE(machine->files().exists(Below("LOG\\new.log")));
  ASSERT_FALSE(machine->files().exists(Below("LOG\\held.log")));
  ASSERT_TRUE(machine->registry().keyExists(kAgentKey));
  machine->systemInfo().setCommandLine(kProgram + kAtRestart);
  EXPECT_EQ(test::RunProgram(*machine), 0);
  const std::vector<std::string> lines = test::ReportLines(*machine);
  EXPECT_TRUE(Has(lines,
                  "  LOG: 1 file and 1 directory deleted, 0 files and 0 "
                  "directories kept"))
      << Joined(lines);
  EXPECT_TRUE(Has(lines, "Result: complete")) << Joined(lines);
  EXPECT_TRUE(Has(lines, "Exit status: 0 (complete)")) << Joined(lines);
  EXPECT_FALSE(Has(lines, kReinstall)) << Joined(lines);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Deletions pending"), std::string::npos) << line;
  }
  EXPECT_FALSE(machine->files().exists(Below("LOG")));
  EXPECT_FALSE(machine->registry().keyExists(kAgentKey));
  EXPECT_TRUE(Pending(*machine).empty());
}

}  // namespace

namespace {

// When what is pending cannot be read, the run cannot know the install
// directory is finished: the part is unknown, the install path stays, and
// the run is incomplete.
TEST(RestartRetries, PendingDeletionsThatCannotBeReadKeepThePath) {
  auto machine = test::AgentMachine();
  machine->faults().fail("RegOpenKeyExA", platform::kErrorAccessDenied,
                         "Session Manager");
  machine->systemInfo().setCommandLine(kProgram);
  EXPECT_EQ(test::RunProgram(*machine), 1603);
  const std::vector<std::string> lines = test::ReportLines(*machine);
  const std::string denied = "(error 5: Access is denied.)";
  EXPECT_TRUE(Has(lines,
                  "Deletions pending at the next restart in the install "
                  "directory: unknown " +
                      denied))
      << Joined(lines);
  EXPECT_TRUE(Has(lines,
                  "Result: incomplete: registry install path (kept for the "
                  "next run), deletions pending unknown"))
      << Joined(lines);
  EXPECT_FALSE(Has(lines, kReinstall)) << Joined(lines);
  EXPECT_TRUE(machine->registry().keyExists(kAgentKey));
}

}  // namespace
