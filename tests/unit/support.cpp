#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "agent_keys.h"
#include "app/uninstall_app.h"
#include "frame/app.h"
#include "product/constants.h"
#include "product/resource_ids.h"
#include "product/strings.h"

namespace test {

// ProductMachine's constructor calls this, so the strings are in place before AgentMachine or
// CleanMachine adds anything else.
void LoadProductStrings(fake::FakeDesktop& desktop) {
  desktop.setString(IDS_DELETE_SERVICE_FAILED, TEXT_DELETE_SERVICE_FAILED);
  desktop.setString(IDS_WARNING, TEXT_WARNING);
  desktop.setString(IDS_AGENT_RUNNING, TEXT_AGENT_RUNNING);
  desktop.setString(IDS_AGENT_SERVICE, TEXT_AGENT_SERVICE);
  desktop.setString(IDS_ADMIN_WINDOW_TITLE, TEXT_ADMIN_WINDOW_TITLE);
  desktop.setString(IDS_UNINSTALLER_EXE, TEXT_UNINSTALLER_EXE);
  desktop.setString(IDS_USAGE, TEXT_USAGE);
}

void AddAgentRegistry(fake::FakeRegistry& registry,
                      const std::string& installPath, fake::RegistryView view) {
  const std::string version = test::kCurrentVersionKey;
  registry.setString(version + "\\common", "Path", installPath, view);
  registry.createKey(version + "\\Compression\\pkw", view);
  registry.createKey(version + "\\Encryption\\FW", view);
  registry.createKey(version + "\\parameters", view);
  registry.setString(test::kProductsKey, test::kProductEntry, "1", view);
}

std::unique_ptr<ProductMachine> CleanMachine() {
  auto machine = std::make_unique<ProductMachine>();
  machine->files().addDirectory(kTemp);
  return machine;
}

std::unique_ptr<ProductMachine> AgentMachine(const AgentOptions& options) {
  auto machine = std::make_unique<ProductMachine>();
  if (options.temporaryDirectory) {
    machine->files().addDirectory(kTemp);
  }
  if (options.adminWindow) {
    machine->desktop().addWindow(kAdminTitle);
  }
  if (options.service) {
    machine->services().add(kAgentService, *options.service);
  }
  if (options.installPath) {
    AddAgentRegistry(machine->registry(), *options.installPath);
  }
  // With no installPath the registry tree is left out, yet the files still go below kInstallPath:
  // this is how a test gets an agent's files without its registry records.
  const std::string root =
      options.installPath ? *options.installPath : kInstallPath;
  // "LOG\\agent.log" becomes "C:\\Agent\\LOG\\agent.log" with the default path. The root must come
  // without a trailing backslash, as one is put in here.
  const auto below = [&root](const std::string& file) {
    std::string path = root;
    path += '\\';
    path += file;
    return path;
  };
  for (const std::string& file : options.files) {
    machine->files().addFile(below(file));
  }
  // Held names are given relative to the root like those in files, and the files are added first
  // so that there is something to hold.
  for (const std::string& file : options.heldOpen) {
    machine->files().holdOpen(below(file));
  }
  return machine;
}

std::unique_ptr<ProductMachine> ServiceRunsOn() {
  fake::ServiceBehaviour refuses;
  refuses.acceptsStop = false;
  return AgentMachine({.service = refuses});
}

std::unique_ptr<ProductMachine> FileInUse() {
  return AgentMachine(
      {.files = {"LOG\\agent.log", "LOG\\held.log", "DeIsL1.isu"},
       .heldOpen = {"LOG\\held.log"}});
}

std::unique_ptr<ProductMachine> HeldOff() {
  auto machine = AgentMachine();
  machine->synchronization().anotherProcessTakes(product::kSingleRunMutexName,
                                                 product::kSingleRunMutexSddl);
  return machine;
}

// The manager has to be opened first, because its handle is an argument of the second call. The
// members are declared in the same order, so on destruction the service handle goes before the
// manager it was opened from.
OpenedService::OpenedService(fake::Machine& machine)
    : manager(machine.services()), service(machine.services()) {
  EXPECT_EQ(machine.services().openSCManager(platform::kScManagerAllAccess,
                                             manager.receive()),
            0u);
  EXPECT_EQ(machine.services().openService(manager.get(), kAgentService,
                                           platform::kServiceAllAccess,
                                           service.receive()),
            0u);
}

report::Report StartStepReport(fake::Machine& machine) {
  report::Report report = report::StartReport(
      machine.newFiles(), machine.systemInfo(), machine.clock());
  EXPECT_TRUE(report.Active());
  return report;
}

namespace {

// The length of the "+S.mmm " time a timed line starts with; 0 for none.
std::size_t TimeLength(const std::string& line) {
  // For "+0.123 go" the digits start at 1 and the scan stops at the dot, at 2; line[6] is the
  // space, and the length is 2 + 5 = 7. There may be several digits before the dot but there must
  // be exactly three after it.
  std::size_t at = 0;
  if (line.empty() || line[at++] != '+') {
    return 0;
  }
  const std::size_t digits = at;
  // The cast matters: isdigit is undefined for a negative char, which a byte beyond ASCII can be.
  while (at < line.size() &&
         std::isdigit(static_cast<unsigned char>(line[at]))) {
    ++at;
  }
  // The size test stands before the reads of line[at] and line[at + 4], so a short line gives 0
  // and is not read past its end.
  if (at == digits || at + 5 > line.size() || line[at] != '.' ||
      line[at + 4] != ' ') {
    return 0;
  }
  for (std::size_t i = at + 1; i < at + 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
      return 0;
    }
  }
  return at + 5;
}

}  // namespace

std::vector<std::string> ReportLines(fake::Machine& machine) {
  // A report that does not exist and one that is empty both end as no lines, without a failure
  // here; callers that need lines check the count themselves.
  std::string content = machine.newFiles().content(kReportPath).value_or("");
  if (content.empty()) {
    return {};
  }
  EXPECT_EQ(content.rfind(kByteOrderMark, 0), 0u) << "no byte-order mark";
  if (content.rfind(kByteOrderMark, 0) == 0) {
    content.erase(0, std::string_view(kByteOrderMark).size());
  }
  std::vector<std::string> lines;
  // A line counts once its "\r\n" is found, so text after the last line break is not returned. The
  // search goes on at end + 2, past both characters.
  for (std::size_t at = 0, end;
       (end = content.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = content.substr(at, end - at);
    // The index of the line about to be added is lines.size(), so the header's lines, 0 to 11,
    // keep their text and the time is looked for from index 12 on. With a time length of 0 the
    // erase removes nothing and the line is kept whole.
    if (lines.size() >= kHeaderLines) {
      const std::size_t time = TimeLength(line);
      EXPECT_NE(time, 0u) << "a line without its time: " << line;
      line.erase(0, time);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> StepLines(fake::Machine& machine) {
  std::vector<std::string> lines = ReportLines(machine);
  EXPECT_GE(lines.size(), kHeaderLines) << Joined(lines);
  if (lines.size() < kHeaderLines) {
    return {};
  }
  return {lines.begin() + kHeaderLines, lines.end()};
}

std::vector<std::string> RunLines(fake::Machine& machine) {
  EXPECT_EQ(RunProgram(machine), 1);
  const std::vector<std::string> lines = ReportLines(machine);
  EXPECT_GT(lines.size(), kHeaderLines + 1 + kClosingLines) << Joined(lines);
  if (lines.size() <= kHeaderLines + 1 + kClosingLines) {
    return {};
  }
  EXPECT_EQ(lines.at(kHeaderLines), kSingleRunLine) << Joined(lines);
  const std::size_t closing = lines.size() - kClosingLines;
  EXPECT_EQ(lines[closing].rfind("Event log: ", 0), 0u) << Joined(lines);
  EXPECT_EQ(lines[closing + 1].rfind("Exit status: 1 (", 0), 0u)
      << Joined(lines);
  EXPECT_EQ(lines[closing + 2].rfind("Summary file: ", 0), 0u) << Joined(lines);
  EXPECT_EQ(lines[closing + 3].rfind("Summary: ", 0), 0u) << Joined(lines);
  EXPECT_EQ(lines.back().rfind("Finished: ", 0), 0u) << Joined(lines);
  return {lines.begin() + kHeaderLines + 1,
          lines.begin() + static_cast<std::ptrdiff_t>(closing)};
}

bool IsReportCall(const fake::Call& call) {
  static const std::set<std::string> kOps = {
      "GetLocalTime",        "GetCurrentProcessId", "GetTempPathW",
      "CreateFileW",         "WriteFile",           "GetComputerNameW",
      "GetUserNameW",        "GetModuleFileNameW",  "FormatMessageW",
      "MultiByteToWideChar", "GetSystemTime",       "GetTokenInformation",
      "IsWow64Process",      "RtlGetVersion",       "GetCommandLineW"};
  // CloseHandle is shared with other code, so it counts just when its logged argument is "file";
  // the names in kOps count whatever their arguments.
  return kOps.count(call.op) != 0 ||
         (call.op == "CloseHandle" && call.args.at(0) == "file");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int RunProgram(fake::Machine& machine) {
  CUninstallApp app;
  platform::Platform platform = machine.platform();
  return frame::Run(app, platform);
}

int RunInFrame(fake::Machine& machine,
               const std::function<void(frame::CWinApp&)>& body) {
  // A local class cannot use the enclosing function's parameters, so body is handed over as a
  // pointer. It must be set before frame::Run, since InitInstance calls through it, and it stays
  // valid because the caller's function outlives this call.
  struct InFrame : frame::CWinApp {
    const std::function<void(frame::CWinApp&)>* body = nullptr;
    bool InitInstance() override {
      (*body)(*this);
      return false;
    }
  } app;
  app.body = &body;
  platform::Platform platform = machine.platform();
  return frame::Run(app, platform);
}

long FirstCall(const fake::CallLog& log, const std::string& op,
               const std::string& argContains) {
  const std::vector<fake::Call>& calls = log.calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::vector<std::string>& args = calls[i].args;
    // The empty argContains is tested on its own because any_of finds nothing in an empty list:
    // without that test, a call logged with no arguments could not be found by op alone.
    if (calls[i].op == op &&
        (argContains.empty() ||
         std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
           return arg.find(argContains) != std::string::npos;
         }))) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

std::vector<std::string> CallArgs(const fake::CallLog& log,
                                  const std::string& op) {
  std::vector<std::string> result;
  for (const fake::Call& call : log.calls(op)) {
    std::string joined;
    for (const std::string& arg : call.args) {
      // The separator is chosen by whether text was already gathered, so "a" and "b" give "a b"
      // with no space at either end.
      joined += (joined.empty() ? "" : " ") + arg;
    }
    result.push_back(joined);
  }
  return result;
}

std::vector<std::string> WindowMoves(const fake::CallLog& log) {
  std::vector<std::string> moves = CallArgs(log, "SetWindowPos");
  // The flags are looked for in the joined text, as CallArgs no longer keeps the arguments apart.
  std::erase_if(moves, [](const std::string& args) {
    return args.find("SWP_HIDEWINDOW") != std::string::npos;
  });
  return moves;
}

long FirstCallOn(const fake::CallLog& log, const std::string& op,
                 const std::string& first) {
  const std::vector<fake::Call>& calls = log.calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The match is on the whole argument: "C:\\Agent" does not find a call on "C:\\Agent\\LOG",
    // which FirstCall would. The emptiness test guards args[0].
    if (calls[i].op == op && !calls[i].args.empty() &&
        calls[i].args[0] == first) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

std::vector<std::string> Listed(const fake::CallLog& log) {
  std::vector<std::string> paths;
  for (const fake::Call& call : log.calls("GetFileInformationByHandleEx")) {
    // Counting the restart request gives one entry for a listing, however many further calls it
    // takes to read on. A directory listed anew appears again.
    if (call.args.at(1) == "FileFullDirectoryRestartInfo") {
      paths.push_back(call.args.at(0));
    }
  }
  return paths;
}

std::vector<std::string> AskedToGo(const fake::CallLog& log) {
  std::vector<std::string> paths;
  // One pass over the whole log keeps the two kinds of request in the order they were made; two
  // passes by op would lose it. Requests are listed whether or not they succeeded.
  for (const fake::Call& call : log.calls()) {
    if (call.op == "SetFileInformationByHandle" &&
        call.args.at(2) == "delete") {
      paths.push_back(call.args.at(0));
    }
    // The options are logged as hexadecimal text such as "0x4021", and stoul in base 16 accepts
    // the prefix. The entry is named relative to its root, so "C:\\Agent" and "LOG" are joined to
    // "C:\\Agent\\LOG".
    if (call.op == "NtCreateFile" && (std::stoul(call.args.at(5), nullptr, 16) &
                                      platform::kFileDeleteOnClose) != 0) {
      paths.push_back(call.args.at(0) + "\\" + call.args.at(1));
    }
  }
  return paths;
}

}  // namespace test
