// Machines for the program's tests: the product's string table, the agent's
// registry tree and a way to run the whole program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake/machine.h"
#include "frame/app.h"
#include "platform/handles.h"
#include "report/report.h"

namespace test {

inline constexpr const char* kInstallPath = "C:\\Agent";
inline constexpr const char* kAgentService = "Client Agent for Brimvale";
inline constexpr const char* kAdminTitle = "Zavovu Zerav ovi Rudavod OV Admin";

// The texts of the program's string table.
void LoadProductStrings(fake::FakeDesktop& desktop);
// The agent's registry tree, with "Path" set to installPath, and the
// product list holding this product's entry, in the view given.
void AddAgentRegistry(fake::FakeRegistry& registry,
                      const std::string& installPath = kInstallPath,
                      fake::RegistryView view = fake::RegistryView::k32);
// A machine holding the product's strings.
struct ProductMachine : fake::Machine {
  ProductMachine() { LoadProductStrings(desktop()); }
};
// The temporary directory and the report a run on the fake machine writes
// there (its local time and process id are the fake's).
inline constexpr const char* kTemp = "C:\\windows\\Temp";
inline constexpr const char16_t* kReportPath =
    u"C:\\windows\\Temp\\UninstallAgent-20240517-140309-4242.log";
// The lines of the report's header, which starts with the byte-order mark.
inline constexpr std::size_t kHeaderLines = 12;
inline constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
// The line after the header of a run that no other run held up.
inline constexpr const char* kSingleRunLine =
    "Single run: no other run on this machine";

// A machine with the agent installed, each part as chosen.
struct AgentOptions {
  // The agent's service; by default it stops through stop-pending in
  // 300 ms, raising its checkpoint every 100 ms.
  std::optional<fake::ServiceBehaviour> service = fake::ServiceBehaviour{
      .stopDurationMs = 300, .waitHintMs = 1000, .checkPointEveryMs = 100};
  bool adminWindow = true;
  // The agent's registry tree with this "Path"; none when empty.
  std::optional<std::string> installPath = kInstallPath;
  // Files below the install path, and those of them held open.
  std::vector<std::string> files = {"LOG\\agent.log", "DRINFO\\disk.inf",
                                    "DeIsL1.isu", "run.tmp"};
  std::vector<std::string> heldOpen;
  bool temporaryDirectory = true;
};
std::unique_ptr<ProductMachine> AgentMachine(const AgentOptions& options = {});
// The temporary directory and nothing of the agent.
std::unique_ptr<ProductMachine> CleanMachine();
// An agent whose service does not accept the stop: deleted while it runs,
// it goes at the next restart.
std::unique_ptr<ProductMachine> ServiceRunsOn();
// An agent with a file in use in LOG, which stays.
std::unique_ptr<ProductMachine> FileInUse();
// An agent, and another run that holds the machine past the bound.
std::unique_ptr<ProductMachine> HeldOff();

// The agent's service opened with all access, both handles closed when it
// goes out of scope.
struct OpenedService {
  explicit OpenedService(fake::Machine& machine);
  platform::ScManagerOwner manager;
  platform::ServiceOwner service;
};

// A report created as a run creates it, for a step run on its own.
report::Report StartStepReport(fake::Machine& machine);
// Every line of the report at kReportPath, without its byte-order mark and,
// after the header, without the time each line starts with (checked
// there); none when there is none.
std::vector<std::string> ReportLines(fake::Machine& machine);
// The lines a step wrote after the header of a StartStepReport report.
std::vector<std::string> StepLines(fake::Machine& machine);
// Runs the program; the lines of its steps, between the single-run line
// and the closing lines (the event log's, the exit status's and the
// finishing line), with the exit status 1, the single-run line (no other
// run) and the closing lines checked.
std::vector<std::string> RunLines(fake::Machine& machine);
// The report's closing lines, one after another: the event log's line,
// "Exit status: ...", "Summary file: ...", "Summary: ..." and
// "Finished: ..."; checked to be there.
inline constexpr std::size_t kClosingLines = 5;
// Whether the call is one of the report's own: its file, its writes and
// the facts of its header (the tick count it times its lines by is read by
// other steps too, and is not one).
bool IsReportCall(const fake::Call& call);
// The lines, one per line, for a failure message.
std::string Joined(const std::vector<std::string>& lines);
// Whether line is one of lines.
bool Has(const std::vector<std::string>& lines, const std::string& line);

// Runs the program from its entry to its exit; returns the exit status.
int RunProgram(fake::Machine& machine);
// Runs body inside the frame on the machine, as the program's own code
// runs (the application's platform and title set); returns the exit status.
int RunInFrame(fake::Machine& machine,
               const std::function<void(frame::CWinApp&)>& body);

// The indices in the log of the first call of op whose rendered arguments
// contain argContains, or -1.
long FirstCall(const fake::CallLog& log, const std::string& op,
               const std::string& argContains = {});
// The calls of op, each as "arg0 arg1 ...".
std::vector<std::string> CallArgs(const fake::CallLog& log,
                                  const std::string& op);
// The SetWindowPos calls that move a window (not those that hide one), each
// as "window x y".
std::vector<std::string> WindowMoves(const fake::CallLog& log);
// The index in the log of the first call of op whose first argument is
// exactly first, or -1.
long FirstCallOn(const fake::CallLog& log, const std::string& op,
                 const std::string& first);
// The handle-based removal as the log shows it, each a list of the paths
// (as set up, "C:\Agent\LOG") in call order: the directories whose
// listing was started, and the entries asked to go (their disposition set,
// or opened to be deleted on close).
std::vector<std::string> Listed(const fake::CallLog& log);
std::vector<std::string> AskedToGo(const fake::CallLog& log);

}  // namespace test
