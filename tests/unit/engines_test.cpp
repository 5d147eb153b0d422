// What a deployment engine reads of a run: its exit status, by default 1
// for every run that got to its end and with /StandardExitCodes the
// engines' uninstall codes, 1618 in both modes for a run held off; the
// report's Result and Exit status lines; and its one Application event log
// entry, whose type, id and strings tell the same outcome.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "product/constants.h"
#include "report/report_text.h"
#include "support.h"

namespace {

using test::Joined;

const std::u16string kProgram = u"\"C:\\Deploy\\UninstallAgent.exe\"";
const std::u16string kReport =
    u"C:\\windows\\Temp\\UninstallAgent-20240517-140309-4242.log";
const std::string kHeldOff =
    "Single run: waited 600000 ms for another run; nothing done";

// Both at once: the file stays whatever happens, the service goes at the
// restart.
std::unique_ptr<test::ProductMachine> FileInUseAndServiceRunsOn() {
  fake::ServiceBehaviour refuses;
  refuses.acceptsStop = false;
  return test::AgentMachine(
      {.service = refuses,
       .files = {"LOG\\agent.log", "LOG\\held.log", "DeIsL1.isu"},
       .heldOpen = {"LOG\\held.log"}});
}

struct Case {
  const char* what;
  std::function<std::unique_ptr<test::ProductMachine>()> machine;
  std::string verdict;  // the Result line, or the held-off run's line
  int status;           // with /StandardExitCodes; without it 1 or 1618
  std::string why;      // with /StandardExitCodes
  std::uint16_t type;
  std::uint32_t eventId;
  const char* keyword;  // the event's first string
};

const std::string kDefaultWhy =
    "the run got to its end; the Result line tells what remains";
const std::string kHeldOffWhy =
    "another run held the machine; nothing done; run again later";

const Case kCases[] = {
    {"complete", [] { return test::AgentMachine(); }, "Result: complete", 0,
     "complete", platform::kEventlogInformationType, 7100, "complete"},
    {"nothing installed", test::CleanMachine, "Result: complete", 0,
     "complete: nothing was installed", platform::kEventlogInformationType,
     7101, "nothing-installed"},
    {"restart needed", test::ServiceRunsOn,
     "Result: restart needed: service marked for deletion", 3010,
     "restart needed", platform::kEventlogWarningType, 7102, "restart-needed"},
    {"incomplete", test::FileInUse,
     "Result: incomplete: registry install path (kept for the next run), LOG",
     1603, "incomplete", platform::kEventlogErrorType, 7103, "incomplete"},
    {"incomplete, and a restart needed", FileInUseAndServiceRunsOn,
     "Result: incomplete: registry install path (kept for the next run), "
     "LOG; goes at the restart: service marked for deletion",
     1603, "incomplete", platform::kEventlogErrorType, 7103, "incomplete"},
    {"held off", test::HeldOff, kHeldOff, 1618, kHeldOffWhy,
     platform::kEventlogErrorType, 7104, "held-off"},
};

TEST(Engines, EachOutcomeInBothModes) {
  for (const Case& c : kCases) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(std::string(c.what) +
                   (standard ? ", /StandardExitCodes" : ", by default"));
      auto machine = c.machine();
      machine->systemInfo().setCommandLine(
          kProgram + (standard ? u" /StandardExitCodes" : u""));
      const bool heldOff = c.eventId == product::kEventHeldOff;
      const int status = standard ? c.status : heldOff ? 1618 : 1;
      const std::string exitLine = "Exit status: " + std::to_string(status) +
                                   " (" +
                                   (standard  ? c.why
                                    : heldOff ? kHeldOffWhy
                                              : kDefaultWhy) +
                                   ")";

      EXPECT_EQ(test::RunProgram(*machine), status);
      const std::vector<std::string> lines = test::ReportLines(*machine);
      ASSERT_GE(lines.size(), test::kHeaderLines + 4) << Joined(lines);
      const std::size_t closing = lines.size() - test::kClosingLines;
      // The verdict's line comes right before the closing lines.
      EXPECT_EQ(lines.at(closing - 1), c.verdict) << Joined(lines);
      EXPECT_EQ(
          lines.at(closing),
          "Event log: Application entry " + std::to_string(c.eventId) +
              (c.type == platform::kEventlogInformationType ? " (information)"
               : c.type == platform::kEventlogWarningType   ? " (warning)"
                                                            : " (error)") +
              " written, source UninstallAgent");
      EXPECT_EQ(lines.at(closing + 1), exitLine);
      EXPECT_EQ(lines.back().rfind("Finished: ", 0), 0u);

      ASSERT_EQ(machine->eventLog().entries().size(), 1u);
      const fake::EventRecord& entry = machine->eventLog().entries()[0];
      EXPECT_EQ(entry.source, u"UninstallAgent");
      EXPECT_EQ(entry.type, c.type);
      EXPECT_EQ(entry.category, 0u);
      EXPECT_EQ(entry.eventId, c.eventId);
      // One value each: the outcome, the status, the version, the report
      // and the verdict's line.
      EXPECT_EQ(
          entry.strings,
          (std::vector<std::u16string>{
              report::Utf16(c.keyword), report::Utf16(std::to_string(status)),
              u"1.0.0.1", kReport, report::Utf16(c.verdict)}));
      EXPECT_EQ(machine->openHandleCount(), 0u);
    }
  }
}

// Where the entry cannot be written, the report says so and nothing else
// changes: the same status, the same lines around it.
TEST(Engines, AnEntryThatCannotBeWrittenChangesNothingElse) {
  struct Fault {
    const char* op;
    std::string line;
  };
  const Fault faults[] = {
      {"RegisterEventSourceW",
       "Event log: no Application entry: the source UninstallAgent could not "
       "be opened (error 5: Access is denied.)"},
      {"ReportEventW",
       "Event log: no Application entry: it could not be written (error 5: "
       "Access is denied.)"},
  };
  for (const Fault& fault : faults) {
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(std::string(fault.op) + (standard ? ", standard" : ""));
      auto machine = test::FileInUse();
      machine->systemInfo().setCommandLine(
          kProgram + (standard ? u" /StandardExitCodes" : u""));
      machine->faults().fail(fault.op, 5);
      EXPECT_EQ(test::RunProgram(*machine), standard ? 1603 : 1);
      const std::vector<std::string> lines = test::ReportLines(*machine);
      const std::size_t closing = lines.size() - test::kClosingLines;
      EXPECT_EQ(lines.at(closing - 1),
                "Result: incomplete: registry install path (kept for the next "
                "run), LOG");
      EXPECT_EQ(lines.at(closing), fault.line);
      EXPECT_EQ(
          lines.at(closing + 1)
              .rfind(standard ? "Exit status: 1603 (" : "Exit status: 1 (", 0),
          0u);
      EXPECT_TRUE(machine->eventLog().entries().empty());
      EXPECT_EQ(machine->openHandleCount(), 0u);
    }
  }
}

}  // namespace
