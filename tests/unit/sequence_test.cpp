#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_keys.h"
#include "fake/code_page.h"
#include "fake/wide_text.h"
#include "fake/windows_folder_records.h"
#include "support.h"

namespace {

long At(fake::Machine& machine, const std::string& op,
        const std::string& arg = {}) {
  return test::FirstCall(machine.log(), op, arg);
}

// Where the listing of the directory at path (as set up) started.
long ListingOf(fake::Machine& machine, const std::string& path) {
  const std::vector<fake::Call>& calls = machine.log().calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op == "GetFileInformationByHandleEx" &&
        calls[i].args.at(0) == path &&
        calls[i].args.at(1) == "FileFullDirectoryRestartInfo") {
      return static_cast<long>(i);
    }
  }
  return -1;
}

// A whole agent: service, window, registry tree, install directory.
void AddAgent(test::ProductMachine& machine, const std::string& installPath) {
  machine.desktop().addWindow(test::kAdminTitle);
  machine.services().add(test::kAgentService);
  test::AddAgentRegistry(machine.registry(), installPath);
  machine.files().addFile(installPath + "\\LOG\\agent.log",
                          platform::kFileAttributeNormal);
  machine.files().addFile(installPath + "\\DRINFO\\disk.inf",
                          platform::kFileAttributeNormal);
  machine.files().addFile(installPath + "\\DeIsL1.isu",
                          platform::kFileAttributeNormal);
  machine.files().addFile(installPath + "\\run.tmp",
                          platform::kFileAttributeNormal);
}

TEST(Sequence, PhasesRunInTheirOrder) {
  test::ProductMachine machine;
  AddAgent(machine, "C:\\Agent");
  EXPECT_EQ(test::RunProgram(machine), 1);

  const std::vector<long> order = {
      At(machine, "GetWindowsDirectoryW"),
      At(machine, "CreateDialogParamA"),
      At(machine, "DeleteService"),
      At(machine, "SetupEntry101"),
      At(machine, "RegQueryValueExW", "Path"),
      ListingOf(machine, "C:\\Agent\\LOG"),
      ListingOf(machine, "C:\\Agent\\DRINFO"),
      ListingOf(machine, "C:\\Agent"),  // for the scratch files
      At(machine, "NtCreateFile", "run.tmp"),
      At(machine, "Sleep", "2000"),
      At(machine, "CreateProcessW"),
      At(machine, "RegDeleteKeyA"),
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_NE(order[i], -1) << "step " << i << "\n" << machine.log().text();
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i;
    }
  }
  // The progress dialog's quit request was queued when the entry was called.
  EXPECT_EQ(machine.log().calls("SetupEntry101").at(0).args.at(0),
            "quit queued");
  EXPECT_EQ(machine.processes().launches().at(0).commandLine,
            u"C:\\windows\\uninst.exe -a -fC:\\Agent\\DeIsL1.isu");
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\LOG"));
  EXPECT_FALSE(machine.files().exists("C:\\Agent\\run.tmp"));
  EXPECT_TRUE(machine.files().exists("C:\\Agent\\DeIsL1.isu"));
  EXPECT_FALSE(machine.registry().keyExists(test::kMakerKey));
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.badCloses(), 0u);
}

// An install path the ANSI code page cannot hold, beside an existing
// "C:\Agent" that an ANSI read would reach by best fit ("C:\Āgent") or
// lose to '?' ("C:\Агент" as "C:\?????"): read wide, its own directory is
// cleaned and the uninstaller started on its own DeIsL1.isu, and nothing
// of "C:\Agent" is touched.
TEST(Sequence, AnInstallPathOutsideTheCodePageCleansItsOwnDirectoryOnly) {
  const std::vector<std::string> files = {
      "\\LOG\\agent.log", "\\DRINFO\\disk.inf", "\\DeIsL1.isu", "\\run.tmp"};
  for (const std::string path :
       {"C:\\\u0410\u0433\u0435\u043D\u0442", "C:\\\u0100gent"}) {
    SCOPED_TRACE(path);
    auto machine = test::CleanMachine();
    test::AddAgentRegistry(machine->registry());
    machine->registry().setWideString(test::kCommonKey, "Path",
                                      fake::widen(path));
    for (const std::string& root : {path, std::string("C:\\Agent")}) {
      for (const std::string& file : files) {
        machine->files().addFile(root + file, platform::kFileAttributeNormal);
      }
    }
    const std::vector<std::string> lines = test::RunLines(*machine);

    for (const char* gone : {"\\LOG", "\\DRINFO", "\\run.tmp"}) {
      EXPECT_FALSE(machine->files().exists(path + gone)) << gone;
    }
    EXPECT_TRUE(machine->files().exists(path + "\\DeIsL1.isu"));
    for (const std::string& file : files) {
      EXPECT_TRUE(machine->files().exists("C:\\Agent" + file)) << file;
    }
    ASSERT_EQ(machine->processes().launches().size(), 1u);
    EXPECT_EQ(
        machine->processes().launches()[0].commandLine,
        u"C:\\windows\\uninst.exe -a -f" + fake::widen(path) + u"\\DeIsL1.isu");
    EXPECT_TRUE(test::Has(lines, "Install directory cleanup: " + path))
        << test::Joined(lines);
  }
}

// No configuration at all: the dialog still runs, the setup library is still
// called, nothing is deleted and nothing launched, and the pause is taken.
TEST(Sequence, WithoutAnyAgentConfiguration) {
  test::ProductMachine machine;
  machine.files().addFile("C:\\Agent\\LOG\\x.log",
                          platform::kFileAttributeNormal);
  const std::vector<std::string> files = machine.files().snapshot();
  EXPECT_EQ(test::RunProgram(machine), 1);
  EXPECT_NE(At(machine, "CreateDialogParamA"), -1);
  EXPECT_EQ(machine.log().count("SetupEntry101"), 1u);
  EXPECT_EQ(machine.files().snapshot(), files);
  EXPECT_EQ(machine.log().count("NtCreateFile"), 0u);
  EXPECT_EQ(machine.log().count("CreateProcessW"), 0u);
  EXPECT_EQ(test::CallArgs(machine.log(), "Sleep"),
            std::vector<std::string>{"2000"});
}

// Cleanup is decided on the install path as Windows resolves it: a drive's
// root or a share's root however spelled, and a path that is not absolute
// (resolved against the current directory, for a startup script the
// system directory), get no cleanup at all. Everything else of the run goes
// on, and the literal text is what the uninstaller's command line holds.
TEST(Sequence, CleanupOnlyBelowARootOfAnAbsolutePath) {
  struct Case {
    const char* path;
    const char* cleaned;  // the directory cleaned, or null
  };
  const Case cases[] = {
      {"C:\\", nullptr},
      {"C:", nullptr},
      {"", nullptr},
      {"C:\\.", nullptr},
      {"C:\\\\", nullptr},
      {"C:\\..", nullptr},
      {"C:/", nullptr},
      {"C:\\Agent\\..\\..", nullptr},
      {"\\\\server\\share", nullptr},
      {"\\\\server\\share\\", nullptr},
      {"\\\\server\\share\\Agent\\..", nullptr},
      {"Agent", nullptr},
      {"C:Agent", nullptr},
      {"\\Agent", nullptr},
      {"\\\\?\\C:\\Agent", nullptr},
      {"\\\\.\\C:\\Agent", nullptr},
      {"C:\\Agent", "C:\\Agent"},
      {"C:\\Agent\\.", "C:\\Agent"},
      {"C:\\Agent\\", "C:\\Agent"},
      {"c:/Agent/sub/..", "C:\\Agent"},
      {"\\\\server\\share\\Agent", "\\\\server\\share\\Agent"},
      // Read in the ANSI code page (Windows-1252 here): 0xE9 is "é", 0x80
      // is "€".
      {"C:\\Agent Caf\xE9 \x80", "C:\\Agent Caf\u00e9 \u20ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("install path '") + c.path + "'");
    test::ProductMachine machine;
    test::AddAgentRegistry(machine.registry(), c.path);
    fake::FakeFiles& files = machine.files();
    for (const char* root :
         {"C:", "C:\\windows\\system32\\Agent", "\\\\server\\share",
          "C:\\Agent", "\\\\server\\share\\Agent",
          "C:\\Agent Caf\u00e9 \u20ac"}) {
      files.addFile(std::string(root) + "\\LOG\\keep.txt");
      files.addFile(std::string(root) + "\\DRINFO\\keep.inf");
      files.addFile(std::string(root) + "\\root.tmp");
      files.addFile(std::string(root) + "\\DeIsL1.isu");
    }
    const std::vector<std::string> before = files.snapshot();
    test::RunProgram(machine);
    if (c.cleaned == nullptr) {
      EXPECT_EQ(files.snapshot(), before);
      EXPECT_EQ(machine.log().count("GetFileAttributesW"), 0u);
      EXPECT_EQ(machine.log().count("NtCreateFile"), 0u);
      EXPECT_EQ(machine.log().count("SetFileInformationByHandle"), 0u);
    } else {
      const std::string directory = c.cleaned;
      EXPECT_EQ(machine.log().count("GetFileAttributesW"), 2u);
      EXPECT_EQ(test::Listed(machine.log()),
                (std::vector<std::string>{directory + "\\LOG",
                                          directory + "\\DRINFO", directory}));
      for (const char* name : {"\\LOG", "\\DRINFO", "\\root.tmp"}) {
        EXPECT_FALSE(files.exists(directory + name)) << name;
      }
      EXPECT_EQ(files.snapshot().size(), before.size() - 5);
    }
    // Started only on the log in the directory opened to be cleaned.
    ASSERT_EQ(machine.processes().launches().size(), c.cleaned ? 1u : 0u);
    if (c.cleaned == nullptr) {
      continue;
    }
    // The path as set (ANSI) is kept as its UTF-16 text and read so.
    EXPECT_EQ(machine.processes().launches()[0].commandLine,
              u"C:\\windows\\uninst.exe -a -f" + fake::fromWindows1252(c.path) +
                  u"\\DeIsL1.isu");
    EXPECT_EQ(test::CallArgs(machine.log(), "Sleep"),
              std::vector<std::string>{"2000"});
    EXPECT_FALSE(machine.registry().keyExists("SOFTWARE\\kelvarn"));
  }
}

// "Path" itself is never run as a command: without an install directory, or
// with a Windows directory that does not fit, nothing is launched.
TEST(Sequence, NoLaunchWithoutACommandLine) {
  test::ProductMachine noPath;
  test::RunProgram(noPath);
  EXPECT_TRUE(noPath.processes().launches().empty());

  test::ProductMachine longWindows;
  test::AddAgentRegistry(longWindows.registry());
  longWindows.files().setWindowsDirectory("C:\\" + std::string(130, 'w'));
  test::RunProgram(longWindows);
  EXPECT_TRUE(longWindows.processes().launches().empty());
  EXPECT_FALSE(longWindows.registry().keyExists(test::kMakerKey));
}

// The outside uninstaller is started on its log only: without it in the
// install directory nothing is started, and with it the start comes
// before the registry's removal.
TEST(Sequence, TheLaunchNeedsTheUninstallersLog) {
  test::ProductMachine without;
  test::AddAgentRegistry(without.registry(), "C:\\Agent");
  without.files().addDirectory("C:\\Agent");
  test::RunProgram(without);
  EXPECT_TRUE(without.processes().launches().empty());

  test::ProductMachine machine;
  test::AddAgentRegistry(machine.registry(), "C:\\Agent");
  machine.files().addFile("C:\\Agent\\DeIsL1.isu");
  test::RunProgram(machine);
  ASSERT_EQ(machine.processes().launches().size(), 1u);
  EXPECT_LT(At(machine, "CreateProcessW"), At(machine, "RegDeleteKeyA"));
}

// Without a progress dialog the services still go, before anything else,
// and the run goes on as usual to its status of 1.
TEST(Sequence, ServicesGoEvenWhenTheDialogCannotBeCreated) {
  for (const platform::Error error :
       {fake::kErrorResourceNameNotFound, platform::kErrorAccessDenied}) {
    SCOPED_TRACE(error);
    test::ProductMachine machine;
    AddAgent(machine, "C:\\Agent");
    machine.faults().fail("CreateDialogParamA", error);
    EXPECT_EQ(test::RunProgram(machine), 1);
    EXPECT_FALSE(machine.services().exists(test::kAgentService));
    EXPECT_LT(At(machine, "DeleteService"), At(machine, "SetupEntry101"));
    EXPECT_EQ(machine.log().count("SetWindowTextA"), 0u);
    EXPECT_EQ(machine.log().count("DeleteService"), 1u);
    EXPECT_FALSE(machine.files().exists("C:\\Agent\\LOG"));
    EXPECT_FALSE(machine.registry().keyExists(test::kMakerKey));
    EXPECT_EQ(machine.processes().launches().size(), 1u);
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

// A refused deletion without the dialog: the message box has no owner.
TEST(Sequence, WithoutTheDialogARefusedDeletionStillShowsItsMessage) {
  test::ProductMachine machine;
  AddAgent(machine, "C:\\Agent");
  machine.faults().fail("CreateDialogParamA", fake::kErrorResourceNameNotFound);
  machine.faults().fail("DeleteService", platform::kErrorAccessDenied);
  EXPECT_EQ(test::RunProgram(machine), 1);
  ASSERT_EQ(machine.desktop().messageBoxes().size(), 1u);
  EXPECT_EQ(machine.desktop().messageBoxes()[0].owner,
            platform::WindowHandle{});
}

}  // namespace

namespace {

// The agent with its registry tree at installPath, or none.
std::unique_ptr<test::ProductMachine> AgentAt(
    std::optional<std::string> installPath) {
  test::AgentOptions options;
  options.installPath = std::move(installPath);
  return test::AgentMachine(options);
}

// Runs the program again on the same machine: the earlier report goes
// first, so the new one takes its name.
std::vector<std::string> RunAgain(fake::Machine& machine) {
  machine.files().removeByOther(fake::narrow(test::kReportPath));
  return test::RunLines(machine);
}

const char* const kResultComplete = "Result: complete";

// A file kept in use keeps the install path for the next run: the first
// run is incomplete and says the path was kept; once the file is let go,
// the next run finds the path, finishes the cleanup and removes the tree.
TEST(Sequence, AFileKeptInUseIsFinishedByTheNextRun) {
  const std::string viewer = "LOG\\day1\\viewer.log";
  test::AgentOptions options;
  options.files = {"LOG\\agent.log", viewer, "DRINFO\\disk.inf", "DeIsL1.isu",
                   "run.tmp"};
  options.heldOpen = {viewer};
  auto machine = test::AgentMachine(options);
  const std::vector<std::string> first = test::RunLines(*machine);
  EXPECT_TRUE(test::Has(first,
                        "Result: incomplete: registry install path (kept for "
                        "the next run), LOG"))
      << test::Joined(first);
  EXPECT_TRUE(test::Has(
      first,
      "Remains: service no, registry tree install path kept for the next run, "
      "product entry no, LOG 3 kept, DRINFO 0 kept, scratch files 0 kept, "
      "administration window closed, outside uninstaller started, programs "
      "running from the install directory none"))
      << test::Joined(first);
  EXPECT_TRUE(machine->registry().valueExists(test::kCommonKey, "Path"));
  EXPECT_FALSE(machine->registry().keyExists(
      std::string(test::kCurrentVersionKey) + "\\parameters"));
  EXPECT_TRUE(machine->files().exists("C:\\Agent\\" + viewer));

  machine->files().holdOpen("C:\\Agent\\" + viewer, false);
  const std::vector<std::string> second = RunAgain(*machine);
  EXPECT_FALSE(machine->files().exists("C:\\Agent\\LOG"));
  EXPECT_FALSE(machine->registry().keyExists(test::kAgentKey));
  EXPECT_TRUE(test::Has(second, kResultComplete)) << test::Joined(second);
  EXPECT_TRUE(test::Has(second,
                        "Install directory: \"C:\\Agent\" (value Path "
                        "of HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\"
                        "currentversion\\common)"));
}

// An agent whose tree and product entry are in the 64-bit view only is
// found and removed there, its lines naming the view; the 32-bit view is
// untouched but for its lines.
TEST(Sequence, AnAgentInThe64BitViewIsCleanedThere) {
  auto machine = AgentAt(std::nullopt);
  test::AddAgentRegistry(machine->registry(), test::kInstallPath,
                         fake::RegistryView::k64);
  const std::vector<std::string> lines = test::RunLines(*machine);
  EXPECT_FALSE(machine->files().exists("C:\\Agent\\LOG"));
  EXPECT_FALSE(machine->files().exists("C:\\Agent\\run.tmp"));
  EXPECT_FALSE(
      machine->registry().keyExists(test::kMakerKey, fake::RegistryView::k64));
  ASSERT_EQ(machine->processes().launches().size(), 1u);
  for (const std::string& line :
       {std::string("Install directory: \"C:\\Agent\" (value Path of "
                    "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\"
                    "common (64-bit view))"),
        std::string("Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent "
                    "(64-bit view): deleted"),
        std::string("Registry value RaviraZizavUV of HKLM\\SOFTWARE\\kelvarn\\"
                    "Products (64-bit view): deleted"),
        std::string(kResultComplete)}) {
    EXPECT_TRUE(test::Has(lines, line)) << line << "\n" << test::Joined(lines);
  }
}

// A service removed, yet no view holds the tree: the install directory is
// not known, so the run is not complete.
TEST(Sequence, AServiceWithoutATreeIsNotComplete) {
  auto machine = AgentAt(std::nullopt);
  const std::vector<std::string> lines = test::RunLines(*machine);
  EXPECT_FALSE(test::Has(lines, kResultComplete)) << test::Joined(lines);
  EXPECT_TRUE(test::Has(lines,
                        "Result: incomplete: LOG, DRINFO, scratch files, "
                        "outside uninstaller not started"))
      << test::Joined(lines);
}

// A REG_EXPAND_SZ path is cleaned where it expands to, and the outside
// uninstaller is started on the expanded path.
TEST(Sequence, AnExpandablePathIsCleanedWhereItLeads) {
  const std::string expanded = "C:\\Program Files (x86)\\Brimvale Agent";
  auto machine = AgentAt(expanded);
  machine->registry().setWideString(test::kCommonKey, "Path",
                                    u"%ProgramFiles%\\Brimvale Agent",
                                    fake::RegistryView::k32, 2);
  const std::vector<std::string> lines = test::RunLines(*machine);
  EXPECT_FALSE(machine->files().exists(expanded + "\\LOG"));
  EXPECT_FALSE(machine->files().exists(expanded + "\\run.tmp"));
  EXPECT_TRUE(machine->files().exists(expanded + "\\DeIsL1.isu"));
  ASSERT_EQ(machine->processes().launches().size(), 1u);
  EXPECT_EQ(machine->processes().launches()[0].commandLine,
            u"C:\\windows\\uninst.exe -a -f" + fake::widen(expanded) +
                u"\\DeIsL1.isu");
  EXPECT_TRUE(test::Has(lines, kResultComplete)) << test::Joined(lines);
}

}  // namespace

namespace {

// The system's own folders as the shell, the 64-bit registry view and the
// profile list give them, with the agent's files laid out in each.
std::unique_ptr<test::ProductMachine> AgentAtSystemFolder(
    const std::string& installPath) {
  test::AgentOptions options;
  options.installPath = installPath;
  options.files = {};
  auto machine = test::AgentMachine(options);
  fake::AddWindowsFolderRecords(machine->registry());
  fake::FakeFiles& files = machine->files();
  for (const char* folder :
       {"C:\\windows", "C:\\windows\\system32", "C:\\windows\\SysWOW64",
        "C:\\Program Files", "C:\\Program Files (x86)", "C:\\ProgramData",
        "C:\\Users", "C:\\Users\\Public", "C:\\Users\\alice"}) {
    files.addFile(std::string(folder) + "\\LOG\\keep.log");
    files.addFile(std::string(folder) + "\\setupact.log");
    files.addFile(std::string(folder) + "\\PFRO.tmp");
  }
  files.addDirectoryLink("C:\\AgentLink", "C:\\Users\\alice");
  files.addFile("C:\\Program Files\\Brimvale Agent\\LOG\\agent.log");
  return machine;
}

// Every file and directory but the temporary directory's (the report).
std::vector<std::string> OutsideTemp(fake::Machine& machine) {
  std::vector<std::string> entries;
  for (const std::string& entry : machine.files().snapshot()) {
    if (entry.rfind(std::string(test::kTemp) + "\\", 0) != 0) {
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace

// A Path that names one of the system's own folders, however spelled or
// reached through a link, gets no cleanup: nothing there is touched, the
// skipped line names the folder, and the run is not complete. A directory
// below one is cleaned as any other.
TEST(Sequence, NoSystemFolderIsCleaned) {
  struct Case {
    const char* path;
    const char* why;  // after the path in the skipped line
  };
  const Case cases[] = {
      {"C:\\windows", " is the Windows directory, a folder of the system"},
      {"c:\\WINDOWS\\", " is the Windows directory, a folder of the system"},
      {"C:\\windows\\system32",
       " is the system directory, a folder of the system"},
      {"C:\\Program Files", " is Program Files, a folder of the system"},
      {"C:\\Program Files (x86)",
       " is Program Files (x86), a folder of the system"},
      {"C:\\ProgramData",
       " is the program-data folder, a folder of the system"},
      {"C:\\Users", " is the profiles folder, a folder of the system"},
      {"C:\\Users\\Public",
       " is the public profile folder, a folder of the system"},
      {"C:\\Users\\alice",
       " is the profile folder of "
       "S-1-5-21-1004336348-1177238915-682003330-1001, a folder of the "
       "system"},
      {"C:\\AgentLink",
       " leads to C:\\Users\\alice, the profile folder of "
       "S-1-5-21-1004336348-1177238915-682003330-1001, a folder of the "
       "system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto machine = AgentAtSystemFolder(c.path);
    const std::vector<std::string> before = OutsideTemp(*machine);
    const std::vector<std::string> lines = test::RunLines(*machine);
    EXPECT_EQ(OutsideTemp(*machine), before);
    EXPECT_EQ(machine->log().count("SetFileInformationByHandle"), 0u);
    const std::string shown =
        std::string(c.path).back() == '\\'
            ? std::string(c.path).substr(0, std::string(c.path).size() - 1)
            : std::string(c.path);
    EXPECT_TRUE(test::Has(lines, "Install directory cleanup: skipped: " +
                                     std::string(shown) + c.why))
        << test::Joined(lines);
    EXPECT_EQ(lines.back(),
              "Result: incomplete: LOG, DRINFO, scratch files, outside "
              "uninstaller not started")
        << test::Joined(lines);
  }
  auto below = AgentAtSystemFolder("C:\\Program Files\\Brimvale Agent");
  const std::vector<std::string> lines = test::RunLines(*below);
  EXPECT_EQ(lines.back(), "Result: complete") << test::Joined(lines);
  EXPECT_FALSE(below->files().exists("C:\\Program Files\\Brimvale Agent\\LOG"));
  EXPECT_TRUE(below->files().exists("C:\\Program Files\\setupact.log"));
}

// A kept install path is named as such only when it is all that stayed of
// the agent's tree: a subkey this program does not know stays beside it,
// and the Remains and Result lines then say the tree remains.
TEST(Sequence, AKeptInstallPathHidesNothingElseOfTheTree) {
  test::AgentOptions options;
  options.files = {"LOG\\viewer.log", "DeIsL1.isu"};
  options.heldOpen = {"LOG\\viewer.log"};
  auto machine = test::AgentMachine(options);
  machine->registry().createKey(std::string(test::kCurrentVersionKey) +
                                "\\Unknown");
  const std::vector<std::string> lines = test::RunLines(*machine);
  EXPECT_TRUE(test::Has(
      lines,
      "Remains: service no, registry tree yes, product entry no, LOG 2 kept, "
      "DRINFO 0 kept, scratch files 0 kept, administration window closed, "
      "outside uninstaller started, programs running from the install "
      "directory none"))
      << test::Joined(lines);
  EXPECT_EQ(lines.back(), "Result: incomplete: registry tree, LOG")
      << test::Joined(lines);
  EXPECT_TRUE(machine->registry().valueExists(test::kCommonKey, "Path"));
}
