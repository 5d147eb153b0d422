// The run's outcome is one value: the sequence returns it, and the exit
// status, the report's Exit status line, the event's strings, the Summary
// line and the summary file all follow from it, in both modes.
#include "app/outcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/kept_for_next_run.h"
#include "app/run_options.h"
#include "app/uninstall_app.h"
#include "platform/platform.h"
#include "product/constants.h"
#include "report/report_text.h"
#include "support.h"

namespace {

using app::Outcome;

const std::u16string kProgram = u"\"C:\\Deploy\\UninstallAgent.exe\"";

// The application object with the sequence's outcome kept beside the
// exit status it set.
struct RecordingApp : CUninstallApp {
  std::optional<Outcome> outcome;
  bool InitInstance() override {
    const app::RunOptions options =
        app::ParseCommandLine(GetPlatform().systemInfo.getCommandLine());
    outcome = Uninstall(options);
    return false;
  }
};

struct Row {
  const char* what;
  std::function<std::unique_ptr<test::ProductMachine>()> machine;
  const char16_t* arguments;
  Outcome outcome;
  int byDefault;          // the exit status without /StandardExitCodes
  int standard;           // and with it
  std::uint32_t eventId;  // 0: no event (and no report)
  // The event's first string and its last, the line that tells the
  // outcome; the summary's fields from remains to restartNeeded, as the
  // Summary line shows them and as JSON.
  const char* keyword;
  const char* told;
  const char* kinds;
  const char* jsonKinds;
};

constexpr const char* kNoKinds =
    "remains=none unknown=none atRestart=none restartNeeded=no";
constexpr const char* kNoJsonKinds =
    R"("remains":[],"unknown":[],"atRestart":[],"restartNeeded":false)";
constexpr const char16_t* kSummaryPath =
    u"C:\\windows\\Temp\\UninstallAgent-20240517-140309-4242.json";
constexpr const char* kReportUtf8 =
    "C:\\\\windows\\\\Temp\\\\UninstallAgent-20240517-140309-4242";

const Row kRows[] = {
    {"usage", [] { return test::AgentMachine(); }, u" /?", Outcome::kUsage, 0,
     1639, 0, "usage", "", kNoKinds, kNoJsonKinds},
    {"nothing installed", test::CleanMachine, u"", Outcome::kNothingInstalled,
     1, 0, 7101, "nothing-installed", "Result: complete", kNoKinds,
     kNoJsonKinds},
    {"complete", [] { return test::AgentMachine(); }, u"", Outcome::kComplete,
     1, 0, 7100, "complete", "Result: complete", kNoKinds, kNoJsonKinds},
    {"restart needed", test::ServiceRunsOn, u"", Outcome::kRestartNeeded, 1,
     3010, 7102, "restart-needed",
     "Result: restart needed: service marked for deletion",
     "remains=none unknown=none atRestart=service restartNeeded=yes",
     R"("remains":[],"unknown":[],"atRestart":["service"],)"
     R"("restartNeeded":true)"},
    {"incomplete", test::FileInUse, u"", Outcome::kIncomplete, 1, 1603, 7103,
     "incomplete",
     "Result: incomplete: registry install path (kept for the next run), LOG",
     "remains=install-path-kept,log unknown=none atRestart=none "
     "restartNeeded=no",
     R"("remains":["install-path-kept","log"],"unknown":[],"atRestart":[],)"
     R"("restartNeeded":false)"},
    {"held off", test::HeldOff, u"", Outcome::kHeldOff, 1618, 1618, 7104,
     "held-off", "Single run: waited 600000 ms for another run; nothing done",
     kNoKinds, kNoJsonKinds},
};

// The run's event strings, Summary line and summary file as the row and
// the mode call for.
void ExpectSummaries(const Row& row, const app::ExitStatus& exit,
                     fake::Machine& machine) {
  const std::string status = std::to_string(exit.status);
  ASSERT_EQ(machine.eventLog().entries().size(), 1u);
  EXPECT_EQ(machine.eventLog().entries()[0].strings,
            (std::vector<std::u16string>{
                report::Utf16(row.keyword), report::Utf16(status), u"1.0.0.1",
                test::kReportPath, report::Utf16(row.told)}));
  const std::vector<std::string> lines = test::ReportLines(machine);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.end()[-3],
            "Summary file: C:\\windows\\Temp\\UninstallAgent-20240517-"
            "140309-4242.json");
  EXPECT_EQ(lines.end()[-2], std::string("Summary: outcome=") + row.keyword +
                                 " status=" + status + " " + row.kinds +
                                 " version=1.0.0.1 report=\"" +
                                 report::Utf8(test::kReportPath) + "\"");
  EXPECT_EQ(machine.newFiles().content(kSummaryPath),
            std::string("{\"outcome\":\"") + row.keyword +
                "\",\"status\":" + status + "," + row.jsonKinds +
                ",\"version\":\"1.0.0.1\",\"report\":\"" + kReportUtf8 +
                ".log\"}\r\n");
}

TEST(Outcome, OneValueDecidesStatusLineAndEventInBothModes) {
  for (const Row& row : kRows) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(std::string(row.what) +
                   (standard ? ", /StandardExitCodes" : ", by default"));
      auto machine = row.machine();
      machine->systemInfo().setCommandLine(
          kProgram + row.arguments + (standard ? u" /StandardExitCodes" : u""));
      RecordingApp recording;
      platform::Platform platform = machine->platform();
      const int status = frame::Run(recording, platform);
      ASSERT_TRUE(recording.outcome.has_value());
      EXPECT_EQ(*recording.outcome, row.outcome);
      // The application object's status is the one function's.
      const app::ExitStatus exit = app::ExitStatusOf(row.outcome, standard);
      EXPECT_EQ(exit.status, standard ? row.standard : row.byDefault);

      // The program itself, on a machine set up alike, exits with it.
      auto again = row.machine();
      again->systemInfo().setCommandLine(
          kProgram + row.arguments + (standard ? u" /StandardExitCodes" : u""));
      EXPECT_EQ(test::RunProgram(*again), exit.status);
      EXPECT_EQ(status, 0);  // the recording app set none of its own

      if (row.eventId == 0) {
        EXPECT_TRUE(machine->eventLog().entries().empty());
        EXPECT_FALSE(machine->newFiles().content(kSummaryPath).has_value());
        continue;
      }
      EXPECT_TRUE(
          test::Has(test::ReportLines(*machine), app::ExitStatusLine(exit)))
          << test::Joined(test::ReportLines(*machine));
      ASSERT_EQ(machine->eventLog().entries().size(), 1u);
      EXPECT_EQ(machine->eventLog().entries()[0].eventId, row.eventId);
      ExpectSummaries(row, exit, *machine);
    }
  }
}

// The install path stays for the next run while the cleanup kept anything
// in LOG, DRINFO or among the scratch files, and for the run after the
// restart when something goes at the restart; a path never read and a
// cleanup that never ran keep nothing.
TEST(Outcome, WhatStaysForTheNextRun) {
  using launch::StartedAs;
  using registry::InstallPath;
  struct Case {
    const char* what;
    app::FoundToRemain found;
    bool installPath;
    bool forTheRunAfterTheRestart = false;
  };
  const cleanup::KeptCounts none{};
  const Case cases[] = {
      {"nothing kept", {InstallPath::kRead, none, StartedAs::kDetached}, false},
      {"a file in LOG",
       {InstallPath::kRead, cleanup::KeptCounts{.log = 1},
        StartedAs::kDetached},
       true},
      {"a file in DRINFO",
       {InstallPath::kRead, cleanup::KeptCounts{.drinfo = 2},
        StartedAs::kToWaitFor},
       true},
      {"a scratch file, the uninstaller not started",
       {InstallPath::kRead, cleanup::KeptCounts{.scratch = 1},
        StartedAs::kNotStarted},
       true},
      {"only what goes at the restart: for the run after it",
       {InstallPath::kRead,
        cleanup::KeptCounts{
            .logAtRestart = 1, .drinfoAtRestart = 1, .scratchAtRestart = 1},
        StartedAs::kDetached},
       true,
       true},
      {"the cleanup never ran",
       {InstallPath::kRead, std::nullopt, StartedAs::kDetached},
       false},
      {"no path read",
       {InstallPath::kUnknown, cleanup::KeptCounts{.log = 1},
        StartedAs::kNotStarted},
       false},
      {"nothing installed",
       {InstallPath::kNoAgent, std::nullopt, StartedAs::kNotStarted},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const app::KeptForNextRun kept = app::KeepForNextRun(c.found);
    EXPECT_EQ(kept.installPath, c.installPath);
    EXPECT_EQ(kept.forTheRunAfterTheRestart, c.forTheRunAfterTheRestart);
  }
}

// What the outside uninstaller and the programs running from the install
// directory leave for a later run: the install path stays while one runs,
// one found running, one still running at the bound of "/Wait" or not
// known, one that failed; not for 0, 3010 or 1641, nor one not needed.
TEST(Outcome, WhatTheUninstallerAndTheProgramsKeepForTheNextRun) {
  using launch::StartedAs;
  using services::ProgramsSeen;
  using State = launch::WaitOutcome::State;
  struct Case {
    const char* what;
    StartedAs as;
    std::optional<launch::WaitOutcome> wait;
    ProgramsSeen atLaunch;
    ProgramsSeen now;
    bool installPath;
  };
  const auto ended = [](std::uint32_t status) {
    return launch::WaitOutcome{State::kEnded, status, 3, 30, 0};
  };
  const Case cases[] = {
      {"started, nothing running", StartedAs::kDetached, std::nullopt,
       ProgramsSeen::kNone, ProgramsSeen::kNone, false},
      {"its log gone", StartedAs::kLogGone, std::nullopt, ProgramsSeen::kNone,
       ProgramsSeen::kNone, false},
      {"a program ran at the launch", StartedAs::kDetached, std::nullopt,
       ProgramsSeen::kRunning, ProgramsSeen::kNone, true},
      {"a program runs now", StartedAs::kDetached, std::nullopt,
       ProgramsSeen::kNone, ProgramsSeen::kRunning, true},
      {"the process list unknown", StartedAs::kNotStarted, std::nullopt,
       ProgramsSeen::kUnknown, ProgramsSeen::kUnknown, true},
      {"one found running", StartedAs::kAlreadyRunning, std::nullopt,
       ProgramsSeen::kNone, ProgramsSeen::kNone, true},
      {"/Wait: 0", StartedAs::kToWaitFor, ended(0), ProgramsSeen::kNone,
       ProgramsSeen::kNone, false},
      {"/Wait: 3010", StartedAs::kToWaitFor, ended(3010), ProgramsSeen::kNone,
       ProgramsSeen::kNone, false},
      {"/Wait: 1641", StartedAs::kToWaitFor, ended(1641), ProgramsSeen::kNone,
       ProgramsSeen::kNone, false},
      {"/Wait: 1603", StartedAs::kToWaitFor, ended(1603), ProgramsSeen::kNone,
       ProgramsSeen::kNone, true},
      {"/Wait: the earlier one failed, its log gone", StartedAs::kLogGone,
       ended(2), ProgramsSeen::kNone, ProgramsSeen::kNone, true},
      {"/Wait: still running at the bound", StartedAs::kToWaitFor,
       launch::WaitOutcome{State::kStillRunning, 0, 0, 30, 0},
       ProgramsSeen::kNone, ProgramsSeen::kNone, true},
      {"/Wait: not known", StartedAs::kToWaitFor,
       launch::WaitOutcome{State::kUnknown, 0, 0, 30, 6}, ProgramsSeen::kNone,
       ProgramsSeen::kNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::FoundToRemain found{registry::InstallPath::kRead,
                             cleanup::KeptCounts{},
                             c.as,
                             c.wait,
                             c.atLaunch,
                             c.now};
    const app::KeptForNextRun kept = app::KeepForNextRun(found);
    EXPECT_EQ(kept.installPath, c.installPath);
    EXPECT_FALSE(kept.forTheRunAfterTheRestart);
    found.installPathRead = registry::InstallPath::kUnknown;
    EXPECT_FALSE(app::KeepForNextRun(found).installPath);
  }
}

// A deletion pending at the next restart in the install directory keeps
// the install path for the first run after the restart, and so does not
// knowing whether any is; kept for nothing else, the path is kept only
// until after the restart.
TEST(Outcome, PendingDeletionsKeepThePathUntilAfterTheRestart) {
  using launch::StartedAs;
  using registry::InstallPath;
  struct Case {
    const char* what;
    app::FoundToRemain found;
    bool installPath;
    bool forTheRunAfterTheRestart;
  };
  const cleanup::KeptCounts none{};
  const Case cases[] = {
      {"two pending",
       {.installPathRead = InstallPath::kRead,
        .cleanupKept = none,
        .uninstaller = StartedAs::kDetached,
        .pendingAtRestart = 2},
       true,
       true},
      {"pending, the cleanup never ran",
       {.installPathRead = InstallPath::kRead,
        .uninstaller = StartedAs::kDetached,
        .pendingAtRestart = 1},
       true,
       true},
      {"pending and a file kept",
       {.installPathRead = InstallPath::kRead,
        .cleanupKept = cleanup::KeptCounts{.log = 1},
        .uninstaller = StartedAs::kDetached,
        .pendingAtRestart = 1},
       true,
       false},
      {"not known whether any is pending",
       {.installPathRead = InstallPath::kRead,
        .cleanupKept = none,
        .uninstaller = StartedAs::kDetached,
        .pendingAtRestart = std::nullopt},
       true,
       false},
      {"none pending",
       {.installPathRead = InstallPath::kRead,
        .cleanupKept = none,
        .uninstaller = StartedAs::kDetached,
        .pendingAtRestart = 0},
       false,
       false},
      {"pending, no path read",
       {.installPathRead = InstallPath::kUnknown,
        .cleanupKept = none,
        .pendingAtRestart = 3},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const app::KeptForNextRun kept = app::KeepForNextRun(c.found);
    EXPECT_EQ(kept.installPath, c.installPath);
    EXPECT_EQ(kept.forTheRunAfterTheRestart, c.forTheRunAfterTheRestart);
  }
}

// The command line is read once, by the application object: the report's
// header lists what it read, and reads it no second time.
TEST(Outcome, TheCommandLineIsReadOnce) {
  auto machine = test::AgentMachine();
  machine->systemInfo().setCommandLine(kProgram + u" /S");
  EXPECT_EQ(test::RunProgram(*machine), 1);
  EXPECT_EQ(machine->log().count("GetCommandLineW"), 1u);
  EXPECT_TRUE(test::Has(test::ReportLines(*machine),
                        "Command line: \"C:\\Deploy\\UninstallAgent.exe\" /S "
                        "(ignored: \"/S\")"))
      << test::Joined(test::ReportLines(*machine));
}

}  // namespace
