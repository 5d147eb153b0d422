// The tree removal's own cost per entry, on the in-memory machine: the same
// shape of tree as the Wine benchmark (20 x 20 directories of 50 files under
// LOG), removed by the program's tree removal. Prints nanoseconds per entry.
#include <chrono>
#include <cstdio>
#include <string>

#include "cleanup/delete_subtree.h"
#include "cleanup/open_install_directory.h"
#include "fake/machine.h"

int main() {
  fake::Machine machine;
  std::size_t entries = 1;
  for (int top = 0; top < 20; ++top) {
    const std::string topDir = "C:\\tree\\LOG\\d" + std::to_string(top);
    for (int sub = -1; sub < 19; ++sub) {
      const std::string dir =
          sub < 0 ? topDir : topDir + "\\s" + std::to_string(sub);
      machine.files().addDirectory(dir);
      ++entries;
      for (int f = 0; f < 50; ++f) {
        machine.files().addFile(dir + "\\entry" + std::to_string(f) + ".dat",
                                0x80);
        ++entries;
      }
    }
  }
  report::Report noReport;
  const auto tree = cleanup::OpenInstallDirectory(
      {machine.files(), machine.registry(), machine.systemInfo()}, noReport,
      u"C:\\tree");
  if (!tree) {
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  cleanup::AtRestart kept;  // what is in use stays
  cleanup::DeleteSubtree(machine.files(), machine.clock(), tree->opened.get(),
                         tree->path.Long(), u"LOG", kept);
  const auto end = std::chrono::steady_clock::now();
  const double ns =
      std::chrono::duration<double, std::nano>(end - start).count();
  std::printf("%.0f\n", ns / static_cast<double>(entries));
  return machine.files().exists("C:\\tree\\LOG") ? 1 : 0;
}
