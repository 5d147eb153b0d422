#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "agent_keys.h"
#include "app/uninstall_app.h"
#include "frame/app.h"
#include "product/resource_ids.h"
#include "product/strings.h"

namespace test {

void LoadProductStrings(fake::FakeDesktop& desktop) {
  desktop.setString(IDS_DELETE_SERVICE_FAILED, TEXT_DELETE_SERVICE_FAILED);
  desktop.setString(IDS_WARNING, TEXT_WARNING);
  desktop.setString(IDS_AGENT_RUNNING, TEXT_AGENT_RUNNING);
  desktop.setString(IDS_AGENT_SERVICE, TEXT_AGENT_SERVICE);
  desktop.setString(IDS_ADMIN_WINDOW_TITLE, TEXT_ADMIN_WINDOW_TITLE);
  desktop.setString(IDS_UNINSTALLER_EXE, TEXT_UNINSTALLER_EXE);
}

void AddAgentRegistry(fake::FakeRegistry& registry,
                      const std::string& installPath) {
  const std::string version = test::kCurrentVersionKey;
  registry.setString(version + "\\common", "Path", installPath);
  registry.createKey(version + "\\Compression\\pkw");
  registry.createKey(version + "\\Encryption\\FW");
  registry.createKey(version + "\\parameters");
  registry.setString(test::kProductsKey, test::kProductEntry, "1");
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
  const std::string root =
      options.installPath ? *options.installPath : kInstallPath;
  for (const std::string& file : options.files) {
    machine->files().addFile(root + "\\" + file);
  }
  for (const std::string& file : options.heldOpen) {
    machine->files().holdOpen(root + "\\" + file);
  }
  return machine;
}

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
  report::Report report =
      report::StartReport(machine.newFiles(), machine.systemInfo());
  EXPECT_TRUE(report.active());
  return report;
}

std::vector<std::string> ReportLines(fake::Machine& machine) {
  const std::string content =
      machine.newFiles().content(kReportPath).value_or("");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end;
       (end = content.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(content.substr(at, end - at));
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
  EXPECT_GT(lines.size(), kHeaderLines + 2) << Joined(lines);
  if (lines.size() <= kHeaderLines + 2) {
    return {};
  }
  EXPECT_EQ(lines.at(kHeaderLines), kSingleRunLine) << Joined(lines);
  EXPECT_EQ(lines.back().rfind("Finished: ", 0), 0u) << Joined(lines);
  return {lines.begin() + kHeaderLines + 1, lines.end() - 1};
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
      joined += (joined.empty() ? "" : " ") + arg;
    }
    result.push_back(joined);
  }
  return result;
}

}  // namespace test
