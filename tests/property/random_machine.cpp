#include "random_machine.h"

#include <array>

#include "agent_keys.h"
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

}  // namespace

RandomMachine::RandomMachine(std::uint32_t seedValue)
    : seed(seedValue), random(seedValue) {
  test::LoadProductStrings(machine.desktop());
  if (Chance(0.1)) {
    windowsDirectory = "C:\\" + std::string(125 + random() % 10, 'W');
    machine.files().setWindowsDirectory(windowsDirectory);
    story.push_back("windows directory of " +
                    std::to_string(windowsDirectory.size()) + " bytes");
  }
  MakeRegistry();
  MakeInstallDirectory();
  MakeService();
  if (Chance(0.7)) {
    machine.desktop().addWindow(test::kAdminTitle, Chance(0.8));
    story.push_back("administration window");
  }
  MakeFaults();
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
    installPath = Chance(0.15) ? std::string("C:\\").substr(0, random() % 4)
                               : "C:\\" + Name(Chance(0.1) ? 240 : 20);
    registry.setString(kVersion + "\\common", "Path", installPath);
    pathStored = true;
    keys.push_back({kVersion + "\\common", true});
    story.push_back("Path = '" + installPath + "'");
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

void RandomMachine::MakeTree(const std::string& directory, int depth,
                             bool mayGo) {
  fake::FakeFiles& files = machine.files();
  files.addDirectory(directory);
  entries.push_back({directory, mayGo});
  for (int i = 0, n = static_cast<int>(random() % 5); i < n; ++i) {
    const std::string name = Chance(0.1) ? Name(120)
                                         : Name(12) + (Chance(0.3)   ? ".log"
                                                       : Chance(0.3) ? ".tmp"
                                                                     : ".dat");
    std::string path = directory;
    path += "\\";
    path += name;
    if (files.exists(path)) {
      continue;
    }
    files.addFile(path, platform::kFileAttributeNormal);
    entries.push_back({path, mayGo});
    if (Chance(0.05)) {
      files.setReadOnly(path);
    } else if (Chance(0.05)) {
      files.holdOpen(path);
    }
  }
  if (depth > 0) {
    for (int i = 0, n = static_cast<int>(random() % 3); i < n; ++i) {
      MakeTree(directory + "\\" + Name(Chance(0.1) ? 100 : 10), depth - 1,
               mayGo);
    }
  }
  if (Chance(0.1)) {
    const std::string target = "C:\\Outside\\" + Name(8);
    MakeTree(target, 1, false);
    const std::string link =
        directory + "\\" + Name(6) + "-link" + std::to_string(entries.size());
    files.addDirectoryLink(link, target);
    files.linkRemovalRefused(Chance(0.5));
    story.push_back("link " + link + " to " + target);
  }
}

void RandomMachine::MakeInstallDirectory() {
  if (installPath.size() <= 3) {
    MakeTree("C:\\Bystander", 2, false);  // what a drive-root path could reach
    if (installPath.size() == 3) {
      machine.files().addFile("C:\\root.tmp", platform::kFileAttributeNormal);
      entries.push_back({"C:\\root.tmp", false});
      MakeTree("C:\\LOG", 1, false);
    }
    return;
  }
  MakeTree(installPath, 0, false);
  for (const char* sub : {"\\LOG", "\\DRINFO"}) {
    if (Chance(0.8)) {
      MakeTree(installPath + sub, 1 + static_cast<int>(random() % 4), true);
    }
  }
  for (const char* name :
       {"a.tmp", "b.LOG", "agent.tmpl", "notes.logbook", "DeIsL1.isu"}) {
    if (Chance(0.6)) {
      const std::string path = installPath + "\\" + name;
      machine.files().addFile(path, platform::kFileAttributeNormal);
      const std::string lower = path.substr(path.size() - 4);
      entries.push_back({path, lower == ".tmp" || lower == ".LOG"});
    }
  }
  if (Chance(0.3)) {
    MakeTree(installPath + "\\old.log", 1, false);
  }
  // Files named like the patterns at the wrong level.
  MakeTree(installPath + "\\keep", 1, false);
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
  if (Chance(0.2)) {
    behaviour.deleteError = Chance(0.5) ? platform::kErrorServiceMarkedForDelete
                                        : platform::kErrorAccessDenied;
  }
  machine.services().add(test::kAgentService, behaviour);
  story.push_back("service: state " + std::to_string(behaviour.initialState) +
                  ", stop " + std::to_string(behaviour.stopDurationMs) +
                  " ms, hint " + std::to_string(behaviour.waitHintMs) +
                  ", checkpoint every " +
                  std::to_string(behaviour.checkPointEveryMs) + " ms");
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
  machine.faults().setHook(
      [generator, rate](const fake::Call& call) -> platform::Error {
        if (call.op == "PostMessageA" || call.op == "CreateDialogParamA" ||
            call.op == "RegCloseKey" || call.op == "CloseServiceHandle" ||
            call.op == "FindClose" || call.op == "CloseHandle") {
          return 0;
        }
        if (std::uniform_real_distribution<>(0, 1)(*generator) >= rate) {
          return 0;
        }
        return kErrors[(*generator)() % kErrors.size()];
      });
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
