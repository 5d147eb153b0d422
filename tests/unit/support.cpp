#include "support.h"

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

long FirstCallOn(const fake::CallLog& log, const std::string& op,
                 const std::string& first) {
  const std::vector<fake::Call>& calls = log.calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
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
    if (call.args.at(1) == "FileFullDirectoryRestartInfo") {
      paths.push_back(call.args.at(0));
    }
  }
  return paths;
}

std::vector<std::string> AskedToGo(const fake::CallLog& log) {
  std::vector<std::string> paths;
  for (const fake::Call& call : log.calls()) {
    if (call.op == "SetFileInformationByHandle" &&
        call.args.at(2) == "delete") {
      paths.push_back(call.args.at(0));
    }
    if (call.op == "NtCreateFile" && (std::stoul(call.args.at(5), nullptr, 16) &
                                      platform::kFileDeleteOnClose) != 0) {
      paths.push_back(call.args.at(0) + "\\" + call.args.at(1));
    }
  }
  return paths;
}

}  // namespace test
