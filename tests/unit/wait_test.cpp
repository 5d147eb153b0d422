// /Wait: the outside uninstaller is started suspended, put in a job of the
// run's own and resumed, and after the run's last step the run waits for it
// and for what it starts, at most the minutes asked; the report says how
// it ended, a run still going at the bound is incomplete, and Finished
// comes after the wait. Without the switch the launch is as always.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace {

using test::Has;
using test::Joined;

const std::u16string kProgram = u"\"C:\\Deploy\\UninstallAgent.exe\"";
constexpr const char* kInJob =
    " (it and the processes it starts, through a job object)";

struct Case {
  const char* what;
  std::u16string switches;
  fake::ProcessLife life;
  bool jobRefused = false;
  // The nth WaitForSingleObject fails (the first is the single-run
  // mutex's); 0 for none.
  unsigned waitFails = 0;
  std::string waitLine;
  std::string remainsPart;  // the outside uninstaller's part of Remains
  std::string result;
  // The wait's end on the fake clock, from the uninstaller's start.
  std::uint64_t waitedMs;
};

const Case kCases[] = {
    {"ends with a status after a few seconds",
     u"/Wait",
     {4000, 3, {}},
     false,
     0,
     std::string("Outside uninstaller: ended with status 3 after 4 s") + kInJob,
     "outside uninstaller ended with status 3 after 4 s",
     "Result: incomplete: registry install path (kept for the next run), "
     "outside uninstaller ended with "
     "status 3",
     4000},
    {"starts a child and exits at once: the child is waited for",
     u"/Wait=5",
     {0, 0, {{9000, 7, {}}}},
     false,
     0,
     std::string("Outside uninstaller: ended with status 0 after 9 s") + kInJob,
     "outside uninstaller ended with status 0 after 9 s",
     "Result: complete",
     9000},
    {"never ends: still running at the bound",
     u"-wait=2",
     {std::nullopt, 0, {}},
     false,
     0,
     std::string("Outside uninstaller: still running after 2 minutes") + kInJob,
     "outside uninstaller still running after 2 minutes",
     "Result: incomplete: registry install path (kept for the next run), "
     "outside uninstaller "
     "still running",
     120000},
    {"a child outlives the bound",
     u"/Wait=1",
     {1000, 0, {{std::nullopt, 0, {}}}},
     false,
     0,
     std::string("Outside uninstaller: still running after 1 minute") + kInJob,
     "outside uninstaller still running after 1 minute",
     "Result: incomplete: registry install path (kept for the next run), "
     "outside uninstaller "
     "still running",
     60000},
    {"the job refused: the started process alone",
     u"/Wait",
     {1000, 0, {{9000, 0, {}}}},
     true,
     0,
     "Outside uninstaller: ended with status 0 after 1 s (the started "
     "process alone; the processes it starts are not waited for: no job "
     "object (error 5: Access is denied.))",
     "outside uninstaller ended with status 0 after 1 s",
     "Result: complete",
     1000},
    {"the wait fails: not known, so not complete",
     u"/Wait",
     {4000, 0, {}},
     false,
     3,
     std::string("Outside uninstaller: unknown (could not be waited for: "
                 "error 6: The handle is invalid.)") +
         kInJob,
     "outside uninstaller unknown (could not be waited for: error 6: The "
     "handle is invalid.)",
     "Result: incomplete: registry install path (kept for the next run), "
     "outside uninstaller "
     "unknown",
     250},
};

TEST(Wait, HowTheWaitEndsAndWhatTheRunSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto machine = test::AgentMachine();
    machine->processes().setLife(c.life);
    if (c.waitFails != 0) {
      machine->faults().fail("WaitForSingleObject",
                             platform::kErrorInvalidHandle, {}, c.waitFails);
    }
    if (c.jobRefused) {
      machine->faults().fail("AssignProcessToJobObject",
                             platform::kErrorAccessDenied);
    }
    machine->systemInfo().setCommandLine(kProgram + u" " + c.switches);
    std::uint64_t startedAt = 0;
    machine->processes().onStart([&](const fake::ProcessLaunch&) {
      startedAt = machine->clock().now();
    });
    const std::vector<std::string> lines = test::RunLines(*machine);
    // The wait line comes right after the start and before the registry's
    // removal, which keeps what the wait leaves for the next run; the
    // Remains and Result lines come last (RunLines checks Finished after
    // them).
    const auto wait = std::find(lines.begin(), lines.end(), c.waitLine);
    ASSERT_NE(wait, lines.end()) << Joined(lines);
    EXPECT_EQ((wait - 1)->rfind("Outside uninstaller: started; ", 0), 0u)
        << Joined(lines);
    EXPECT_EQ((wait + 1)->rfind("Registry key HKLM\\SOFTWARE\\kelvarn\\", 0),
              0u)
        << Joined(lines);
    ASSERT_GE(lines.size(), 2u);
    const std::string& remains = lines[lines.size() - 2];
    EXPECT_EQ(remains.rfind("Remains: ", 0), 0u) << Joined(lines);
    EXPECT_NE(remains.find(", " + c.remainsPart + ", "), std::string::npos)
        << remains;
    EXPECT_EQ(lines.back(), c.result);
    // The run ended at the wait's end: the few reads of what remains take
    // no virtual time.
    EXPECT_GE(machine->clock().now(), startedAt + c.waitedMs);
    EXPECT_LT(machine->clock().now(), startedAt + c.waitedMs + 1000);
    // Created suspended in the job, then resumed.
    const fake::CallLog& log = machine->log();
    const std::vector<std::string> creations =
        test::CallArgs(log, "CreateProcessW");
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_NE(creations[0].find(" 0xC 68"), std::string::npos) << creations[0];
    const long job = test::FirstCall(log, "CreateJobObjectW");
    const long created = test::FirstCall(log, "CreateProcessW");
    const long assigned = test::FirstCall(log, "AssignProcessToJobObject");
    const long resumed = test::FirstCall(log, "ResumeThread");
    EXPECT_LT(job, created);
    EXPECT_LT(created, assigned);
    EXPECT_LT(assigned, resumed);
    EXPECT_EQ(machine->handles().openHandleCount(), 0u);
  }
}

// A resume refused is a start that failed: the line says so, the
// suspended process is ended rather than left behind, nothing is waited
// for, and the Result counts the outside uninstaller as not started.
TEST(Wait, ARefusedResumeIsAStartThatFailed) {
  struct Refusal {
    bool endRefused;
    std::string line;
  };
  const Refusal refusals[] = {
      {false,
       "Outside uninstaller: did not start: created suspended, its resume "
       "refused (error 5: Access is denied.); the suspended process was "
       "ended; command line: "},
      {true,
       "Outside uninstaller: did not start: created suspended, its resume "
       "refused (error 5: Access is denied.); the suspended process could "
       "not be ended (error 6: The handle is invalid.); command line: "},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.endRefused ? "not ended" : "ended");
    auto machine = test::AgentMachine();
    machine->processes().setLife({std::nullopt, 0, {}});
    machine->faults().fail("ResumeThread", platform::kErrorAccessDenied);
    if (refusal.endRefused) {
      machine->faults().fail("TerminateProcess", platform::kErrorInvalidHandle);
    }
    machine->systemInfo().setCommandLine(kProgram + u" /Wait");
    const std::vector<std::string> lines = test::RunLines(*machine);
    const auto start =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
          return line.rfind(refusal.line, 0) == 0;
        });
    ASSERT_NE(start, lines.end()) << Joined(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                              return line.rfind("Outside uninstaller: ", 0) ==
                                     0;
                            }),
              1)
        << Joined(lines);
    EXPECT_EQ(machine->processes().startedRunning(),
              refusal.endRefused ? 1u : 0u);
    EXPECT_EQ(test::FirstCall(machine->log(), "GetExitCodeProcess"), -1);
    EXPECT_TRUE(
        Has(lines, "Result: incomplete: outside uninstaller not started"))
        << Joined(lines);
    EXPECT_EQ(machine->handles().openHandleCount(), 0u);
  }
}

// Without the switch the uninstaller is started detached and its handles
// are closed at once, with no job and no wait.
TEST(Wait, WithoutTheSwitchTheLaunchIsAsAlways) {
  auto machine = test::AgentMachine();
  machine->processes().setLife({std::nullopt, 0, {}});
  machine->systemInfo().setCommandLine(kProgram);
  const std::vector<std::string> lines = test::RunLines(*machine);
  const fake::CallLog& log = machine->log();
  for (const char* op :
       {"CreateJobObjectW", "AssignProcessToJobObject", "ResumeThread",
        "GetExitCodeProcess", "QueryInformationJobObject"}) {
    EXPECT_EQ(test::FirstCall(log, op), -1) << op;
  }
  const std::vector<std::string> created =
      test::CallArgs(log, "CreateProcessW");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(created[0].find(" 0x8 68"), std::string::npos) << created[0];
  const long at = test::FirstCall(log, "CreateProcessW");
  EXPECT_EQ(log.calls().at(static_cast<std::size_t>(at) + 1).op, "CloseHandle");
  EXPECT_EQ(log.calls().at(static_cast<std::size_t>(at) + 2).op, "CloseHandle");
  EXPECT_TRUE(Has(lines, "Result: complete")) << Joined(lines);
}

// With "/Wait" as without it, an uninstaller that did not start is not
// started: its line says so, nothing is waited for, the run is incomplete
// and, with the engines' codes, exits with 1603.
TEST(Wait, AnUninstallerThatDidNotStartIsNotWaitedFor) {
  struct StartCase {
    const char* what;
    std::u16string switches;
    int exitStatus;
  };
  const StartCase cases[] = {
      {"/Wait", u"/Wait", 1},
      {"/Wait=5 with the engines' codes", u"/Wait=5 /StandardExitCodes", 1603},
      {"the engines' codes without a wait", u"/StandardExitCodes", 1603},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = test::AgentMachine();
    machine->processes().setLife({std::nullopt, 0, {}});
    machine->faults().fail("CreateProcessW", platform::kErrorAccessDenied);
    machine->systemInfo().setCommandLine(kProgram + u" " + c.switches);
    EXPECT_EQ(test::RunProgram(*machine), c.exitStatus);
    const std::vector<std::string> lines = test::ReportLines(*machine);
    EXPECT_TRUE(Has(lines,
                    "Outside uninstaller: did not start (error 5: Access is "
                    "denied.); command line: C:\\windows\\uninst.exe -a "
                    "-fC:\\Agent\\DeIsL1.isu"))
        << Joined(lines);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("Outside uninstaller: ended"), std::string::npos);
      EXPECT_EQ(line.find("Outside uninstaller: still running"),
                std::string::npos);
    }
    const auto result = std::find_if(
        lines.begin(), lines.end(),
        [](const std::string& line) { return line.rfind("Result: ", 0) == 0; });
    ASSERT_NE(result, lines.end()) << Joined(lines);
    EXPECT_NE((result - 1)->find(", outside uninstaller not started, "),
              std::string::npos)
        << *(result - 1);
    EXPECT_EQ(*result, "Result: incomplete: outside uninstaller not started");
    EXPECT_EQ(
        (result + 2)
            ->rfind("Exit status: " + std::to_string(c.exitStatus) + " (", 0),
        0u)
        << Joined(lines);
    // Nothing was started, so nothing was resumed nor waited for.
    EXPECT_EQ(test::FirstCall(machine->log(), "ResumeThread"), -1);
    EXPECT_EQ(test::FirstCall(machine->log(), "QueryInformationJobObject"), -1);
    EXPECT_EQ(machine->handles().openHandleCount(), 0u);
  }
}

}  // namespace
