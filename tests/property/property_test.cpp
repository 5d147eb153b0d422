// Whole-program runs on random machines, some with a rival process that
// swaps directories of LOG and DRINFO (and the two themselves) for
// junctions to data outside during the walk. After each run: nothing
// outside what the uninstaller is meant to remove was deleted, nothing at all
// on disk when the install path resolves to a root or is not absolute, every
// free file in scope gone when no call failed, every handle was closed, the run
// ended in bounded virtual time, no message box was shown where no one can
// answer it, and the outside uninstaller was started at most once and only
// with a well-formed command line. 10,000 seeds by default,
// in shards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake/wide_text.h"
#include "product/constants.h"
#include "random_machine.h"
#include "support.h"

namespace {

// The longest run: a hung administration window, a service stop held to
// the wait's bound, the pause before the launch, and every entry of the
// machine's files tried again for as long as one busy entry is.
std::uint64_t TimeBoundMs(std::size_t entries) {
  std::uint64_t retries = 0;
  for (const std::uint32_t wait : product::kBusyRetryWaitsMs) {
    retries += wait;
  }
  return std::uint64_t{product::kAdminCloseTimeoutMs} +
         product::kMaxStopWaitMs + product::kPauseBeforeLaunchMs +
         entries * retries;
}
constexpr std::uint32_t kRuns = 10000;
constexpr std::uint32_t kShards = 20;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Whether the walk can reach a file: its path in the long-path form fits
// the system's limit of 32,767 UTF-16 units.
bool Reachable(const std::string& path) {
  return 4 + fake::widen(path).size() <= 32767;
}

// What the cleanup may delete: the two subtrees and top-level scratch files.
bool MayDelete(const std::string& installPath, const std::string& path,
               bool isDirectory) {
  if (property::Within(path, installPath + "\\LOG") ||
      property::Within(path, installPath + "\\DRINFO")) {
    return true;
  }
  const std::size_t slash = path.find_last_of('\\');
  if (isDirectory || Upper(path.substr(0, slash)) != Upper(installPath)) {
    return false;
  }
  const std::string tail =
      Upper(path.substr(path.size() - std::min<std::size_t>(4, path.size())));
  return tail == ".TMP" || tail == ".LOG";
}

std::vector<std::string> Violations(property::RandomMachine& m,
                                    const std::vector<std::string>& before) {
  std::vector<std::string> found;
  fake::Machine& machine = m.machine;
  for (const property::MadeKey& key : m.keys) {
    if (!key.mayGo && !machine.registry().keyExists(key.path)) {
      found.push_back("foreign key deleted: " + key.path);
    }
  }
  for (const property::MadeValue& value : m.values) {
    if (!value.mayGo &&
        !machine.registry().valueExists(value.key, value.name)) {
      found.push_back("foreign value deleted: " + value.key + " : " +
                      value.name.substr(0, 30));
    }
  }
  const bool cleans = m.pathStored && !m.cleanDirectory.empty();
  if (!cleans && machine.files().snapshot() != before) {
    found.push_back("files changed with install path '" + m.installPath + "'");
  }
  for (std::size_t i = 0; cleans && i < m.entries.size(); ++i) {
    const std::string& path = m.entries[i].path;
    const bool exists = machine.files().exists(path);
    if (!exists && !MayDelete(m.cleanDirectory, path, m.entries[i].directory)) {
      found.push_back("deleted outside its scope: " + path);
    }
    if (exists && m.entries[i].mustGo && !m.faulty && Reachable(path)) {
      found.push_back("left behind: " + path);
    }
  }
  if (machine.openHandleCount() != 0 || machine.badCloses() != 0) {
    found.push_back("handles: " + std::to_string(machine.openHandleCount()) +
                    " open, " + std::to_string(machine.badCloses()) +
                    " bad closes");
  }
  if (machine.clock().now() > TimeBoundMs(before.size()) ||
      machine.desktop().blockedOnEmptyQueue()) {
    found.push_back("did not end in bounded time: " +
                    std::to_string(machine.clock().now()) + " ms");
  }
  for (const fake::MessageBoxRecord& box : machine.desktop().messageBoxes()) {
    if (!box.answerable) {
      found.push_back(
          "a message box no one can answer: the run would wait "
          "for ever");
    }
  }
  const auto& launches = machine.processes().launches();
  if (launches.size() > 1) {
    found.push_back("launched " + std::to_string(launches.size()) + " times");
  }
  if (!launches.empty() && !m.uninstallerLog) {
    found.push_back("launched without its log in the install directory");
  }
  if (!launches.empty()) {
    // The install path as stored, UTF-16 all the way: no '?' and no best
    // fit in what the uninstaller is given.
    const std::u16string program =
        fake::widen(m.windowsDirectory + "\\uninst.exe");
    const std::u16string expected =
        program + u" -a -f" + fake::widen(m.installPath) + u"\\DeIsL1.isu";
    if (!m.pathStored || m.windowsDirectory.size() >= 128 ||
        launches[0].commandLine != expected ||
        launches[0].applicationName != program) {
      found.push_back("malformed launch: " +
                      fake::narrow(launches[0].commandLine));
    }
  }
  return found;
}

std::uint32_t EnvironmentNumber(const char* name, std::uint32_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr
             ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10))
             : otherwise;
}

// Runs one machine; false, with its report added as a failure, when it
// broke a property.
bool RunMachine(std::uint32_t seed, std::uint32_t& launched,
                std::uint32_t& cleaned, std::uint32_t& swapped) {
  property::RandomMachine m(seed);
  const std::vector<std::string> before = m.machine.files().snapshot();
  test::RunProgram(m.machine);
  const std::vector<std::string> found = Violations(m, before);
  launched += m.machine.processes().launches().empty() ? 0 : 1;
  cleaned += m.pathStored && !m.cleanDirectory.empty() ? 1 : 0;
  swapped += m.swaps > 0 ? 1 : 0;
  if (found.empty()) {
    return true;
  }
  std::string report = m.Describe();
  for (const std::string& line : found) {
    report += "  VIOLATION " + line + "\n";
  }
  ADD_FAILURE() << report << "call log:\n"
                << m.machine.log().text() << "failing seed " << seed
                << ": rerun it alone with PROPERTY_SEED=" << seed;
  return false;
}

// The seeds are split into shards, each its own test, so that they run in
// parallel. PROPERTY_RUNS sets the total number of seeds; PROPERTY_SEED
// runs that one seed alone (in the first shard).
class Property : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Property, RandomMachinesLoseOnlyWhatTheUninstallerNames) {
  const std::uint32_t shard = GetParam();
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  if (const std::uint32_t only = EnvironmentNumber("PROPERTY_SEED", 0);
      only != 0) {
    if (shard != 0) {
      GTEST_SKIP() << "PROPERTY_SEED runs in the first shard";
    }
    first = last = only;
  } else {
    const std::uint32_t total = EnvironmentNumber("PROPERTY_RUNS", kRuns);
    first = 1 + total * shard / kShards;
    last = total * (shard + 1) / kShards;
  }
  std::uint32_t launched = 0;
  std::uint32_t cleaned = 0;
  std::uint32_t swapped = 0;
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    RunMachine(seed, launched, cleaned, swapped);
  }
  // The generator must reach the interesting paths, or the test proves little.
  const std::uint32_t count = last - first + 1;
  if (count >= 100) {
    EXPECT_GT(launched, count / 4);
    EXPECT_GT(cleaned, count / 3);
    EXPECT_GT(swapped, count / 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, Property, ::testing::Range(0u, kShards));

}  // namespace
