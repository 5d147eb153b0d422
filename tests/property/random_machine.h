// Random fake machines for the property test: a registry around the
// agent's tree, an install directory, a service, a window and the
// process's session and window station, each drawn from one seed, with a
// record of everything that was put there.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fake/machine.h"

namespace property {

struct MadeKey {
  std::string path;
  bool mayGo;  // part of what the uninstaller is meant to remove
};
struct MadeValue {
  std::string key;
  std::string name;
  bool mayGo;
};
struct MadeEntry {
  std::string path;
  bool mayGo;
  // A file the run must remove when no call fails: in scope, neither
  // read-only nor in use.
  bool mustGo = false;
  bool directory = false;  // a directory or a directory link
};

// Whether path is directory or below it, without regard to ASCII case.
bool Within(const std::string& path, const std::string& directory);

struct RandomMachine {
  explicit RandomMachine(std::uint32_t seed);

  std::uint32_t seed;
  std::mt19937 random;
  fake::Machine machine;
  std::string windowsDirectory = "C:\\windows";
  // As stored in "Path", in UTF-8; empty when not stored. Set through the
  // wide function when the ANSI code page cannot hold it (or by chance),
  // else through the ANSI one.
  std::string installPath;
  bool pathSetWide = false;
  // The directory the cleanup works in, as Windows resolves the install
  // path; empty when none may be cleaned (a root, a relative path).
  std::string cleanDirectory;
  bool pathStored = false;
  // The outside uninstaller's log was made in the install directory.
  bool uninstallerLog = false;
  std::vector<MadeKey> keys;
  std::vector<MadeValue> values;
  std::vector<MadeEntry> entries;
  std::vector<std::string> story;  // how the machine was made, for a report
  bool faulty = false;             // platform calls may fail
  std::size_t swaps = 0;           // directories a rival swapped for junctions

  std::string Describe() const;

 private:
  bool Chance(double p) {
    return std::uniform_real_distribution<>(0, 1)(random) < p;
  }
  std::string Name(std::size_t maxLength);
  std::string EntryName(std::size_t maxLength);
  std::string WideName();
  std::string InstallName();
  void ChooseInstallPath();
  void MakeBestFitTwin();
  void MakeBystanders();
  void MakeDeepChain(const std::string& directory, bool mayGo);
  void MakeRegistry();
  void MakeInstallDirectory();
  void MakeTree(const std::string& directory, int depth, bool mayGo);
  void MakeLink(const std::string& path, bool mayGo);
  void MakeService();
  void MakeFaults();
  void MakeDesktop();
  void MakeRival();
  void Swap(const std::string& path);

  std::mt19937 rivalRandom_;
};

}  // namespace property
