#include "random_machine.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "agent_keys.h"
#include "fake/code_page.h"
#include "fake/wide_text.h"
#include "support.h"

namespace property {

namespace {

const std::string kVersion = test::kCurrentVersionKey;
const std::array<const char*, 8> kAgentKeys = {
    test::kAgentKey,
    test::kCurrentVersionKey,
    test::kCommonKey,
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Compression",
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Compression\\pkw",
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Encryption",
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Encryption\\FW",
    "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\parameters",
};
// Errors a failing platform call may report. 259 ("no more items") is left
// out: it is the registry's statement that a key holds no value, which the
// fake gives whenever it is true.
const std::array<platform::Error, 8> kErrors = {2, 3, 5, 6, 32, 145, 234, 1060};

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

bool Within(const std::string& path, const std::string& directory) {
  const std::string p = Upper(path);
  const std::string d = Upper(directory);
  return p == d || p.rfind(d + "\\", 0) == 0;
}

RandomMachine::RandomMachine(std::uint32_t seedValue)
    : seed(seedValue), random(seedValue), rivalRandom_(seedValue) {
  test::LoadProductStrings(machine.desktop());
  if (Chance(0.1)) {
    windowsDirectory = "C:\\" + std::string(125 + random() % 10, 'W');
    machine.files().setWindowsDirectory(windowsDirectory);
    story.push_back("windows directory of " +
                    std::to_string(windowsDirectory.size()) + " bytes");
  }
  MakeRegistry();
  MakeInstallDirectory();
  MakeRival();
  MakeService();
  if (Chance(0.7)) {
    machine.desktop().addWindow(test::kAdminTitle, Chance(0.8));
    story.push_back("administration window");
  }
  MakeFaults();
  MakeDesktop();  // last, so the draws before it stay as they were
}

std::string RandomMachine::Name(std::size_t maxLength) {
  static const char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGH0123456789 _-";
  const std::size_t length = 1 + random() % maxLength;
  std::string name;
  for (std::size_t i = 0; i < length; ++i) {
    name += kLetters[random() % (sizeof kLetters - 1)];
  }
  if (name.back() == ' ') {
    name.back() = 'x';
  }
  return name;
}

void RandomMachine::MakeRegistry() {
  fake::FakeRegistry& registry = machine.registry();
  for (const char* key : kAgentKeys) {
    if (Chance(0.8)) {
      registry.createKey(key);
      keys.push_back({key, true});
      if (Chance(0.2)) {
        registry.setString(key, Name(8), "v");
        values.push_back({key, "", true});
      }
    }
  }
  if (Chance(0.85)) {
    ChooseInstallPath();
    const std::u16string wide = fake::widen(installPath);
    pathSetWide =
        fake::fromWindows1252(fake::toWindows1252(wide)) != wide || Chance(0.5);
    if (pathSetWide) {
      registry.setWideString(kVersion + "\\common", "Path", wide);
    } else {
      registry.setString(kVersion + "\\common", "Path",
                         fake::toWindows1252(wide));
    }
    pathStored = true;
    keys.push_back({kVersion + "\\common", true});
    story.push_back("Path = '" + installPath + "'" +
                    (pathSetWide ? " (set wide)" : " (set ANSI)"));
  }
  if (Chance(0.8)) {
    registry.setString(test::kProductsKey, test::kProductEntry, "1");
    values.push_back({test::kProductsKey, test::kProductEntry, true});
  }
  for (int i = 0, n = static_cast<int>(random() % 3); i < n; ++i) {
    const std::string name = Chance(0.2) ? std::string(255, 'L') : Name(30);
    registry.setString(test::kProductsKey, name, "other");
    values.push_back({test::kProductsKey, name, false});
    story.push_back("other product '" + name.substr(0, 20) + "'");
  }
  if (Chance(0.3)) {
    registry.setString(test::kMakerKey, "Shared", "x");
    values.push_back({test::kMakerKey, "Shared", false});
    story.push_back("value in the maker's key");
  }
  const std::array<const char*, 4> strangers = {
      "SOFTWARE\\kelvarn\\OtherAgent",
      "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\parameters\\Added",
      "SOFTWARE\\kelvarn\\brimvaleagent\\Extra",
      "SOFTWARE\\Neighbour\\currentversion\\common"};
  for (const char* key : strangers) {
    if (Chance(0.2)) {
      registry.createKey(key);
      keys.push_back({key, false});
      story.push_back(std::string("foreign key ") + key);
    }
  }
  if (Chance(0.5)) {
    keys.push_back({test::kProductsKey, true});
    registry.createKey(test::kProductsKey);
  }
  keys.push_back({test::kMakerKey, true});
  registry.createKey(test::kMakerKey);
}

// An install path, spelled as an installer or a hand might have written
// it, and the directory it resolves to when that may be cleaned.
void RandomMachine::ChooseInstallPath() {
  static const std::array<const char*, 12> kNoCleanup = {
      "C:\\.",
      "C:\\\\",
      "C:\\..",
      "C:\\Agent\\..\\..",
      "C:/",
      "\\\\server\\share",
      "\\\\server\\share\\",
      "Agent",
      "C:Agent",
      "\\Agent",
      "\\\\?\\C:\\Agent",
      "\\\\server\\share\\x\\.."};
  if (Chance(0.1)) {
    installPath = std::string("C:\\").substr(0, random() % 4);
    return;
  }
  if (Chance(0.15)) {
    installPath = kNoCleanup[random() % kNoCleanup.size()];
    return;
  }
  const std::string name =
      Chance(0.25) ? InstallName() : Name(Chance(0.1) ? 240 : 20);
  cleanDirectory = Chance(0.1) ? "\\\\server\\share\\" + name : "C:\\" + name;
  static const std::array<const char*, 4> kSpellings = {"\\.", "\\",
                                                        "\\sub\\..", "\\.\\"};
  installPath = cleanDirectory;
  if (Chance(0.2)) {
    installPath += kSpellings[random() % kSpellings.size()];
  }
}

// Names no ANSI code page holds together, characters outside the Basic
// Multilingual Plane among them.
std::string RandomMachine::WideName() {
  static const std::array<const char*, 8> kWide = {
      "журнал", "データ", "日志", "作業", "𝒜𝒷𝒸", "😀", "Ωμέγα", "Straße"};
  return kWide[random() % kWide.size()] + std::to_string(random() % 10);
}

// An install directory's name outside the ANSI code page: one it cannot
// hold at all, or one of Latin letters 1252 lacks, whose best fit names
// another directory ("Āgent" reads as "Agent" through the ANSI function).
std::string RandomMachine::InstallName() {
  static const std::array<const char*, 4> kBestFit = {"Āgent", "Agënt Łog",
                                                      "Ĉlient Ŧools", "Ōffice"};
  if (Chance(0.5)) {
    return kBestFit[random() % kBestFit.size()] + std::to_string(random() % 10);
  }
  return WideName();
}

std::string RandomMachine::EntryName(std::size_t maxLength) {
  // Names the scratch patterns match, exactly or only nearly, and bare
  // extensions.
  static const std::array<const char*, 14> kScratchLike = {
      ".tmp",     ".log",     ".TMP",   "x.tmp",     "a.Log",
      "tmp",      "b.tmpl",   "c.logx", "d.tmp.old", ".tmp.log",
      "作業.tmp", "день.LOG", "x.tmpл", "😀.log"};
  if (Chance(0.25)) {
    return kScratchLike[random() % kScratchLike.size()];
  }
  if (Chance(0.1)) {
    return Name(maxLength * 10);
  }
  const std::string base = Chance(0.15) ? WideName() : Name(maxLength);
  return base + (Chance(0.3) ? ".log" : Chance(0.3) ? ".tmp" : ".dat");
}

// A chain of directories from 300 to 1,500 characters deep, a file at its
// end.
void RandomMachine::MakeDeepChain(const std::string& directory, bool mayGo) {
  const std::size_t depth = 300 + random() % 1200;
  std::string path = directory + "\\deep" + std::to_string(entries.size());
  if (machine.files().exists(path)) {
    return;
  }
  while (path.size() < depth) {  // made at once, with the file below
    entries.push_back({path, mayGo, false, true});
    path += "\\" + (Chance(0.3) ? WideName() : Name(60));
  }
  machine.files().addFile(path + ".log", platform::kFileAttributeNormal);
  entries.push_back({path + ".log", mayGo, mayGo});
  story.push_back("chain of " + std::to_string(path.size()) + " bytes in " +
                  directory);
}

void RandomMachine::MakeTree(const std::string& directory, int depth,
                             bool mayGo) {
  fake::FakeFiles& files = machine.files();
  files.addDirectory(directory);
  entries.push_back({directory, mayGo, false, true});
  for (int i = 0, n = static_cast<int>(random() % 5); i < n; ++i) {
    const std::string path = directory + "\\" + EntryName(12);
    if (files.exists(path)) {
      continue;
    }
    files.addFile(path, platform::kFileAttributeNormal);
    bool free = true;
    if (Chance(0.05)) {
      files.setReadOnly(path);
      free = false;
    } else if (Chance(0.05)) {
      files.holdOpen(path);
      free = false;
    }
    entries.push_back({path, mayGo, mayGo && free});
  }
  if (depth > 0) {
    for (int i = 0, n = static_cast<int>(random() % 3); i < n; ++i) {
      const std::string path = directory + "\\" + EntryName(10);
      if (!files.exists(path)) {
        MakeTree(path, depth - 1, mayGo);
      }
    }
  }
  if (Chance(mayGo ? 0.08 : 0.02)) {
    MakeDeepChain(directory, mayGo);
  }
  if (Chance(0.1)) {
    MakeLink(
        directory + "\\" + Name(6) + "-link" + std::to_string(entries.size()),
        mayGo);
  }
}

// A directory link at path to a new tree outside the install directory,
// whose entries must all stay.
void RandomMachine::MakeLink(const std::string& path, bool mayGo) {
  if (machine.files().exists(path)) {
    return;
  }
  const std::string target =
      "C:\\Outside\\" + Name(8) + std::to_string(entries.size());
  MakeTree(target, 1 + static_cast<int>(random() % 2), false);
  machine.files().addDirectoryLink(path, target);
  machine.files().linkRemovalRefused(Chance(0.5));
  entries.push_back({path, mayGo, false, true});
  story.push_back("link " + path + " to " + target);
}

// What a root or relative install path could reach, all of which stays.
void RandomMachine::MakeBystanders() {
  MakeTree("C:\\Bystander", 2, false);
  for (const char* root :
       {"C:", "C:\\windows\\system32\\Agent", "\\\\server\\share"}) {
    const std::string scratch = std::string(root) + "\\root.tmp";
    machine.files().addFile(scratch, platform::kFileAttributeNormal);
    entries.push_back({scratch, false});
    MakeTree(std::string(root) + "\\LOG", 1, false);
  }
}

// Where an ANSI read of the install path would lead by best fit, when that
// is another directory: a tree with scratch files of its own, all of which
// stays.
void RandomMachine::MakeBestFitTwin() {
  const std::string twin = fake::narrow(fake::fromWindows1252(
      fake::toWindows1252BestFit(fake::widen(cleanDirectory))));
  if (twin == cleanDirectory || twin.find('?') != std::string::npos) {
    return;
  }
  MakeTree(twin, 2, false);
  for (const char* name : {"\\a.tmp", "\\b.LOG", "\\LOG\\x.log"}) {
    if (!machine.files().exists(twin + name)) {
      machine.files().addFile(twin + name, platform::kFileAttributeNormal);
      entries.push_back({twin + name, false});
    }
  }
  story.push_back("best-fit twin " + twin);
}

void RandomMachine::MakeInstallDirectory() {
  if (cleanDirectory.empty()) {
    MakeBystanders();
    return;
  }
  MakeBestFitTwin();
  const std::string installPath = cleanDirectory;  // as it resolves
  if (Chance(0.1)) {  // the install directory itself is a link: it is used
    const std::string real = "C:\\Real" + Name(8);
    machine.files().addDirectory(real);
    machine.files().addDirectoryLink(installPath, real);
    story.push_back("install directory links to " + real);
  }
  MakeTree(installPath, 0, false);
  for (const char* sub : {"\\LOG", "\\DRINFO"}) {
    if (Chance(0.25)) {
      MakeLink(installPath + sub, true);
    } else if (Chance(0.8)) {
      MakeTree(installPath + sub, 1 + static_cast<int>(random() % 4), true);
    }
  }
  for (const char* name : {"a.tmp", "b.LOG", "agent.tmpl", "notes.logbook",
                           "DeIsL1.isu", ".tmp", ".log"}) {
    const std::string path = installPath + "\\" + name;
    // The outside uninstaller's log is there on most machines: an agent
    // installed holds it until its uninstall takes it.
    const bool log = std::string(name) == "DeIsL1.isu";
    if (Chance(log ? 0.85 : 0.6) && !machine.files().exists(path)) {
      machine.files().addFile(path, platform::kFileAttributeNormal);
      uninstallerLog = uninstallerLog || log;
      const std::string lower = path.substr(path.size() - 4);
      const bool scratch =
          lower == ".tmp" || lower == ".LOG" || lower == ".log";
      entries.push_back({path, scratch, scratch});
    }
  }
  if (Chance(0.3)) {
    MakeTree(installPath + "\\old.log", 1, false);
  }
  if (Chance(0.3)) {  // a directory link at the top, named like anything
    MakeLink(installPath + "\\" + EntryName(8), false);
  }
  // Files named like the patterns at the wrong level.
  MakeTree(installPath + "\\keep", 1, false);
}

// A rival process that can write in LOG and DRINFO: between the walk's
// listing and its open it swaps directories there, and the two themselves,
// for junctions to data outside, all of which must stay.
void RandomMachine::MakeRival() {
  if (cleanDirectory.empty() || !Chance(0.3)) {
    return;
  }
  const double rate = std::uniform_real_distribution<>(0.05, 0.6)(random);
  rivalRandom_.seed(random());
  story.push_back("rival swapping directories at rate " + std::to_string(rate));
  const std::string log = cleanDirectory + "\\LOG";
  const std::string drinfo = cleanDirectory + "\\DRINFO";
  machine.files().setOpenHook(
      [this, rate, log, drinfo](const std::string& path) {
        const bool inScope = Within(path, log) || Within(path, drinfo);
        if (inScope && machine.files().isPlainDirectory(path) &&
            std::uniform_real_distribution<>(0, 1)(rivalRandom_) < rate) {
          Swap(path);
        }
      });
}

// The directory at path moves away; a junction to new data outside takes
// its name.
void RandomMachine::Swap(const std::string& path) {
  fake::FakeFiles& files = machine.files();
  const std::string number = std::to_string(swaps++);
  files.move(path, "C:\\Moved\\" + number);
  const std::string target = "C:\\Outside\\swapped" + number;
  for (const char* name : {"\\precious.db", "\\sub\\kept.log"}) {
    files.addFile(target + name, platform::kFileAttributeNormal);
    entries.push_back({target + name, false});
  }
  entries.push_back({target, false, false, true});
  files.addDirectoryLink(path, target);
  entries.push_back({path, true, false, true});
  story.push_back("swapped " + path + " for a junction to " + target);
}

void RandomMachine::MakeService() {
  if (!Chance(0.8)) {
    return;
  }
  fake::ServiceBehaviour behaviour;
  const std::array<std::uint32_t, 4> states = {
      platform::kServiceRunning, platform::kServiceStopped,
      platform::kServiceStopPending, platform::kServiceStartPending};
  behaviour.initialState = states[random() % states.size()];
  // Now and then one that goes on stopping for 20 minutes, far past the
  // wait's bound: while its checkpoint rises within each hint, only the
  // bound ends the wait (finite, so that a wait without it fails here with
  // its seed instead of never ending).
  constexpr std::uint64_t kEndlessStopMs = 1200000;  // 20 minutes
  behaviour.stopDurationMs = Chance(0.1) ? kEndlessStopMs : random() % 4000;
  behaviour.waitHintMs = Chance(0.1) ? 0xFFFFFFFFu : random() % 3000;
  behaviour.checkPointEveryMs = random() % 1500;
  behaviour.acceptsStop = Chance(0.9);
  // Now and then one that answers the stop request still running and
  // reports stop-pending only later, from its worker thread; or never.
  if (Chance(0.15)) {
    behaviour.reportsStoppingAfterMs =
        Chance(0.2) ? fake::kNeverStops : random() % 2000;
  }
  if (Chance(0.2)) {
    behaviour.deleteError = Chance(0.5) ? platform::kErrorServiceMarkedForDelete
                                        : platform::kErrorAccessDenied;
  }
  machine.services().add(test::kAgentService, behaviour);
  story.push_back("service: state " + std::to_string(behaviour.initialState) +
                  ", stop " + std::to_string(behaviour.stopDurationMs) +
                  " ms, hint " + std::to_string(behaviour.waitHintMs) +
                  ", checkpoint every " +
                  std::to_string(behaviour.checkPointEveryMs) +
                  " ms, reports stopping after " +
                  std::to_string(behaviour.reportsStoppingAfterMs) + " ms");
}

// Any call of the platform may fail, except those of the thread's message
// queue, whose failure no real desktop produces, and the closing calls,
// which must be seen to be made for every handle opened.
void RandomMachine::MakeFaults() {
  if (!Chance(0.5)) {
    return;
  }
  const double rate = std::uniform_real_distribution<>(0.01, 0.2)(random);
  const std::uint32_t faultSeed = random();
  story.push_back("faults at rate " + std::to_string(rate) + ", seed " +
                  std::to_string(faultSeed));
  auto generator = std::make_shared<std::mt19937>(faultSeed);
  faulty = true;
  machine.faults().setHook(
      [generator, rate](const fake::Call& call) -> platform::Error {
        if (call.op == "PostMessageA" || call.op == "CreateDialogParamA" ||
            call.op == "RegCloseKey" || call.op == "CloseServiceHandle" ||
            call.op == "CloseHandle" || call.op == "LocalFree" ||
            call.op == "DeregisterEventSource") {
          return 0;
        }
        if (std::uniform_real_distribution<>(0, 1)(*generator) >= rate) {
          return 0;
        }
        return kErrors[(*generator)() % kErrors.size()];
      });
}

// Now and then a process no one sees: in session 0, as under the local
// system account, or in a window station without WSF_VISIBLE.
void RandomMachine::MakeDesktop() {
  if (Chance(0.2)) {
    machine.systemInfo().setSessionId(0);
    story.push_back("session 0");
  }
  if (Chance(0.2)) {
    machine.desktop().setWindowStationFlags(0);
    story.push_back("window station not visible");
  }
}

std::string RandomMachine::Describe() const {
  std::string text = "seed " + std::to_string(seed) + ":\n";
  for (const std::string& line : story) {
    text += "  " + line + "\n";
  }
  text += "  registry before:\n";
  for (const MadeKey& key : keys) {
    text += "    " + key.path + (key.mayGo ? "" : " (foreign)") + "\n";
  }
  text += "  files: " + std::to_string(entries.size()) + " entries\n";
  return text;
}

}  // namespace property
