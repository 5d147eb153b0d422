// The run's verdict, its last two report lines, where one step fell short
// and the others did their part: what the administrator and a deployment
// rule read, beside what is really left on the machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "support.h"

namespace {

using test::AgentMachine;
using test::Joined;
using test::RunLines;

const std::string kAgentDirectory = test::kInstallPath;

// The paths at and below the install directory.
std::vector<std::string> InstallDirectoryEntries(fake::Machine& machine) {
  std::vector<std::string> entries;
  for (const std::string& entry : machine.files().snapshot()) {
    if (entry.rfind(kAgentDirectory, 0) == 0) {
      entries.push_back(entry);
    }
  }
  return entries;
}

struct ShortfallCase {
  const char* what;
  std::function<void(test::ProductMachine&)> arrange;
  const char* remains;
  const char* result;
  // What the machine holds after the run, given the install directory's
  // entries before it; nothing more to check when null.
  std::function<void(test::ProductMachine&,
                     const std::vector<std::string>& before)>
      check;
};

TEST(RunVerdict, AStepThatFellShortMakesTheRunIncomplete) {
  const ShortfallCase cases[] = {
      {"the outside uninstaller refused to start",
       [](test::ProductMachine& m) {
         m.faults().fail("CreateProcessW", platform::kErrorAccessDenied);
       },
       "Remains: service no, registry tree no, product entry no, LOG 0 kept, "
       "DRINFO 0 kept, scratch files 0 kept, administration window closed, "
       "outside uninstaller not started, programs running from the install "
       "directory none",
       "Result: incomplete: outside uninstaller not started", nullptr},
      {"a scratch file held open",
       [](test::ProductMachine& m) {
         m.files().holdOpen(kAgentDirectory + "\\run.tmp");
       },
       "Remains: service no, registry tree install path kept for the next "
       "run, product entry no, LOG 0 kept, DRINFO 0 kept, scratch files 1 "
       "kept, administration window closed, outside uninstaller started, "
       "programs running from the install directory none",
       "Result: incomplete: registry install path (kept for the next run), "
       "scratch files",
       [](test::ProductMachine& m, const std::vector<std::string>&) {
         EXPECT_TRUE(m.files().exists(kAgentDirectory + "\\run.tmp"));
         EXPECT_FALSE(m.files().exists(kAgentDirectory + "\\LOG"));
       }},
      // The agent's tree in both views, its deletion refused in the 64-bit
      // one: the part left is named with its view.
      {"the tree in the 64-bit view could not be deleted",
       [](test::ProductMachine& m) {
         test::AddAgentRegistry(m.registry(), kAgentDirectory,
                                fake::RegistryView::k64);
         m.faults().fail("RegDeleteKeyExA", platform::kErrorAccessDenied,
                         "brimvaleagent");
       },
       "Remains: service no, registry tree yes (64-bit view), product entry "
       "no, LOG 0 kept, DRINFO 0 kept, scratch files 0 kept, administration "
       "window closed, outside uninstaller started, programs running from "
       "the install directory none",
       "Result: incomplete: registry tree (64-bit view)",
       [](test::ProductMachine& m, const std::vector<std::string>&) {
         EXPECT_TRUE(
             m.registry().keyExists(test::kAgentKey, fake::RegistryView::k64));
         EXPECT_FALSE(m.registry().keyExists(test::kAgentKey));
       }},
      // Where the open directory leads cannot be told, so it could be a
      // drive's root: nothing in it is touched, and no log is looked for
      // there to start the outside uninstaller on.
      {"where the install directory leads cannot be read",
       [](test::ProductMachine& m) {
         m.faults().fail("GetFinalPathNameByHandleW",
                         platform::kErrorAccessDenied);
       },
       "Remains: service no, registry tree no, product entry no, LOG not "
       "cleaned, DRINFO not cleaned, scratch files not cleaned, "
       "administration window closed, outside uninstaller not started, "
       "programs running from the install directory not looked for (no "
       "install directory)",
       "Result: incomplete: LOG, DRINFO, scratch files, outside uninstaller "
       "not started",
       [](test::ProductMachine& m, const std::vector<std::string>& before) {
         EXPECT_EQ(InstallDirectoryEntries(m), before);
       }},
  };
  for (const ShortfallCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = AgentMachine();
    c.arrange(*machine);
    const std::vector<std::string> before = InstallDirectoryEntries(*machine);
    const std::vector<std::string> lines = RunLines(*machine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.remains) << Joined(lines);
    EXPECT_EQ(lines.back(), c.result) << Joined(lines);
    if (c.check) {
      c.check(*machine, before);
    }
    EXPECT_EQ(machine->openHandleCount(), 0u);
  }
}

}  // namespace
