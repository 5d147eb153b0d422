// The report's lines for the steps of a whole run on the fake machine: each
// says what the step touched and how it ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "product/resource_ids.h"
#include "support.h"

namespace {

using test::AgentMachine;
using test::CleanMachine;
using test::Has;
using test::Joined;
using test::RunLines;

// The prefixes of a step's lines end in a colon and a space, so a test adds only the outcome.
// kVersionKey further down ends without them, because a subkey may come between the key and the
// colon.
const std::string kService = "Service \"Client Agent for Brimvale\": ";
const std::string kAdmin =
    "Administration window \"Zavovu Zerav ovi Rudavod OV Admin\": ";
const std::string kVersionKey =
    "Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion";

// Gives the first match, or -1 when there is none. The result is signed so that it can hold -1,
// and callers must rule that out before using it as an index.
long IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto found = std::find(lines.begin(), lines.end(), line);
  return found == lines.end() ? -1 : static_cast<long>(found - lines.begin());
}

// Subkeys stand before their parents because RegDeleteKey refuses a key that still has subkeys:
// pkw goes before compression, and the version key after its children. The list is built from
// kVersionKey, so it has to stay below it; within one source file such objects are initialised in
// the order they are defined.
const std::vector<std::string> kAgentTreeDeleted = {
    kVersionKey + "\\common: deleted",
    kVersionKey + "\\Compression\\pkw: deleted",
    kVersionKey + "\\compression: deleted",
    kVersionKey + "\\Encryption\\FW: deleted",
    kVersionKey + "\\encryption: deleted",
    kVersionKey + "\\parameters: deleted",
    kVersionKey + ": deleted",
    "Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent: deleted",
};

// Takes the first list by value, so it can be extended and returned without touching the caller's.
// It lets the shared list of deleted keys be placed between literal lines, which an initializer
// list alone cannot do.
std::vector<std::string> Concat(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The remains of a run that left nothing behind. "0 kept" means the place was cleaned, while "none
// (nothing installed)" and "not cleaned" in other tests mean it was not.
const std::string kNothingLeft =
    "Remains: service no, registry tree no, product entry no, LOG 0 kept, "
    "DRINFO 0 kept, scratch files 0 kept, administration window closed, "
    "outside uninstaller started, programs running from the install "
    "directory none";

// Every step in run order, for a run that removes the whole agent.
TEST(ReportLines, AFullRun) {
  auto machine = AgentMachine();
  // Three parts in run order: the steps up to the outside uninstaller, the agent's tree, then the
  // maker's keys and the closing lines. The numbers of the wait agree with a read every 100 ms: 3
  // reads in 300 ms. The stop's reply shows checkpoint 1 and the first read of the wait already 2,
  // because the two are reported separately.
  const std::vector<std::string> expected = Concat(
      Concat(
          {
              kAdmin + "asked to close; answered",
              kService + "removing",
              kService + "state before: running, checkpoint 0, wait hint 0 ms",
              kService + "stop requested: accepted; reply: stop pending, "
                         "checkpoint 1, wait hint 1000 ms",
              kService + "wait ended: stopped, after 300 ms; 3 status reads, "
                         "first: stop pending, checkpoint 2, wait hint 1000 "
                         "ms; last: stopped, checkpoint 0, wait hint 0 ms",
              kService + "deleted; no message box",
              // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
              "Progress dialog: shown while the services were removed; "
              "closed itself",
              "Setup library VANDREL.dll: the product's own uninstall entry "
              "(ordinal 101) called; it returned",
              "Install directory: \"C:\\Agent\" (value Path of "
              "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common)",
              "Install directory cleanup: C:\\Agent",
              "  LOG: 1 file and 1 directory deleted, 0 files and 0 "
              "directories kept",
              "  DRINFO: 1 file and 1 directory deleted, 0 files and 0 "
              "directories kept",
              "  scratch files (*.tmp, *.log): 1 file deleted, 0 files kept",
              "Programs running from the install directory: none (0 "
              "processes looked at)",
              "Outside uninstaller: started; command line: "
              "C:\\windows\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu",
          },
          kAgentTreeDeleted),
      {
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
          "Registry value RaviraZizavUV of HKLM\\SOFTWARE\\kelvarn\\Products: "
          "deleted",
          "Registry key HKLM\\SOFTWARE\\kelvarn\\Products: deleted",
          "Registry key HKLM\\SOFTWARE\\kelvarn: deleted",
          kNothingLeft,
          "Result: complete",
      });
  // The whole list is compared, so an additional line, a missing one or two in the wrong order
  // fails the test.
  EXPECT_EQ(RunLines(*machine), expected);
}

// A second run, or a machine that never had the agent: every line in plain
// words, no error text, and nothing left to do.
TEST(ReportLines, ARunWithNothingInstalled) {
  auto machine = CleanMachine();
  const std::vector<std::string> expected = {
      kAdmin + "none open",
      kService + "removing",
      kService + "not installed",
      "Progress dialog: shown while the services were removed; closed itself",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "Setup library VANDREL.dll: the product's own uninstall entry (ordinal "
      "101) called; it returned",
      "Install directory: none: the agent's registry tree "
      "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent is not present in the 32-bit "
      "or the 64-bit view; nothing is installed",
      "Install directory cleanup: skipped: no install directory",
      "Programs running from the install directory: not looked for (no "
      "install directory to look in)",
      "Outside uninstaller: not started: no command line (no install "
      "directory)",
      kVersionKey + "\\common: not present",
      kVersionKey + "\\Compression\\pkw: not present",
      kVersionKey + "\\compression: not present",
      kVersionKey + "\\Encryption\\FW: not present",
      kVersionKey + "\\encryption: not present",
      kVersionKey + "\\parameters: not present",
      kVersionKey + ": not present",
      "Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent: not present",
      "Registry value RaviraZizavUV of HKLM\\SOFTWARE\\kelvarn\\Products: not "
      "asked: the list is not present",
      "Registry key HKLM\\SOFTWARE\\kelvarn\\Products: not present",
      "Registry key HKLM\\SOFTWARE\\kelvarn: not present",
      "Remains: service no, registry tree no, product entry no, LOG none "
      "(nothing installed), DRINFO none (nothing installed), scratch files "
      "none (nothing installed), administration window closed, outside "
      "uninstaller not needed (nothing installed), programs running from the "
      "install directory not looked for (no install directory)",
      "Result: complete",
  };
  // Kept in a variable because RunLines performs a run. Calling it again for the loop would report
  // on a machine that has already been through one.
  const std::vector<std::string> lines = RunLines(*machine);
  EXPECT_EQ(lines, expected);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("error"), std::string::npos) << line;
  }
}

// The refusal is in the report before the message box, which waits for the
// user: a run left waiting there still tells why.
TEST(ReportLines, ARefusedDeletionIsWrittenBeforeItsMessageBox) {
  // Only the deletion is refused; the stop works as usual. That is why the service is later
  // reported as remaining but stopped.
  auto machine =
      AgentMachine({.service = fake::ServiceBehaviour{
                        .deleteError = platform::kErrorAccessDenied}});
  // Holds the report's text as it stood when the box was asked for. It is declared before the hook
  // that fills it, which refers to it for the whole run.
  std::string atTheBox;
  // The hook sees each call before its result is settled, so the file's content at MessageBoxA is
  // what a user facing the box would find. Returning success injects no failure, and the box
  // behaves normally.
  machine->faults().setHook([&](const fake::Call& call) {
    if (call.op == "MessageBoxA") {
      atTheBox = machine->newFiles().content(test::kReportPath).value_or("");
    }
    return platform::kErrorSuccess;
  });
  const std::vector<std::string> lines = RunLines(*machine);
  const std::string refusal =
      kService +
      "deletion refused (error 5: Access is denied.); message box shown, the "
      "run waits for its OK";
  EXPECT_TRUE(Has(lines, refusal)) << Joined(lines);
  // The text is looked for together with its line end, which shows that the line was complete on
  // file, not merely begun, when the box appeared.
  EXPECT_NE(atTheBox.find(refusal + "\r\n"), std::string::npos) << atTheBox;
  EXPECT_EQ(machine->desktop().messageBoxes().size(), 1u);
  EXPECT_EQ(lines.back(), "Result: incomplete: service");
  // The Remains line is the last but one, just before the Result. Only its beginning is compared,
  // since the rest does not depend on the refusal.
  EXPECT_EQ(lines.at(lines.size() - 2)
                .rfind("Remains: service yes (stopped), registry tree no, ", 0),
            0u)
      << Joined(lines);
}

// Where no one can answer the box (session 0, a window station no one
// sees, or either unknown) it is not shown: the report alone names the
// refusal, and the run goes on to its end. Where someone can, it shows.
TEST(ReportLines, ARefusedDeletionShowsItsBoxOnlyWhereSomeoneCanAnswerIt) {
  struct Case {
    const char* name;
    std::function<void(fake::Machine&)> arrange;
    std::string afterRefusal;  // the rest of the deletion's line
  };
  // Ends in a space so that both forms can follow: "(session 0)" where the desktop is known to be
  // out of sight, and "known (...)" where it could not be found out.
  const std::string noBox = "no message box: no interactive desktop ";
  const Case cases[] = {
      {"an interactive desktop", [](fake::Machine&) {},
       "message box shown, the run waits for its OK"},
      {"session 0", [](fake::Machine& m) { m.systemInfo().setSessionId(0); },
       noBox + "(session 0)"},
      {"a window station no one sees",
       [](fake::Machine& m) { m.desktop().setWindowStationFlags(0); },
       noBox + "(window station not interactive)"},
      {"session 0 and a window station no one sees",
       [](fake::Machine& m) {
         // Both reasons apply, but the line gives just the session. This fixes their order: the
         // session is judged first and the window station is named only when the session is not
         // the reason.
         m.systemInfo().setSessionId(0);
         m.desktop().setWindowStationFlags(0);
       },
       noBox + "(session 0)"},
      {"the session unknown",
       [](fake::Machine& m) {
         // A session that cannot be read is treated like one nobody sees. Showing the box on a
         // guess could leave the run waiting forever for an OK.
         m.faults().fail("ProcessIdToSessionId", platform::kErrorAccessDenied);
       },
       noBox + "known (session not read: error 5: Access is denied.)"},
      {"the window station unknown",
       [](fake::Machine& m) {
         // The handle of the window station is not obtained, so there is nothing to ask its flags
         // of. The next row fails one step later, with the handle in hand, and is reported in the
         // same words with its own error.
         m.faults().fail("GetProcessWindowStation",
                         platform::kErrorAccessDenied);
       },
       noBox + "known (window station not read: error 5: Access is denied.)"},
      {"the window station's flags unknown",
       [](fake::Machine& m) {
         m.faults().fail("GetUserObjectInformationW",
                         platform::kErrorInvalidHandle);
       },
       noBox + "known (window station not read: error 6: The handle is "
               "invalid.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service is set up with the refused deletion first, then the row changes only the session
    // or the window station. The rows therefore differ in nothing but who could see the box.
    auto machine =
        AgentMachine({.service = fake::ServiceBehaviour{
                          .deleteError = platform::kErrorAccessDenied}});
    c.arrange(*machine);
    const std::vector<std::string> lines = RunLines(*machine);
    EXPECT_TRUE(Has(lines, kService +
                               "deletion refused (error 5: Access is "
                               "denied.); " +
                               c.afterRefusal))
        << Joined(lines);
    // Derives from the expected text whether a box should appear, so the table needs no separate
    // flag that could disagree with it.
    const bool shown = c.afterRefusal.rfind("message box shown", 0) == 0;
    const std::vector<fake::MessageBoxRecord>& boxes =
        machine->desktop().messageBoxes();
    // Fatal on a mismatch, because the first box is read below when one is expected.
    ASSERT_EQ(boxes.size(), shown ? 1u : 0u);
    if (shown) {
      EXPECT_TRUE(boxes[0].answerable);
    }
    // The rest of the run is done.
    EXPECT_TRUE(Has(lines,
                    "Setup library VANDREL.dll: the product's own uninstall "
                    "entry (ordinal 101) called; it returned"));
    // The one launch is the outside uninstaller. Together with the registry check it shows that
    // the refusal, with or without a box, does not cut the run short.
    EXPECT_EQ(machine->processes().launches().size(), 1u);
    EXPECT_FALSE(machine->registry().keyExists(test::kAgentKey));
    EXPECT_EQ(
        lines.at(lines.size() - 2)
            .rfind("Remains: service yes (stopped), registry tree no, product "
                   "entry no, ",
                   0),
        0u);
    EXPECT_EQ(lines.back(), "Result: incomplete: service");
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

TEST(ReportLines, AHungAdministrationWindow) {
  auto machine = AgentMachine();
  // The window never answers, so the request runs into its 5000 ms limit. The run must not stop
  // there: the service is still removed, and the open window only makes the result incomplete.
  machine->desktop().addWindow(test::kAdminTitle, /*answersClose=*/false);
  const std::vector<std::string> lines = RunLines(*machine);
  EXPECT_EQ(lines.at(0),
            kAdmin +
                "asked to close; not answered within 5000 ms (error "
                "1460: This operation returned because the timeout "
                "period expired.)");
  EXPECT_TRUE(Has(lines, kService + "deleted; no message box"));
  EXPECT_EQ(lines.back(), "Result: incomplete: administration window");
}

// A service that keeps raising its checkpoint: its reads are counted, the
// first and the last shown, and the wait's end says it was the bound. Its
// deletion is accepted while it still runs, so it stays until it stops.
TEST(ReportLines, AWaitThatHitsTheBoundCondensesItsReads) {
  // The checkpoint rises every 500 ms, well within the wait hint of 1000 ms, so the wait never
  // counts as stalled. Only the bound of 120 s is left to end it.
  auto machine = AgentMachine(
      {.service = fake::ServiceBehaviour{.stopDurationMs = fake::kNeverStops,
                                         .waitHintMs = 1000,
                                         .checkPointEveryMs = 500}});
  const std::vector<std::string> lines = RunLines(*machine);
  // Every status read but the first, the one after the deletion and the
  // one of the remains.
  const std::size_t reads = machine->log().count("QueryServiceStatus") - 3;
  // At a read every 100 ms, 120 s make about 1200 reads. Requiring more than 1000 makes sure the
  // case covers a long wait, whose reads would swamp the report if each had its own line.
  ASSERT_GT(reads, 1000u);
  const long first = IndexOf(lines, kService +
                                        "stop requested: accepted; "
                                        "reply: stop pending, "
                                        "checkpoint 1, wait hint 1000 "
                                        "ms");
  // Fatal when the line is missing, since the index is used to reach the two lines that must
  // directly follow it.
  ASSERT_NE(first, -1) << Joined(lines);
  // The checkpoint starts at 1 and goes up once every 500 ms: 120000 / 500 = 240 steps, which
  // gives 241 at the last read. Being the very next line shows that no read was reported on its
  // own.
  EXPECT_EQ(lines.at(first + 1),
            kService +
                "wait ended: at the bound of 120 s after the stop "
                "request, after 120000 ms; " +
                std::to_string(reads) +
                " status reads, first: stop pending, checkpoint 1, wait hint "
                "1000 ms; last: stop pending, checkpoint 241, wait hint 1000 "
                "ms");
  // Windows accepts the deletion of a running service but keeps its entry until it has stopped.
  // That is neither a refusal, so no box is shown, nor a finished removal, so the result asks for
  // a restart.
  EXPECT_EQ(lines.at(first + 2),
            kService +
                "marked for deletion, still stop pending: it goes once it "
                "stops (restart needed); no message box");
  EXPECT_EQ(lines.back(),
            "Result: restart needed: service marked for deletion");
}

TEST(ReportLines, AFailedLaunch) {
  auto machine = AgentMachine();
  // The command line is built before the launch and stays in the report when the launch fails, so
  // a user can see what was attempted.
  machine->faults().fail("CreateProcessW", platform::kErrorFileNotFound);
  EXPECT_TRUE(Has(RunLines(*machine),
                  "Outside uninstaller: did not start (error 2: The system "
                  "cannot find the file specified.); command line: "
                  "C:\\windows\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu"));
}

TEST(ReportLines, AnotherProductKeepsTheListAndTheMakersKey) {
  auto machine = AgentMachine();
  // Another product's entry in the shared list. The path is spelled with a capital K here while
  // the report's lines use a small one; registry key names do not depend on case, so both mean the
  // same key.
  machine->registry().setString("SOFTWARE\\Kelvarn\\Products", "OtherProduct",
                                "7");
  const std::vector<std::string> lines = RunLines(*machine);
  // The last five lines are the agent's entry in the list, the list's key, the maker's key, the
  // remains and the result. Keeping the two shared keys counts as success: nothing of the agent is
  // left, so the result is still complete.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                      "Registry value RaviraZizavUV of "
                      "HKLM\\SOFTWARE\\kelvarn\\Products: deleted",
                      "Registry key HKLM\\SOFTWARE\\kelvarn\\Products: kept: "
                      "another product is listed (\"OtherProduct\")",
                      "Registry key HKLM\\SOFTWARE\\kelvarn: kept: it holds "
                      "subkey \"Products\"",
                      kNothingLeft,
                      "Result: complete",
                  }));
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("error"), std::string::npos) << line;
  }
  // The other product protects only what is shared. The agent's own tree must be gone entirely.
  for (const std::string& deleted : kAgentTreeDeleted) {
    EXPECT_TRUE(Has(lines, deleted)) << deleted;
  }
}

TEST(ReportLines, AnUnknownSubkeyKeepsItsAncestors) {
  auto machine = AgentMachine();
  // A subkey that the run has no entry for. Keys are deleted one by one and not as whole trees, so
  // an unexpected one survives together with the keys above it.
  machine->registry().createKey(
      "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\parameters\\Added");
  const std::vector<std::string> lines = RunLines(*machine);
  // Each key kept says which subkey it still holds.
  for (const std::string& line : std::vector<std::string>{
           kVersionKey + "\\common: deleted",
           kVersionKey + "\\parameters: kept: it holds subkey \"Added\"",
           kVersionKey + ": kept: it holds subkey \"parameters\"",
           // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
           "Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent: kept: it "
           "holds subkey \"currentversion\"",
           "Registry key HKLM\\SOFTWARE\\kelvarn\\Products: deleted",
           "Registry key HKLM\\SOFTWARE\\kelvarn: kept: it holds subkey "
           "\"brimvaleagent\"",
           std::string("Remains: service no, registry tree yes, product entry "
                       "no, LOG 0 kept, DRINFO 0 kept, scratch files 0 kept, "
                       "administration window closed, outside uninstaller "
                       "started, programs running from the install "
                       "directory none"),
           std::string("Result: incomplete: registry tree")}) {
    EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
  }
}

// One line for each way a step can end, on a machine arranged for it.
TEST(ReportLines, EachWayAStepEnds) {
  // One row is one run with one disturbance. line is the sentence the row is about; more holds
  // lines that depend on the same disturbance further on, and is empty for most rows.
  struct Case {
    const char* what;
    std::function<void(test::ProductMachine&)> arrange;
    std::string line;
    // Further lines the same run must hold.
    std::vector<std::string> more = {};
  };
  const std::string noStop = kService + "stop requested: ";
  const Case cases[] = {
      {"no title string",
       [](test::ProductMachine& m) {
         // Without a title there is nothing to search for, so the step ends before any window is
         // asked to close. The line names the string by its number because its text is what is
         // missing.
         m.desktop().setString(IDS_ADMIN_WINDOW_TITLE, "");
       },
       "Administration window: no title to look for (string 10066 is "
       "missing); nothing asked"},
      {"no dialog",
       [](test::ProductMachine& m) {
         // The dialog only accompanies the work. Its failure must not hold up the removal, and the
         // line says so.
         m.faults().fail("CreateDialogParamA",
                         fake::kErrorResourceNameNotFound);
       },
       "Progress dialog: could not be created (error 1814: The specified "
       "resource name cannot be found in the image file.); the services are "
       "removed without it"},
      {"no service manager",
       [](test::ProductMachine& m) {
         m.faults().fail("OpenSCManagerA", platform::kErrorAccessDenied);
       },
       kService + "the service manager did not open (error 5: Access is "
                  "denied.); nothing done"},
      {"the service refused to open",
       [](test::ProductMachine& m) {
         // Aimed at the first OpenServiceA, the one made to remove the service. The later open,
         // which looks at what remains, is not the target.
         m.faults().fail("OpenServiceA", platform::kErrorAccessDenied, "", 1);
       },
       kService + "did not open (error 5: Access is denied.); nothing done"},
      {"already stopped",
       [](test::ProductMachine& m) {
         // A service that is stopped from the start needs no stop request. Sending one would only
         // bring back an error that says nothing about the removal.
         fake::ServiceBehaviour stopped;
         stopped.initialState = platform::kServiceStopped;
         m.services().add(test::kAgentService, stopped);
       },
       kService + "already stopped; no stop requested"},
      {"stop refused",
       [](test::ProductMachine& m) {
         // 1052 is what Windows answers when a running service does not take the stop control. The
         // state is then read again, since the service may have changed it on its own.
         fake::ServiceBehaviour refuses;
         refuses.acceptsStop = false;
         m.services().add(test::kAgentService, refuses);
       },
       noStop + "refused (error 1052: The requested control is not valid for "
                "this service.); status read anew"},
      {"stop refused: the wait sees it running",
       [](test::ProductMachine& m) {
         // The same service as in the row above, followed further. Since no stop is under way, the
         // first read finds it running and the wait ends after 0 ms instead of using up its bound.
         // The deletion is still asked for and takes effect once the service stops.
         fake::ServiceBehaviour refuses;
         refuses.acceptsStop = false;
         m.services().add(test::kAgentService, refuses);
       },
       kService + "wait ended: not stopping: running, after 0 ms; 1 status "
                  "read: running, checkpoint 0, wait hint 0 ms",
       {kService + "marked for deletion, still running: it goes once it stops "
                   "(restart needed); no message box",
        // Its service was there: not a machine where nothing is installed.
        "Result: incomplete: LOG, DRINFO, scratch files, outside uninstaller "
        "not started; goes at the restart: service marked for deletion"}},
      {"stalled checkpoint",
       [](test::ProductMachine& m) {
         // Never stops and never raises its checkpoint. Progress is expected within one wait hint,
         // so the wait gives up after 2000 ms, which at a read every 100 ms makes the 20 reads,
         // the last still showing checkpoint 1.
         m.services().add(
             test::kAgentService,
             {.stopDurationMs = fake::kNeverStops, .waitHintMs = 2000});
       },
       kService + "wait ended: no progress within a wait hint, after 2000 ms; "
                  "20 status reads, first: stop pending, checkpoint 1, wait "
                  "hint 2000 ms; last: stop pending, checkpoint 1, wait hint "
                  "2000 ms"},
      {"a hint cut at the bound",
       [](test::ProductMachine& m) {
         // The checkpoint rises at 50 s and at 100 s, each time within the hint of 60 s, so it
         // goes from 1 to 3 and never counts as stalled. The hint running from 100 s would last
         // until 160 s, but the bound cuts it at 120 s: 1200 reads of 100 ms.
         m.services().add(test::kAgentService,
                          {.stopDurationMs = fake::kNeverStops,
                           .waitHintMs = 60000,
                           .checkPointEveryMs = 50000});
       },
       kService + "wait ended: at the bound of 120 s after the stop request, "
                  "after 120000 ms; 1200 status reads, first: stop pending, "
                  "checkpoint 1, wait hint 60000 ms; last: stop pending, "
                  "checkpoint 3, wait hint 60000 ms"},
      {"accepted the stop, never stopping",
       [](test::ProductMachine& m) {
         // The stop is accepted, yet the state never leaves running. No checkpoint or hint exists
         // to judge progress by, so a limit of its own applies: 30 s, or 300 reads. A service is
         // thus given time to begin stopping, but not the whole 120 s.
         m.services().add(test::kAgentService,
                          {.stopDurationMs = fake::kNeverStops,
                           .reportsStoppingAfterMs = fake::kNeverStops});
       },
       kService + "wait ended: accepted the stop but did not start stopping "
                  "within 30 s: running, after 30000 ms; 300 status reads, "
                  "first: running, checkpoint 0, wait hint 0 ms; last: "
                  "running, checkpoint 0, wait hint 0 ms"},
      {"status unreadable",
       [](test::ProductMachine& m) {
         m.services().add(test::kAgentService, {.stopDurationMs = 300,
                                                .waitHintMs = 1000,
                                                .checkPointEveryMs = 100});
         // The second status read is the first one of the wait, because one is spent on the state
         // before the stop. It comes after 100 ms and ends the wait at once: without a status
         // there is nothing to wait on.
         m.faults().fail("QueryServiceStatus", platform::kErrorInvalidHandle,
                         "", 2);
       },
       kService + "wait ended: status unreadable (error 6: The handle is "
                  "invalid.), after 100 ms; 1 status read: unreadable (error "
                  "6: The handle is invalid.)"},
      {"first status unreadable",
       [](test::ProductMachine& m) {
         m.services().add(test::kAgentService);
         // Aimed at the read made before the stop is requested. Its failure gets a line of its own
         // in place of the state.
         m.faults().fail("QueryServiceStatus", platform::kErrorAccessDenied, "",
                         1);
       },
       kService + "state before: unreadable (error 5: Access is denied.)"},
      {"marked for deletion",
       [](test::ProductMachine& m) {
         // An earlier deletion is still pending. The call returns an error, but what was wanted
         // has already been arranged, so it is not presented as a refusal and no box appears.
         fake::ServiceBehaviour marked;
         marked.deleteError = platform::kErrorServiceMarkedForDelete;
         m.services().add(test::kAgentService, marked);
       },
       kService + "already marked for deletion; no message box"},
      {"no Path value",
       [](test::ProductMachine& m) {
         // The key is there but holds a different value, so the agent counts as installed while
         // its directory stays unknown. The directory's parts are therefore "not cleaned" and the
         // result is incomplete, unlike on a machine without the agent, where they are "none".
         m.registry().setString(
             "SOFTWARE\\kelvarn\\brimvaleagent\\"
             "currentversion\\common",
             "Other", "x");
       },
       "Install directory: none: value Path not present",
       {"Remains: service no, registry tree no, product entry no, LOG not "
        "cleaned, DRINFO not cleaned, scratch files not cleaned, "
        "administration window closed, outside uninstaller not started, "
        "programs running from the install directory not looked for (no "
        "install directory)",
        "Result: incomplete: LOG, DRINFO, scratch files, outside uninstaller "
        "not started"}},
      {"Path too long",
       [](test::ProductMachine& m) {
         // The path has 3 + 297 = 300 characters. At two bytes each plus two for the terminating
         // null that is the 602 bytes in the line, against 510, or 255 characters, that fit. The
         // path is given up whole, since a shortened one would name another directory.
         test::AddAgentRegistry(m.registry(), "C:\\" + std::string(297, 'p'));
       },
       "Install directory: none: value Path too long: 602 bytes, 510 fit "
       "(error 234: More data is available.)"},
      {"a drive root",
       [](test::ProductMachine& m) {
         // Cleaning in a root would delete LOG, DRINFO and loose *.tmp and *.log files that belong
         // to others. The directory is not opened, so the uninstaller's log cannot be looked for
         // either, and the uninstaller is not started on a guess.
         test::AddAgentRegistry(m.registry(), "C:\\");
       },
       "Install directory cleanup: skipped: \"C:\\\" is a drive's or a "
       "share's root, as Windows resolves it",
       {"Outside uninstaller: not started: its log DeIsL1.isu was not looked "
        "for (the install directory was not opened)",
        "Result: incomplete: LOG, DRINFO, scratch files, outside uninstaller "
        "not started"}},
      {"ANSI text",
       [](test::ProductMachine& m) {
         // The registry holds the byte E9 for the accented letter, and the report, which is UTF-8,
         // must show it as C3 A9. The hexadecimal escape ends at the "t", which is not a
         // hexadecimal digit.
         test::AddAgentRegistry(m.registry(), "C:\\Agent \xE9t\xE9");
       },
       "Install directory: \"C:\\Agent \xC3\xA9t\xC3\xA9\" (value Path of "
       "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common)"},
      {"a path the code page cannot hold",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // Overwrites the Path written just before with wide text. It mixes Cyrillic letters with
         // U+0100, which no single-byte Windows code page holds together, so the path survives
         // only if it is kept wide from the registry to the command line.
         m.registry().setWideString(
             test::kCommonKey, "Path",
             u"C:\\\u0410\u0433\u0435\u043D\u0442 \u0100");
         // The uninstaller is started only when its log is found in the install directory. Finding
         // this one shows that the file was looked up under the same unshortened name.
         m.files().addFile(
             "C:\\\u0410\u0433\u0435\u043D\u0442 \u0100\\DeIsL1.isu");
       },
       "Install directory: \"C:\\\u0410\u0433\u0435\u043D\u0442 \u0100\" "
       "(value Path of "
       "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common)",
       {"Install directory cleanup: C:\\\u0410\u0433\u0435\u043D\u0442 \u0100",
        "Outside uninstaller: started; command line: "
        "C:\\windows\\uninst.exe -a -fC:\\\u0410\u0433\u0435\u043D\u0442 "
        "\u0100\\DeIsL1.isu"}},
      {"a relative path the code page cannot hold",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // Non-ASCII text again, this time without a drive or share. It is refused for being
         // relative and is quoted intact in the reason.
         m.registry().setWideString(test::kCommonKey, "Path",
                                    u"\u65E5\u5FD7\\\u0100gent");
       },
       "Install directory cleanup: skipped: \"\u65E5\u5FD7\\\u0100gent\" is "
       "not an absolute path"},
      {"Windows directory too long",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // 3 + 130 = 133 characters, too many for the 128-character buffer. The command line is
         // then not built at all, because a cut directory would point to a different program.
         m.files().setWindowsDirectory("C:\\" + std::string(130, 'w'));
       },
       "Outside uninstaller: not started: no command line (the Windows "
       "directory did not fit its 128-character buffer)"},
      {"no uninstaller name",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         m.desktop().setString(IDS_UNINSTALLER_EXE, "");
       },
       "Outside uninstaller: not started: no command line (the uninstaller's "
       "name (string 10067) is missing)"},
      {"a key already gone",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // Removes one subkey before the run, as an interrupted earlier uninstall might have. The
         // run must report it as not present and not as a failure. The ASSERT macros can be used
         // here because the lambda returns nothing; on failure they leave the lambda only.
         platform::KeyHandle version;
         ASSERT_EQ(m.registry().regOpenKeyEx(
                       platform::kHkeyLocalMachine,
                       "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion",
                       platform::kKeyAllAccess, version),
                   0u);
         ASSERT_EQ(m.registry().regDeleteKey(version, "parameters"), 0u);
         m.registry().regCloseKey(version);
       },
       kVersionKey + "\\parameters: not present"},
      {"a value in the maker's key",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // RegDeleteKey takes a key's values along with it, so the system would not protect a
         // foreign value the way it protects a subkey. The run has to look for values itself and
         // keep the key when it finds one.
         m.registry().setString("SOFTWARE\\kelvarn", "Licence", "k");
       },
       "Registry key HKLM\\SOFTWARE\\kelvarn: kept: it holds a value "
       "(\"Licence\")"},
      {"a product name too long to read",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // A name of 255 characters does not fit where the run reads it. The value cannot be
         // named, but it is certainly there, so the key is kept just as for a readable one.
         m.registry().setString("SOFTWARE\\Kelvarn\\Products",
                                std::string(255, 'N'), "x");
       },
       "Registry key HKLM\\SOFTWARE\\kelvarn\\Products: kept: it holds a value "
       "whose name is too long to read (error 234: More data is available.)"},
      {"the product list refused",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // 0x20019 is KEY_READ. If the list cannot be opened, nobody can tell whether other
         // products are in it, and the key is kept.
         m.registry().denyAccess("SOFTWARE\\Kelvarn\\Products", 0x20019);
       },
       "Registry key HKLM\\SOFTWARE\\kelvarn\\Products: kept: it did not open "
       "(error 5: Access is denied.)"},
      {"the product entry left",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // The agent's entry survives in the list and alone makes the result incomplete. This
         // machine has registry keys but no files, so the uninstaller's log is missing; that is
         // taken as the trace of an earlier uninstall and not as a failure to start.
         m.faults().fail("RegDeleteValueA", platform::kErrorAccessDenied);
       },
       "Remains: service no, registry tree no, product entry yes, LOG 0 kept, "
       "DRINFO 0 kept, scratch files 0 kept, administration window closed, "
       "outside uninstaller not needed (its log DeIsL1.isu is gone: an "
       "earlier uninstall took it), programs running from the install "
       "directory none",
       {"Result: incomplete: product entry"}},
      {"remains unknown",
       [](test::ProductMachine& m) {
         // Fails both for the removal and for the later look at what remains, so it is never
         // learned whether the service exists. The result says "unknown" instead of treating
         // silence as success.
         m.faults().fail("OpenSCManagerA", platform::kErrorAccessDenied);
         // The agent's key is opened for reading by the remains read only.
         m.faults().setHook([](const fake::Call& call) -> platform::Error {
           // The operation is compared first, so the arguments are looked at only for calls that
           // have them. Key and access together single out this one read; opens of the key with
           // other rights go through.
           const bool agentKeyRead =
               call.op == "RegOpenKeyExA" &&
               call.args.at(0) == "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent" &&
               call.args.at(1) == "0x20019";
           return agentKeyRead ? platform::kErrorAccessDenied : 0;
         });
       },
       "Remains: service unknown (error 5: Access is denied.), registry tree "
       "unknown (error 5: Access is denied.), product entry no, LOG not "
       "cleaned, DRINFO not cleaned, scratch files not cleaned, "
       "administration window closed, outside uninstaller not started, "
       "programs running from the install directory not looked for (no "
       "install directory)",
       {"Result: incomplete: service unknown, registry tree unknown, LOG, "
        "DRINFO, scratch files, outside uninstaller not started"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row begins with a machine that has nothing installed and adds just what it needs. Rows
    // that leave the agent out therefore expect its other parts to be reported as absent.
    auto machine = CleanMachine();
    c.arrange(*machine);
    const std::vector<std::string> lines = RunLines(*machine);
    EXPECT_TRUE(Has(lines, c.line)) << c.line << "\n" << Joined(lines);
    for (const std::string& line : c.more) {
      EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
    }
  }
}

// Without a dialog the services are removed after its line, still named
// before each is touched.
TEST(ReportLines, WithoutTheDialogItsLineComesFirst) {
  auto machine = AgentMachine();
  machine->faults().fail("CreateDialogParamA",
                         fake::kErrorResourceNameNotFound);
  const std::vector<std::string> lines = RunLines(*machine);
  // Fatal when too short, since the second and third lines are read by position. Normally the
  // dialog's line comes after the services, because it is written when the dialog closes. Here it
  // is written when the creation fails, and the removal starts after it.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.at(1).rfind("Progress dialog: could not be created", 0), 0u);
  EXPECT_EQ(lines.at(2), kService + "removing");
  EXPECT_TRUE(Has(lines, kService + "deleted; no message box"));
}

// The reads of what remains ask for the least access and change nothing;
// after them the run only writes its event log entry and lets its
// single-run mutex go.
TEST(ReportLines, TheRemainsReadsOnlyRead) {
  auto machine = AgentMachine();
  // Another product keeps the shared list in place, so the look at the remains can open it and
  // query the agent's own entry there. Without it the open would already end in "not found".
  machine->registry().setString("SOFTWARE\\Kelvarn\\Products", "OtherProduct",
                                "7");
  RunLines(*machine);
  const std::vector<fake::Call>& calls = machine->log().calls();
  // The look at the remains begins where the service manager is opened with 0x1,
  // SC_MANAGER_CONNECT, the least right there is for it. Calls before that point belong to the
  // removal and are not checked here.
  const auto start =
      std::find_if(calls.begin(), calls.end(), [](const fake::Call& call) {
        return call.op == "OpenSCManagerA" && call.args.at(0) == "0x1";
      });
  // Fatal, because the loop below starts from this position.
  ASSERT_NE(start, calls.end());
  std::vector<std::string> reads;
  for (auto call = start; call != calls.end(); ++call) {
    // Writing the report, reading the clock, closing handles and releasing the mutex happen
    // between the reads but change nothing that is examined. Leaving them out makes the remaining
    // list exact, so one additional call fails the test.
    if (call->op != "WriteFile" && call->op != "GetLocalTime" &&
        call->op != "GetTickCount" && call->op != "CloseHandle" &&
        call->op != "ReleaseMutex") {
      reads.push_back(fake::render(*call));
    }
  }
  const std::vector<fake::Call> sources =
      machine->log().calls("DeregisterEventSource");
  ASSERT_EQ(sources.size(), 1u);
  // The handle of the event source differs with the number of handles opened earlier in the run.
  // It is read from the log and put into the expected lines instead of being fixed as a number.
  const std::string source = sources[0].args.at(0);
  // Several results are failures in form but the answer hoped for: 1060 means no such service, 2
  // no such key or value, 18 an empty process list. 0x20119 is the read access 0x20019 with 0x100
  // added for the 64-bit view.
  EXPECT_EQ(
      reads,
      (std::vector<std::string>{
          "OpenSCManagerA(0x1) -> 0",
          "OpenServiceA(Client Agent for Brimvale, 0x4) -> 1060",
          "CloseServiceHandle(SCManager) -> 0",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
          "RegOpenKeyExA(HKLM\\SOFTWARE\\kelvarn\\brimvaleagent, "
          "0x20019) -> 2",
          // The 64-bit view, with KEY_WOW64_64KEY.
          "RegOpenKeyExA(HKLM\\SOFTWARE\\kelvarn\\brimvaleagent, "
          "0x20119) -> 2",
          "RegOpenKeyExA(HKLM\\SOFTWARE\\Kelvarn\\Products, 0x20019) -> "
          "0",
          "RegQueryValueExA(HKLM\\SOFTWARE\\Kelvarn\\Products, "
          "RaviraZizavUV, null) -> 2",
          "RegCloseKey(HKLM\\SOFTWARE\\Kelvarn\\Products) -> 0",
          "RegOpenKeyExA(HKLM\\SOFTWARE\\Kelvarn\\Products, 0x20119) -> "
          "2",
          "LoadStringW(10066) -> 0",
          "FindWindowA(Zavovu Zerav ovi Rudavod OV Admin) -> 0",
          // Not found: whether this desktop is one a user sees.
          "GetCurrentProcessId() -> 0",
          "ProcessIdToSessionId(4242) -> 0",
          "GetProcessWindowStation() -> 0",
          "GetUserObjectInformationW(0x7C, 1) -> 0",
          // The programs that run from the install directory: the
          // list, then the directory opened to read its attributes
          // and final path alone.
          "CreateToolhelp32Snapshot(0x2, 0) -> 0",
          "GetCurrentProcessId() -> 0",
          "Process32FirstW(0x1088) -> 18",
          "RegisterEventSourceW((null), UninstallAgent) -> 0",
          "ReportEventW(" + source +
              ", 0x4, 0, 7100, complete, 1, 1.0.0.1, "
              "C:\\windows\\Temp\\UninstallAgent-20240517-140309-4242.log, "
              "Result: complete) -> 0",
          "DeregisterEventSource(" + source + ") -> 0",
          // The summary file, created new beside the report.
          "CreateFileW(C:\\windows\\Temp\\UninstallAgent-20240517-140309-"
          "4242.json, 0x40000000, 0x1, 1, 0x200080) -> 0",
      }))
      << machine->log().text();
  EXPECT_EQ(machine->openHandleCount(), 0u);
}

}  // namespace

namespace {

// What the cleanup keeps is counted and named with its reason: a file in
// use, a read-only one, a link whose removal fails, and the directories
// they keep; the list is bounded.
TEST(ReportLines, TheCleanupNamesWhatItKeptAndWhy) {
  auto machine = AgentMachine();
  const std::string log = std::string(test::kInstallPath) + "\\LOG";
  // Three entries that resist for different reasons are added beside the agent's own log file: one
  // held open, one read-only, and a link whose removal will be refused. Each must be reported with
  // its own reason.
  machine->files().addFile(log + "\\held.log");
  machine->files().holdOpen(log + "\\held.log");
  machine->files().addFile(log + "\\locked.log");
  machine->files().setReadOnly(log + "\\locked.log");
  machine->files().addDirectory("C:\\Outside");
  // Lies behind the link. It must survive even though the link is in a directory being cleared,
  // which shows that the cleanup does not follow links.
  machine->files().addFile("C:\\Outside\\precious.txt");
  machine->files().addDirectoryLink(log + "\\outside", "C:\\Outside");
  machine->files().linkRemovalRefused(true);
  // Twelve files in use, more than the report will name. The listing stops after ten and sums up
  // the rest, as the "... and 2 more" below shows.
  for (int i = 0; i < 12; ++i) {
    const std::string name = std::to_string(i) + ".log";
    machine->files().addFile(std::string(test::kInstallPath) + "\\" + name);
    machine->files().holdOpen(std::string(test::kInstallPath) + "\\" + name);
  }
  const std::vector<std::string> lines = RunLines(*machine);
  const std::string inUse =
      " (in use (error 32: The process cannot access the file because it "
      "is being used by another process.))";
  // The agent's own log is the one file deleted. Kept are held.log and locked.log as files, and as
  // directories the link and LOG itself, which cannot go while anything is in it.
  EXPECT_TRUE(Has(lines,
                  "  LOG: 1 file and 0 directories deleted, 2 files "
                  "and 2 directories kept"))
      << Joined(lines);
  // The last entry is the LOG directory: it has no obstacle of its own and is kept only because of
  // what stayed inside, so its reason differs from that of its contents.
  for (const std::string& kept : {
           "    kept: " + log + ("\\held.log" + inUse),
           "    kept: " + log +
               "\\locked.log (read-only (error 5: Access is "
               "denied.))",
           "    kept: " + log +
               "\\outside (a link, not removed (error 145: "
               "The directory is not empty.))",
           "    kept: " + log +
               " (something in it stayed (error 145: The "
               "directory is not empty.))",
       }) {
    EXPECT_TRUE(Has(lines, kept)) << kept << "\n" << Joined(lines);
  }
  EXPECT_TRUE(Has(lines,
                  "  scratch files (*.tmp, *.log): 1 file deleted, "
                  "12 files kept"))
      << Joined(lines);
  // The count of kept files in the line above stays complete at 12; only the naming is cut off, 12
  // - 10 = 2.
  EXPECT_TRUE(Has(lines, "    kept: ... and 2 more")) << Joined(lines);
  EXPECT_TRUE(machine->files().exists("C:\\Outside\\precious.txt"));
}

}  // namespace

namespace {

// A fault that refuses the listing of one directory (access denied), and
// nothing else.
fake::Faults::Hook ListingRefused(const std::string& directory) {
  return [directory](const fake::Call& call) -> platform::Error {
    return call.op == "GetFileInformationByHandleEx" &&
                   call.args.at(0) == directory &&
                   call.args.at(1) == "FileFullDirectoryRestartInfo"
               ? platform::kErrorAccessDenied
               : platform::kErrorSuccess;
  };
}

// Each cleanup line says exactly what stood there and what came of it.
TEST(ReportLines, TheCleanupLinesSayWhatStoodThere) {
  const std::string log = std::string(test::kInstallPath) + "\\LOG";
  // A line in the table that ends in a space is only a beginning, and the loop below compares it
  // as a prefix. The others must match in full.
  struct Case {
    const char* what;
    std::function<void(test::ProductMachine&)> arrange;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no install directory at all",
       [](test::ProductMachine& m) {
         // The registry points to a directory that does not exist. Nothing to clean is as good as
         // cleaned, so the result is complete.
         test::AddAgentRegistry(m.registry(), "C:\\Missing");
       },
       {"  LOG: not present", "  DRINFO: not present",
        "  scratch files (*.tmp, *.log): 0 files deleted, 0 files kept",
        "Result: complete"}},
      {"LOG is a file",
       [&](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // A file that happens to be called LOG is not what the cleanup is for, so it is reported
         // and left.
         m.files().addFile(log);
       },
       {"  LOG: a file, not a directory; kept", "  DRINFO: not present"}},
      {"LOG is a link",
       [&](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         m.files().addDirectory("C:\\Elsewhere");
         // If the link were followed, this file would be deleted as part of LOG. Only the link
         // itself may go.
         m.files().addFile("C:\\Elsewhere\\precious.txt");
         m.files().addDirectoryLink(log, "C:\\Elsewhere");
       },
       {"  LOG: a directory link; the link removed, where it leads "
        "untouched"}},
      {"LOG is a link whose removal fails",
       [&](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         m.files().addDirectory("C:\\Elsewhere");
         m.files().addFile("C:\\Elsewhere\\precious.txt");
         m.files().addDirectoryLink(log, "C:\\Elsewhere");
         // With the link still there the cleanup is unfinished. The install path therefore stays
         // in the registry, as the result line says, or the next run would not know where to
         // continue.
         m.files().linkRemovalRefused(true);
       },
       {"  LOG: a directory link, not removed (error 145: The directory is "
        "not empty.); where it leads untouched",
        "Result: incomplete: registry install path (kept for the next run), "
        "LOG"}},
      {"a directory that cannot be listed",
       [&](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         m.files().addFile(log + "\\closed\\secret.log");
         // The file inside is never seen, so it is not counted: 0 files kept. The two directories
         // kept are closed, which could not be listed, and LOG, which is not empty because of it.
         m.faults().setHook(ListingRefused(log + "\\closed"));
       },
       {"  LOG: 0 files and 0 directories deleted, 0 files and 2 "
        "directories kept",
        "    kept: " + log +
            "\\closed (its entries could not be listed (error 5: Access is "
            "denied.))",
        "    kept: " + log +
            " (something in it stayed (error 145: The directory is not "
            "empty.))"}},
      {"a scratch search that fails",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         m.files().addDirectory(test::kInstallPath);
         // Refuses the listing of the install directory itself. The zeros alone would look like a
         // clean directory, so the line must also say that the search did not get through.
         m.faults().setHook(ListingRefused(test::kInstallPath));
       },
       {"  scratch files (*.tmp, *.log): could not all be searched (error 5: "
        "Access is denied.); 0 files deleted, 0 files kept"}},
      {"a deletion refused for another reason: one pair of parentheses",
       [&](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         m.files().addFile(log + "\\odd.log");
         // An error with no message text in the fake. The reason is then the bare number, which
         // must not be wrapped in a second pair of parentheses.
         m.faults().fail("NtCreateFile", 1117, "odd.log");
       },
       {"    kept: " + log + "\\odd.log (error 1117)"}},
      {"an entry past the system's path limit",
       [&](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         std::string deep = log;
         // Starts at the 12 characters of C:\Agent\LOG and adds 251 per level until at least 32467
         // are reached: 130 levels, 12 + 130 * 251 = 32642. The file below adds another 251 for
         // 32893, past the limit of 32767, while its directories are still within it.
         while (deep.size() < 32767 - 300) {
           deep += "\\" + std::string(250, 'd');
         }
         m.files().addFile(deep + "\\" + std::string(250, 'f'));
       },
       {"  LOG: 0 files and 0 directories deleted, 1 file and "}},
      {"a share's install directory keeps its leading backslashes",
       [](test::ProductMachine& m) {
         // The first two backslashes belong to a share's path, and losing one would turn it into a
         // different path. Holding the file open makes the report print the path of a kept entry
         // as well as the heading.
         test::AddAgentRegistry(m.registry(), "\\\\server\\share\\Agent");
         m.files().addFile("\\\\server\\share\\Agent\\LOG\\held.log");
         m.files().holdOpen("\\\\server\\share\\Agent\\LOG\\held.log");
       },
       {"Install directory cleanup: \\\\server\\share\\Agent",
        "    kept: \\\\server\\share\\Agent\\LOG\\held.log (in use (error 32: "
        "The process cannot access the file because it is being used by "
        "another process.))"}},
      {"an install directory that is a link to the drive's root",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry(), "C:\\AgentLink");
         // These three lie in the root and have just the names the cleanup looks for. They would
         // be deleted if the link's own path were judged instead of the place it leads to.
         m.files().addFile("C:\\LOG\\system.log");
         m.files().addFile("C:\\DRINFO\\disk.inf");
         m.files().addFile("C:\\boot.log");
         m.files().addDirectoryLink("C:\\AgentLink", "C:\\");
       },
       {"Install directory cleanup: skipped: C:\\AgentLink leads to C:\\, a "
        "drive's or a share's root",
        "Result: incomplete: LOG, DRINFO, scratch files, outside uninstaller "
        "not started"}},
      {"an install directory below a link to the drive's root",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry(), "C:\\Via\\Agent");
         m.files().addFile("C:\\Agent\\LOG\\old.log");
         // The link leads to the root, but the install directory below it is really C:\Agent, an
         // ordinary directory. Only where the whole path ends up counts, so this one is cleaned.
         m.files().addDirectoryLink("C:\\Via", "C:\\");
       },
       {"Install directory cleanup: C:\\Via\\Agent",
        "  LOG: 1 file and 1 directory deleted, 0 files and 0 directories "
        "kept"}},
      {"not an absolute path",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry(), "Agent\\Files");
       },
       {"Install directory cleanup: skipped: \"Agent\\Files\" is not an "
        "absolute path"}},
      {"a path that cannot be resolved",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry());
         // When the path cannot be resolved, it cannot be shown to be something other than a root.
         // The cleanup is skipped for that reason instead of going ahead with the path as written.
         m.faults().fail("GetFullPathNameW", platform::kErrorInvalidParameter);
       },
       {"Install directory cleanup: skipped: \"C:\\Agent\" could not be "
        "resolved (error 87: The parameter is incorrect.)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = CleanMachine();
    c.arrange(*machine);
    const std::vector<std::string> lines = RunLines(*machine);
    // Nothing at the drive's root is ever touched.
    for (const char* kept :
         {"C:\\LOG\\system.log", "C:\\DRINFO\\disk.inf", "C:\\boot.log"}) {
      // Only one row plants these files, and it is recognised by a part of its title. There they
      // must still exist; in the other rows they were never there and must not appear. Changing
      // that title breaks the check. The row with a link above the install directory does not
      // contain these words.
      EXPECT_EQ(machine->files().exists(kept),
                std::string(c.what).find("is a link to the drive") !=
                    std::string::npos)
          << kept;
    }
    for (const std::string& line : c.lines) {
      // Looks at the last character, so a line in the table must not be empty. The prefix form
      // serves the path limit row, which fixes the file counts and leaves the number of kept
      // directories open.
      const bool prefix = line.back() == ' ';
      const bool found = prefix ? std::any_of(lines.begin(), lines.end(),
                                              [&](const std::string& l) {
                                                return l.rfind(line, 0) == 0;
                                              })
                                : Has(lines, line);
      EXPECT_TRUE(found) << line << "\n" << Joined(lines);
    }
  }
}

}  // namespace
