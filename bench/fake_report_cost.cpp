// The report's own cost on the in-memory machine, for scale: the same
// typical report as the Wine benchmark, written through the fake (every
// call logged, sanitized build). Prints microseconds per report, the
// median of a few.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "fake/machine.h"
#include "typical_report.h"

int main() {
  std::vector<double> us;
  for (int round = 0; round < 9; ++round) {
    fake::Machine machine;
    machine.files().addDirectory("C:\\windows\\Temp");
    const auto start = std::chrono::steady_clock::now();
    const std::u16string path = bench::WriteTypicalReport(
        machine.newFiles(), machine.systemInfo(), machine.clock());
    const auto end = std::chrono::steady_clock::now();
    if (path.empty()) {
      return 1;
    }
    us.push_back(
        std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(us.begin(), us.end());
  std::printf("%.0f\n", us[us.size() / 2]);
  return 0;
}
