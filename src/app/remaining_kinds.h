// What remains after a run, by kind: fixed keywords a script can match,
// for the run's summary. The Remains line tells each part in words; this
// tells only which parts remain, which could not be read, and which go at
// the next restart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct RemainingKinds {
  // Each kind at most once, in the order of the Remains line's parts.
  std::vector<std::string> remains;    // known to remain; no restart removes
  std::vector<std::string> unknown;    // could not be read
  std::vector<std::string> atRestart;  // goes at the next restart

  // Adds one part of the Remains line: its label there (KindOfLabel), and
  // its short names for the Result line of what remains or is unknown
  // (", " between the names of each registry view) and of what goes at
  // the restart (each empty when none). The registry tree of which only
  // the install path kept for the next run remains is "install-path-kept".
  void Add(std::string_view label, std::string_view remaining,
           std::string_view goesAtRestart);
};

// The keyword of a Remains line's part: "service", "registry-tree",
// "product-entry", "log", "drinfo", "scratch-files", "admin-window",
// "outside-uninstaller", "programs"; for any other label, the label in
// lower case with each run of other characters as one '-'.
[[nodiscard]] std::string KindOfLabel(std::string_view label);

}  // namespace app
