// The programs that run from the install directory, found in every session
// and named in the report; the administration window's line where no one
// sees this desktop; the services that depend on the agent's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleanup/open_install_directory.h"
#include "fake/wide_text.h"
#include "report/report.h"
#include "services/programs_in_directory.h"
#include "support.h"

namespace {

using test::AgentMachine;
using test::Has;
using test::Joined;
using test::RunLines;

const std::string kAdmin =
    "Administration window \"Zavovu Zerav ovi Rudavod OV Admin\": ";
const std::string kService = "Service \"Client Agent for Brimvale\": ";
const std::string kPrograms = "Programs running from the install directory: ";
const std::string kRemainsStart =
    "Remains: service no, registry tree no, product entry no, LOG 0 kept, "
    "DRINFO 0 kept, scratch files 0 kept, administration window ";
const std::string kRemainsKeptStart =
    "Remains: service no, registry tree install path kept for the next run, "
    "product entry no, LOG 0 kept, DRINFO 0 kept, scratch files 0 kept, "
    "administration window ";

fake::RunningProcess Process(std::uint32_t id, const std::string& image,
                             std::uint32_t session = 1) {
  fake::RunningProcess process;
  process.processId = id;
  process.imagePath = fake::widen(image);
  process.sessionId = session;
  return process;
}

// The programs found where the run looks for them: in the places the
// install directory it opens for the given Path is known by.
std::vector<std::uint32_t> FoundIds(fake::Machine& machine,
                                    const std::string& installPath) {
  platform::Platform platform = machine.platform();
  std::vector<std::u16string> places;
  {
    report::Report report;  // not written: the lines are not looked at
    if (const std::optional<cleanup::InstallDirectory> directory =
            cleanup::OpenInstallDirectory(
                {platform.files, platform.registry, platform.systemInfo},
                report, fake::widen(installPath))) {
      places = cleanup::ShownPlaces(*directory);
    }
  }
  const services::ProgramsInDirectory found = services::FindProgramsInDirectory(
      platform.processes, platform.systemInfo, places);
  std::vector<std::uint32_t> ids;
  for (const services::RunningProgram& program : found.running) {
    ids.push_back(program.processId);
  }
  return ids;
}

// Below the directory on a path boundary, without regard to case (Cyrillic
// too, as file names compare), whatever form the image path comes in, the
// directory however its Path is written.
TEST(Programs, AnImageCountsOnlyBelowTheDirectoryOnAPathBoundary) {
  struct Case {
    const char* directory;
    const char* image;
    bool inside;
  };
  const Case cases[] = {
      {"C:\\Agent", "C:\\Agent\\admin.exe", true},
      {"C:\\Agent", "c:\\AGENT\\bin\\admin.exe", true},
      {"C:\\Agent", "\\\\?\\C:\\Agent\\admin.exe", true},
      {"C:\\Agent", "C:\\Agent2\\admin.exe", false},
      {"C:\\Agent", "C:\\Agent.exe", false},
      {"C:\\Agent", "C:\\Agen\\admin.exe", false},
      {"C:\\Agent", "C:\\Agent", false},
      {"C:\\Agent", "D:\\Agent\\admin.exe", false},
      {"C:\\Agent\\", "C:\\Agent\\admin.exe", true},
      {"C:\\\xD0\x90\xD0\xB3\xD0\xB5\xD0\xBD\xD1\x82",  // C:\Агент
       "C:\\\xD0\x90\xD0\x93\xD0\x95\xD0\x9D\xD0\xA2\\a.exe", true},  // АГЕНТ
      {"\\\\srv\\share\\Agent", "\\\\srv\\share\\Agent\\a.exe", true},
      {"\\\\srv\\share\\Agent", "\\\\?\\UNC\\srv\\share\\agent\\a.exe", true},
      {"\\\\srv\\share\\Agent", "\\\\srv\\share\\Agent2\\a.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + c.image);
    test::ProductMachine machine;
    machine.processes().addRunning(Process(500, c.image));
    EXPECT_EQ(FoundIds(machine, c.directory),
              c.inside ? std::vector<std::uint32_t>{500}
                       : std::vector<std::uint32_t>{});
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

// The directory counts as the system resolves it too: a link's target.
TEST(Programs, TheDirectoryCountsAsWhereItsLinkLeads) {
  test::ProductMachine machine;
  machine.files().addDirectory("D:\\Real");
  machine.files().addDirectoryLink("C:\\AgentLink", "D:\\Real");
  machine.processes().addRunning(Process(500, "D:\\Real\\admin.exe"));
  machine.processes().addRunning(Process(501, "C:\\AgentLink\\other.exe"));
  machine.processes().addRunning(Process(502, "D:\\Realm\\x.exe"));
  EXPECT_EQ(FoundIds(machine, "C:\\AgentLink"),
            (std::vector<std::uint32_t>{500, 501}));
}

// A directory that leads to a drive's root is refused, and no program is
// looked for there: not every program on the drive runs from it.
TEST(Programs, ALinkToADriveRootIsNotLookedIn) {
  test::ProductMachine machine;
  machine.files().addDirectory("C:\\windows");
  machine.files().addDirectoryLink("C:\\AgentLink", "C:\\");
  machine.processes().addRunning(Process(500, "C:\\windows\\explorer.exe"));
  machine.processes().addRunning(Process(501, "C:\\AgentLink\\admin.exe"));
  EXPECT_EQ(FoundIds(machine, "C:\\AgentLink"), std::vector<std::uint32_t>{});
}

// This program's own process is left out; one whose image cannot be read
// is named but not counted; one that ended after the list was taken is
// passed over.
TEST(Programs, ItselfLeftOutUnreadNamedEndedPassedOver) {
  test::ProductMachine machine;
  machine.processes().addRunning(
      Process(4242, "C:\\Agent\\UninstallAgent.exe"));
  fake::RunningProcess denied = Process(600, "C:\\Agent\\locked.exe");
  denied.openError = platform::kErrorAccessDenied;
  machine.processes().addRunning(denied);
  fake::RunningProcess system = Process(4, "System", 0);
  system.imageError = 31;
  machine.processes().addRunning(system);
  machine.processes().addRunning(Process(700, "C:\\Agent\\gone.exe"));
  machine.faults().setHook([&](const fake::Call& call) -> platform::Error {
    if (call.op == "Process32FirstW") {
      machine.processes().end(700);  // ends once the list is taken
    }
    return 0;
  });
  platform::Platform platform = machine.platform();
  const services::ProgramsInDirectory found = services::FindProgramsInDirectory(
      platform.processes, platform.systemInfo, {u"C:\\Agent"});
  EXPECT_EQ(found.listError, 0u);
  EXPECT_TRUE(found.running.empty());
  ASSERT_EQ(found.unread.size(), 2u);
  EXPECT_EQ(found.unread[0].processId, 4u);
  EXPECT_EQ(found.unread[0].error, 31u);
  EXPECT_EQ(found.unread[1].processId, 600u);
  EXPECT_EQ(found.unread[1].exeFile, u"locked.exe");
  EXPECT_EQ(found.unread[1].error, 5u);
  EXPECT_EQ(found.looked, 3u);
  // Each process was opened for the least access that reads its image.
  for (const std::string& args : test::CallArgs(machine.log(), "OpenProcess")) {
    EXPECT_EQ(args.rfind("0x1000 0 ", 0), 0u) << args;
  }
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

struct SessionZeroRun {
  std::vector<std::string> lines;
};

// A run from a deployment tool's service: session 0, the administration
// window open on the user's desktop (not seen from here), its program
// running from the install directory in session 1.
std::vector<std::string> RunFromSessionZero(bool adminProgramRuns) {
  auto machine = AgentMachine({.adminWindow = false});
  machine->systemInfo().setSessionId(0);
  if (adminProgramRuns) {
    machine->processes().addRunning(
        Process(1234, "C:\\Agent\\Admin\\agentadm.exe", 1));
  }
  machine->processes().addRunning(Process(900, "C:\\windows\\explorer.exe"));
  return RunLines(*machine);
}

TEST(Programs, FromSessionZeroARunningAdminProgramIsNamedAndNotComplete) {
  const std::vector<std::string> lines = RunFromSessionZero(true);
  EXPECT_TRUE(Has(lines, kAdmin + "not found here; windows on a user's "
                                  "desktop cannot be seen from here, no "
                                  "interactive desktop (session 0); nothing "
                                  "asked"))
      << Joined(lines);
  EXPECT_TRUE(Has(lines, kPrograms + "1 (of 2 processes looked at); they keep "
                                     "their files from the outside "
                                     "uninstaller while they run"))
      << Joined(lines);
  EXPECT_TRUE(Has(lines,
                  "  \"C:\\Agent\\Admin\\agentadm.exe\" (process 1234, "
                  "session 1)"))
      << Joined(lines);
  ASSERT_GE(lines.size(), 2u);
  // The install path stays for the run after the program has ended.
  EXPECT_EQ(lines[lines.size() - 2],
            kRemainsKeptStart +
                "cannot be seen from here (no interactive desktop (session "
                "0)), outside uninstaller started, programs running from the "
                "install directory 1 (\"C:\\Agent\\Admin\\agentadm.exe\" "
                "(process 1234, session 1))");
  EXPECT_EQ(lines.back(),
            "Result: incomplete: registry install path (kept for the next "
            "run), programs running from the install directory");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("none open"), std::string::npos) << line;
    EXPECT_EQ(line.find("window closed"), std::string::npos) << line;
  }
}

TEST(Programs, FromSessionZeroWithNothingRunningThereTheRunIsComplete) {
  const std::vector<std::string> lines = RunFromSessionZero(false);
  EXPECT_TRUE(Has(lines, kPrograms + "none (1 process looked at)"))
      << Joined(lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            kRemainsStart +
                "cannot be seen from here (no interactive desktop (session "
                "0)), outside uninstaller started, programs running from the "
                "install directory none");
  EXPECT_EQ(lines.back(), "Result: complete");
}

// The list read anew at the end: a program started after the launch is
// named there; one that could not be listed makes the result unknown.
TEST(Programs, TheRemainsReadTheListAnew) {
  auto machine = AgentMachine();
  machine->processes().onStart([&](const fake::ProcessLaunch&) {
    machine->processes().addRunning(Process(77, "C:\\Agent\\late.exe"));
  });
  std::vector<std::string> lines = RunLines(*machine);
  EXPECT_TRUE(Has(lines, kPrograms + "none (0 processes looked at)"))
      << Joined(lines);
  EXPECT_EQ(lines.back(),
            "Result: incomplete: registry install path (kept for the next "
            "run), programs running from the install directory");

  auto refused = AgentMachine();
  refused->faults().fail("CreateToolhelp32Snapshot",
                         platform::kErrorAccessDenied);
  lines = RunLines(*refused);
  EXPECT_TRUE(Has(lines, kPrograms + "unknown: the process list could not be "
                                     "read (error 5: Access is denied.)"))
      << Joined(lines);
  // Not known whether one runs: nor whether an outside uninstaller does,
  // so none is started.
  EXPECT_EQ(lines.back(),
            "Result: incomplete: registry install path (kept for the next "
            "run), outside uninstaller not started, programs running from the "
            "install directory unknown");
}

// A service that depends on the agent's is named with its state before the
// stop; while it runs Windows refuses the stop (1051), and the line says
// why. It is neither stopped nor deleted; the agent's own service decides
// the verdict: marked for deletion while it runs.
TEST(Programs, DependentServicesAreNamedAndARefusedStopSaysWhy) {
  struct Case {
    std::uint32_t dependentState;
    std::vector<std::string> lines;
    std::string result;
  };
  const Case cases[] = {
      {platform::kServiceRunning,
       {kService + "services that depend on it: \"Agent Helper\" "
                   "(\"Brimvale Helper\", running); this program neither "
                   "stops nor deletes them",
        kService + "stop requested: refused (error 1051: A stop control has "
                   "been sent to a service that other running services are "
                   "dependent on.): services that depend on it are active: "
                   "\"Agent Helper\" (\"Brimvale Helper\", running); status "
                   "read anew"},
       "Result: restart needed: service marked for deletion"},
      {platform::kServiceStopped,
       {kService + "services that depend on it: \"Agent Helper\" "
                   "(\"Brimvale Helper\", stopped); this program neither "
                   "stops nor deletes them",
        kService + "deleted; no message box"},
       "Result: complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dependentState);
    auto machine = AgentMachine();
    fake::ServiceBehaviour helper;
    helper.initialState = c.dependentState;
    helper.dependsOn = {test::kAgentService};
    helper.displayName = "Brimvale Helper";
    machine->services().add("Agent Helper", helper);
    const std::vector<std::string> lines = RunLines(*machine);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
    }
    EXPECT_EQ(lines.back(), c.result) << Joined(lines);
    EXPECT_TRUE(machine->services().exists("Agent Helper"));
    EXPECT_FALSE(machine->services().stopRequested("Agent Helper"));
    EXPECT_EQ(machine->services().state("Agent Helper"), c.dependentState);
    EXPECT_FALSE(machine->services().markedForDeletion("Agent Helper"));
  }
}

}  // namespace
