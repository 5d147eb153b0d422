/*
 * Writes a fixed account of an uninstall through the real report code, using the platform objects
 * the caller passes in. The lines go out in one straight sequence that mixes plain text with ANSI
 * conversions and error-text lookups, while kept files and status reads pass through bounded
 * lists. The services, files and keys it names are only text: none of them is opened or changed
 * here.
 */
#include "typical_report.h"

#include <string>

#include "report/bounded_list.h"
#include "report/report.h"

namespace bench {
namespace {

constexpr const char* kInstall = "C:\\Program Files\\Kelvarn\\Brimvale Agent";

// Each kept file costs one path conversion and one error-text lookup, so the calls with 3, 1 and 2
// make six of each.
void Cleanup(report::Report& report, const std::string& what, int kept) {
  report.Line(what + ": 180 files and 12 directories deleted, " +
              std::to_string(kept) + " kept");
  report::BoundedList list(report);
  for (int i = 0; i < kept; ++i) {
    list.Add(report.FromAnsi(std::string(kInstall) + "\\" + what + "\\kept" +
                             std::to_string(i) + ".log") +
             ": in use (" + report.ErrorText(32) + ")");
  }
}

}  // namespace

std::u16string WriteTypicalReport(platform::NewFiles& files,
                                  platform::SystemInfo& system,
                                  platform::Clock& clock) {
  report::Report report = report::StartReport(files, system, clock);
  auto line = [&](const std::string& text) { report.Line(text); };
  line("Administration window: asked to close, closed");
  line("Service Client Agent for Brimvale: running; stop requested");
  {
    // The enclosing block ends this list's life before the next line is written.
    report::BoundedList reads(report);
    for (int i = 1; i <= 25; ++i) {
      reads.Add("status read " + std::to_string(i) +
                ": stop pending, checkpoint " + std::to_string(i) +
                ", wait hint 3000 ms");
    }
  }
  line("Service Client Agent for Brimvale: stopped, deleted; no message box");
  line("Setup library entry 101: called");
  line("Install directory: " + report.FromAnsi(kInstall));
  Cleanup(report, "LOG", 3);
  Cleanup(report, "DRINFO", 1);
  Cleanup(report, "scratch files", 2);
  line("Uninstaller: " +
       report.FromAnsi(std::string("C:\\windows\\uninst.exe "
                                   "-a -f") +
                       kInstall + "\\DeIsL1.isu") +
       ": started");
  // Subkeys come before their parents, and the empty last suffix names the brimvaleagent key
  // itself, giving eight lines.
  for (const char* key :
       {"\\currentversion\\common", "\\currentversion\\Compression\\pkw",
        "\\currentversion\\Compression", "\\currentversion\\Encryption\\FW",
        "\\currentversion\\Encryption", "\\currentversion\\parameters",
        "\\currentversion", ""}) {
    line(std::string("Registry key SOFTWARE\\kelvarn\\brimvaleagent") + key +
         ": deleted");
  }
  line("Registry value SOFTWARE\\Kelvarn\\Products\\RaviraZizavUV: deleted");
  line("Registry key SOFTWARE\\Kelvarn\\Products: kept, " +
       report.ErrorText(5));
  line("Registry key SOFTWARE\\kelvarn: kept, values left");
  line("Remains: registry SOFTWARE\\Kelvarn\\Products");
  // Taken before FinishReport ends the report; an empty path is not checked here but handed on for
  // the caller to test.
  std::u16string path = report.Path();
  report::FinishReport(report, system);
  return path;
}

}  // namespace bench
