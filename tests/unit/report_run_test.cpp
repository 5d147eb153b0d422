// The run report in the whole run: opened at the start, closed at the end,
// and a report that cannot be made or written changes nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace {

using test::kReportPath;
using test::kTemp;

// A whole agent whose service stops at once, a file in use in LOG, and the
// temporary directory.
std::unique_ptr<test::ProductMachine> AgentWithAFileInUse() {
  return test::AgentMachine(
      {.service = fake::ServiceBehaviour{},
       .files = {"LOG\\agent.log", "DRINFO\\disk.inf", "DeIsL1.isu", "run.tmp",
                 "LOG\\held.log"},
       .heldOpen = {"LOG\\held.log"}});
}

// The report's calls, and the tick count it times its lines by (the stop
// wait's own reads of it go with them; its sleeps still show the wait).
bool IsReportCall(const fake::Call& call) {
  return test::IsReportCall(call) || call.op == "GetTickCount";
}

// What the run did apart from its report: every other call and the files
// outside the temporary directory.
struct Outcome {
  int status = 0;
  std::vector<std::string> calls;
  std::vector<std::string> files;
  std::vector<std::string> registry;
  bool serviceLeft = false;
  std::size_t openHandles = 0;
};

// The reads of what remains, made for the report alone after the registry
// removal, start with the service manager opened only to connect; after
// them the run only lets its single-run mutex go.
bool StartsRemainsReads(const fake::Call& call) {
  return call.op == "OpenSCManagerA" && call.args.at(0) == "0x1";
}

// The programs that run from the install directory are read for the
// report too, from the process list just before the outside uninstaller
// starts.
bool StartsProgramsReads(const fake::Call& call) {
  return call.op == "CreateToolhelp32Snapshot";
}
bool IsLaunch(const fake::Call& call) { return call.op == "CreateProcessW"; }

Outcome RunAndObserve(test::ProductMachine& machine) {
  Outcome outcome;
  outcome.status = test::RunProgram(machine);
  bool remainsReads = false;
  bool programsReads = false;
  bool launched = false;
  for (fake::Call call : machine.log().calls()) {
    remainsReads =
        (remainsReads || StartsRemainsReads(call)) && call.op != "ReleaseMutex";
    launched = launched || IsLaunch(call);
    programsReads = (programsReads || StartsProgramsReads(call)) && !launched;
    if (remainsReads || programsReads || IsReportCall(call)) {
      continue;
    }
    // Handle values count the report's handle too.
    if (call.op == "CloseHandle") {
      call.args.resize(1);
    }
    if (call.op == "Process32FirstW" || call.op == "Process32NextW" ||
        call.op == "QueryFullProcessImageNameW" ||
        call.op == "GetProcessTimes") {
      call.args.clear();
    }
    outcome.calls.push_back(fake::render(call));
  }
  for (const std::string& line : machine.files().snapshot()) {
    if (line.rfind(std::string(kTemp) + "\\", 0) != 0) {
      outcome.files.push_back(line);
    }
  }
  outcome.registry = machine.registry().snapshot();
  outcome.serviceLeft = machine.services().exists(test::kAgentService);
  outcome.openHandles = machine.openHandleCount();
  return outcome;
}

TEST(ReportRun, TheRunOpensItsReportFirstAndClosesItLast) {
  auto machine = AgentWithAFileInUse();
  EXPECT_EQ(test::RunProgram(*machine), 1);
  const std::string content =
      machine->newFiles().content(kReportPath).value_or("(no report)");
  EXPECT_EQ(content.rfind(std::string(test::kByteOrderMark) +
                              "Client Agent for Brimvale uninstaller: run "
                              "report\r\n",
                          0),
            0u)
      << content;
  // The last line, timed: the run's 2 s pause at least.
  EXPECT_NE(content.find(" Finished: 2024-05-17 14:03:09.250\r\n"),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("\r\n+2."), std::string::npos) << content;
  const fake::CallLog& log = machine->log();
  EXPECT_LT(test::FirstCall(log, "CreateFileW"),
            test::FirstCall(log, "GetWindowsDirectoryW"));
  EXPECT_GT(test::FirstCall(log, "CloseHandle", "file"),
            test::FirstCall(log, "RegDeleteKeyA"));
  EXPECT_EQ(machine->openHandleCount(), 0u);
}

TEST(ReportRun, AReportThatCannotBeMadeOrWrittenChangesNothingElse) {
  auto reference = AgentWithAFileInUse();
  const Outcome expected = RunAndObserve(*reference);
  ASSERT_EQ(expected.status, 1);
  ASSERT_TRUE(reference->newFiles().content(kReportPath).has_value());

  // The report's last line, its closing one, is its last write.
  const std::string written = *reference->newFiles().content(kReportPath);
  unsigned lines = 0;
  for (std::size_t at = written.find("\r\n"); at != std::string::npos;
       at = written.find("\r\n", at + 2)) {
    ++lines;
  }
  ASSERT_GT(lines, 20u) << written;
  ASSERT_EQ(reference->eventLog().entries().size(), 1u);
  const fake::EventRecord& event = reference->eventLog().entries()[0];
  struct Case {
    const char* what;
    std::function<void(fake::Machine&)> arrange;
    bool created = true;  // the report was created, whatever came after
  };
  const Case cases[] = {
      {"no temporary directory",
       [](fake::Machine& m) { m.newFiles().setTempPath(u"C:\\NoTemp\\"); },
       false},
      {"access denied",
       [](fake::Machine& m) { m.faults().fail("CreateFileW", 5); }, false},
      {"every name taken",
       [](fake::Machine& m) {
         for (unsigned i = 0; i < 10; ++i) {
           m.files().addFile(std::string(kTemp) +
                             "\\UninstallAgent-20240517-140309-4242" +
                             (i == 0 ? "" : "-" + std::to_string(i)) + ".log");
         }
       },
       false},
      {"disk full at the first line",
       [](fake::Machine& m) { m.faults().fail("WriteFile", 112, "", 1); }},
      {"disk full at a service line",
       [](fake::Machine& m) { m.faults().fail("WriteFile", 112, "", 10); }},
      {"disk full at the last line",
       [lines](fake::Machine& m) {
         m.faults().fail("WriteFile", 112, "", lines);
       }},
      {"closing fails",
       [](fake::Machine& m) { m.faults().fail("CloseHandle", 6, "file"); }},
  };
  for (const Case& c : cases) {
    auto machine = AgentWithAFileInUse();
    c.arrange(*machine);
    Outcome outcome = RunAndObserve(*machine);
    if (std::string(c.what) == "closing fails") {
      // The report's own handle and the summary file's, refused closing.
      outcome.openHandles -= 2;
    }
    EXPECT_EQ(outcome.status, expected.status) << c.what;
    EXPECT_EQ(outcome.calls, expected.calls) << c.what;
    EXPECT_EQ(outcome.files, expected.files) << c.what;
    EXPECT_EQ(outcome.registry, expected.registry) << c.what;
    EXPECT_EQ(outcome.serviceLeft, expected.serviceLeft) << c.what;
    EXPECT_EQ(outcome.openHandles, expected.openHandles) << c.what;
    // What remains is read all the same: the exit status and the event
    // log entry tell it whether or not there is a report.
    const std::vector<fake::Call> managers =
        machine->log().calls("OpenSCManagerA");
    EXPECT_EQ(
        std::count_if(managers.begin(), managers.end(), StartsRemainsReads), 1)
        << c.what;
    ASSERT_EQ(machine->eventLog().entries().size(), 1u) << c.what;
    const fake::EventRecord& entry = machine->eventLog().entries()[0];
    EXPECT_EQ(entry.eventId, event.eventId) << c.what;
    EXPECT_EQ(entry.type, event.type) << c.what;
    for (const std::size_t same : {0u, 1u, 2u, 4u}) {
      EXPECT_EQ(entry.strings.at(same), event.strings.at(same)) << c.what;
    }
    EXPECT_EQ(entry.strings.at(3), c.created ? event.strings.at(3) : u"none")
        << c.what;
    // The summary file only beside a report that was created.
    EXPECT_EQ(machine->newFiles()
                  .content(u"C:\\windows\\Temp\\UninstallAgent-20240517-"
                           u"140309-4242.json")
                  .has_value(),
              c.created)
        << c.what;
  }
}

}  // namespace
