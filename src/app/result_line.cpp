#include "app/result_line.h"

namespace app {
namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    // The separator goes in only once text holds something: "service" and "LOG" give "service,
    // LOG".
    text += (text.empty() ? "" : ", ") + name;
  }
  return text;
}

}  // namespace

Verdict ResultLine(const std::vector<std::string>& remaining,
                   const std::vector<std::string>& atRestart,
                   bool nothingInstalled) {
  if (!remaining.empty()) {
    std::string line = "Result: incomplete: " + Joined(remaining);
    if (!atRestart.empty()) {
      line += "; goes at the restart: " + Joined(atRestart);
    }
    return {Outcome::kIncomplete, line};
  }
  if (!atRestart.empty()) {
    return {Outcome::kRestartNeeded,
            "Result: restart needed: " + Joined(atRestart)};
  }
  return {nothingInstalled ? Outcome::kNothingInstalled : Outcome::kComplete,
          "Result: complete"};
}

}  // namespace app
