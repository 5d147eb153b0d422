// Machines for the program's tests: the product's string table, the agent's
// registry tree and a way to run the whole program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fake/machine.h"
#include "frame/app.h"

namespace test {

inline constexpr const char* kInstallPath = "C:\\Agent";
inline constexpr const char* kAgentService = "Client Agent for Brimvale";
inline constexpr const char* kAdminTitle = "Zavovu Zerav ovi Rudavod OV Admin";

// The texts of the program's string table.
void LoadProductStrings(fake::FakeDesktop& desktop);
// The agent's registry tree, with "Path" set to installPath, and the
// product list holding this product's entry.
void AddAgentRegistry(fake::FakeRegistry& registry,
                      const std::string& installPath = kInstallPath);
// A machine holding the product's strings.
struct ProductMachine : fake::Machine {
  ProductMachine() { LoadProductStrings(desktop()); }
};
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
