// A machine met again and again: the outside uninstaller is started only
// on its log and never beside one already running, its status is judged
// under /Wait, and the install path stays for a later run while the run
// leaves anything that run can finish.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "fake/wide_text.h"
#include "support.h"

namespace {

using test::Has;
using test::Joined;

const std::u16string kProgram = u"\"C:\\Deploy\\UninstallAgent.exe\"";
const std::string kUninstaller = "C:\\windows\\uninst.exe";
const std::string kKeptPathResult =
    "Result: incomplete: registry install path (kept for the next run), ";

// The outside uninstaller's part of the Remains line.
std::string UninstallerPart(const std::vector<std::string>& lines) {
  const std::string label = ", outside uninstaller ";
  const std::string programs = ", programs running from the install directory";
  if (lines.size() < 2) {
    return "(no Remains line)";
  }
  const std::string& remains = lines[lines.size() - 2];
  const std::size_t from = remains.find(label);
  const std::size_t to = remains.find(programs);
  if (from == std::string::npos || to == std::string::npos) {
    return "(no part in " + remains + ")";
  }
  return remains.substr(from + label.size(), to - from - label.size());
}

bool PathKept(fake::Machine& machine) {
  return machine.registry().valueExists(test::kCommonKey, "Path");
}

// Without its log the outside uninstaller has nothing to work on: an
// earlier uninstall took it, and the run is complete without it. A log
// that is not a plain file is never started on, and the run says so.
TEST(Rerun, NoStartWithoutItsLog) {
  struct Case {
    const char* what;
    std::function<void(test::ProductMachine&)> arrange;
    std::string line;
    std::string part;
    std::string result;
  };
  const Case cases[] = {
      {"the log gone", [](test::ProductMachine&) {},
       "Outside uninstaller: not started: its log DeIsL1.isu is not in the "
       "install directory (an earlier uninstall took it)",
       "not needed (its log DeIsL1.isu is gone: an earlier uninstall took "
       "it)",
       "Result: complete"},
      {"a directory by its name",
       [](test::ProductMachine& m) {
         m.files().addDirectory("C:\\Agent\\DeIsL1.isu");
       },
       "Outside uninstaller: not started: its log DeIsL1.isu in the install "
       "directory is a directory or a link, not a file",
       "not started", "Result: incomplete: outside uninstaller not started"},
      {"a link by its name",
       [](test::ProductMachine& m) {
         m.files().addDirectory("C:\\Elsewhere");
         m.files().addFile("C:\\Elsewhere\\DeIsL1.isu");
         m.files().addDirectoryLink("C:\\Agent\\DeIsL1.isu", "C:\\Elsewhere");
       },
       "Outside uninstaller: not started: its log DeIsL1.isu in the install "
       "directory is a directory or a link, not a file",
       "not started", "Result: incomplete: outside uninstaller not started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = test::AgentMachine(
        {.files = {"LOG\\agent.log", "DRINFO\\disk.inf", "run.tmp"}});
    c.arrange(*machine);
    const std::vector<std::string> lines = test::RunLines(*machine);
    EXPECT_TRUE(machine->processes().launches().empty());
    EXPECT_TRUE(Has(lines, c.line)) << Joined(lines);
    EXPECT_EQ(UninstallerPart(lines), c.part);
    EXPECT_EQ(lines.back(), c.result);
    // Looked for by its name in the install directory's handle, the link
    // itself opened, not what it leads to.
    bool opened = false;
    for (const std::string& call :
         test::CallArgs(machine->log(), "NtCreateFile")) {
      if (call.find("DeIsL1.isu") != std::string::npos) {
        opened = true;
        EXPECT_EQ(call.rfind("C:\\Agent DeIsL1.isu ", 0), 0u) << call;
        EXPECT_NE(call.find("0x204020"), std::string::npos) << call;
      }
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

// One already running from the Windows directory, in any session and
// however its path is spelt, is not started again: the run names it (its
// process, its session, since when) and is incomplete, and the install
// path stays for the run after it. The same name elsewhere is another
// program.
TEST(Rerun, NoSecondStartWhileOneRuns) {
  struct Case {
    std::string image;
    std::uint32_t session;
    bool theUninstaller;
  };
  const Case cases[] = {
      {kUninstaller, 0, true},
      {"C:\\WINDOWS\\UNINST.EXE", 1, true},
      {"\\\\?\\C:\\windows\\uninst.exe", 2, true},
      {"C:\\Other\\uninst.exe", 0, false},
      {"C:\\windows\\uninst.exe.old", 0, false},
  };
  for (const Case& c : cases) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(c.image + (standard ? ", /StandardExitCodes" : ""));
      auto machine = test::AgentMachine();
      fake::RunningProcess running;
      running.processId = 3000;
      running.imagePath = fake::widen(c.image);
      running.sessionId = c.session;
      running.beganAtMs = 0;
      machine->processes().addRunning(running);
      machine->systemInfo().setCommandLine(
          kProgram + (standard ? u" /StandardExitCodes" : u""));
      const int status = test::RunProgram(*machine);
      const std::vector<std::string> lines = test::ReportLines(*machine);
      const std::string found = "process 3000, session " +
                                std::to_string(c.session) +
                                ", running since 2024-05-17 12:00:00 UTC";
      if (!c.theUninstaller) {
        EXPECT_EQ(machine->processes().launches().size(), 1u);
        EXPECT_TRUE(Has(lines, "Result: complete")) << Joined(lines);
        continue;
      }
      EXPECT_TRUE(machine->processes().launches().empty());
      EXPECT_TRUE(Has(lines,
                      "Outside uninstaller: not started: one is "
                      "already running (" +
                          found + ")"))
          << Joined(lines);
      EXPECT_TRUE(Has(lines, kKeptPathResult + "outside uninstaller still "
                                               "running"))
          << Joined(lines);
      EXPECT_EQ(status, standard ? 1603 : 1);
      EXPECT_TRUE(PathKept(*machine));
      EXPECT_EQ(machine->openHandleCount(), 0u);
    }
  }
}

// Under /Wait the uninstaller's status is judged as the engines judge
// one's: 0 done, 3010 and 1641 a restart, anything else (and one still
// running at the bound) incomplete, with the install path kept for the
// run after it.
TEST(Rerun, TheStatusUnderWaitIsJudged) {
  struct Case {
    fake::ProcessLife life;
    std::string part;
    std::string result;
    int standard;
    bool pathKept;
  };
  const Case cases[] = {
      {{3000, 0, {}},
       "ended with status 0 after 3 s",
       "Result: complete",
       0,
       false},
      {{3000, 3010, {}},
       "ended with status 3010 after 3 s",
       "Result: restart needed: outside uninstaller (status 3010)",
       3010,
       false},
      {{3000, 1641, {}},
       "ended with status 1641 after 3 s",
       "Result: restart needed: outside uninstaller (status 1641)",
       3010,
       false},
      {{3000, 1603, {}},
       "ended with status 1603 after 3 s",
       kKeptPathResult + "outside uninstaller ended with status 1603",
       1603,
       true},
      {{std::nullopt, 0, {}},
       "still running after 1 minute",
       kKeptPathResult + "outside uninstaller still running",
       1603,
       true},
  };
  for (const Case& c : cases) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(c.part + (standard ? ", /StandardExitCodes" : ""));
      auto machine = test::AgentMachine();
      machine->processes().setLife(c.life);
      machine->systemInfo().setCommandLine(
          kProgram + u" /Wait=1" + (standard ? u" /StandardExitCodes" : u""));
      EXPECT_EQ(test::RunProgram(*machine), standard ? c.standard : 1);
      const std::vector<std::string> lines = test::ReportLines(*machine);
      ASSERT_GE(lines.size(), 3u + test::kClosingLines);
      const std::vector<std::string> last(lines.end() - 2 - test::kClosingLines,
                                          lines.end() - test::kClosingLines);
      EXPECT_EQ(UninstallerPart(last), c.part) << Joined(lines);
      EXPECT_EQ(last.back(), c.result) << Joined(lines);
      EXPECT_EQ(PathKept(*machine), c.pathKept);
      EXPECT_EQ(machine->processes().launches().size(), 1u);
    }
  }
}

// A program running from the install directory keeps the install path
// (the run is incomplete); once it has ended, the next run finds the path,
// finishes, and removes the tree.
TEST(Rerun, AProgramRunningThereKeepsThePathUntilItEnds) {
  auto machine = test::AgentMachine();
  machine->systemInfo().setSessionId(0);
  fake::RunningProcess admin;
  admin.processId = 1234;
  admin.imagePath = u"C:\\Agent\\Admin\\agentadm.exe";
  admin.sessionId = 1;
  machine->processes().addRunning(admin);
  machine->systemInfo().setCommandLine(kProgram + u" /StandardExitCodes");
  EXPECT_EQ(test::RunProgram(*machine), 1603);
  EXPECT_TRUE(PathKept(*machine));
  EXPECT_TRUE(
      Has(test::ReportLines(*machine),
          kKeptPathResult + "programs running from the install directory"))
      << Joined(test::ReportLines(*machine));

  machine->processes().end(1234);
  machine->files().removeByOther(fake::narrow(test::kReportPath));
  EXPECT_EQ(test::RunProgram(*machine), 0);
  EXPECT_FALSE(machine->registry().keyExists(test::kAgentKey));
  EXPECT_TRUE(Has(test::ReportLines(*machine), "Result: complete"));
}

// With /Wait the one found running is waited for first (opened for the
// wait and its status only), then the run starts its own on the log still
// there, within the one bound; one that outlives the bound is not joined
// by a second.
TEST(Rerun, WithWaitTheOneRunningIsWaitedForFirst) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> earlierRunsMs;
    std::size_t launches;
    std::string part;
    std::string result;
  };
  const Case cases[] = {
      {"it ends: the run starts its own", 20000, 1,
       "ended with status 0 after 4 s", "Result: complete"},
      {"it outlives the bound", std::nullopt, 0,
       "already running (process 3000): still running after 1 minute",
       kKeptPathResult + "outside uninstaller still running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = test::AgentMachine();
    machine->processes().setLife({4000, 0, {}});
    fake::RunningProcess earlier;
    earlier.processId = 3000;
    earlier.imagePath = fake::widen(kUninstaller);
    earlier.sessionId = 0;
    machine->processes().addRunning(earlier,
                                    fake::ProcessLife{c.earlierRunsMs, 0, {}});
    machine->systemInfo().setCommandLine(kProgram + u" /Wait=1");
    const std::vector<std::string> lines = test::RunLines(*machine);
    EXPECT_EQ(machine->processes().launches().size(), c.launches);
    EXPECT_EQ(UninstallerPart(lines), c.part) << Joined(lines);
    EXPECT_EQ(lines.back(), c.result) << Joined(lines);
    const std::vector<std::string> opens =
        test::CallArgs(machine->log(), "OpenProcess");
    EXPECT_TRUE(Has(opens, "0x101000 0 3000")) << Joined(opens);
    // One bound for the whole wait: well within a minute and a little.
    EXPECT_LT(machine->clock().now(), 60000u + 20000u);
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

// Under /Wait a start that fails is not a start: whatever was waited for
// before it, the run counts the outside uninstaller as not started.
TEST(Rerun, AFailedStartUnderWaitIsNotStarted) {
  for (const bool earlierRan : {false, true}) {
    SCOPED_TRACE(earlierRan ? "after one found running" : "alone");
    auto machine = test::AgentMachine();
    if (earlierRan) {
      fake::RunningProcess earlier;
      earlier.processId = 3000;
      earlier.imagePath = fake::widen(kUninstaller);
      machine->processes().addRunning(earlier, fake::ProcessLife{10000, 0, {}});
    }
    machine->faults().fail("CreateProcessW", platform::kErrorAccessDenied);
    machine->systemInfo().setCommandLine(kProgram + u" /Wait");
    const std::vector<std::string> lines = test::RunLines(*machine);
    EXPECT_EQ(UninstallerPart(lines), "not started") << Joined(lines);
    EXPECT_EQ(lines.back(),
              "Result: incomplete: outside uninstaller not started");
  }
}

}  // namespace
