#include "cleanup/removal_lines.h"

#include <string_view>

#include "paths/full_path.h"
#include "product/constants.h"
#include "report/bounded_list.h"
#include "report/report_text.h"

namespace cleanup {

namespace {

std::string ReasonText(const report::Report& report, const KeptEntry& kept) {
  switch (kept.reason) {
    case KeptReason::kInUse:
      return "in use " + report.InParens(kept.error);
    case KeptReason::kReadOnly:
      return "read-only " + report.InParens(kept.error);
    case KeptReason::kDenied:
      return "access denied " + report.InParens(kept.error);
    case KeptReason::kLink:
      return "a link, not removed " + report.InParens(kept.error);
    case KeptReason::kNotEmpty:
      return "something in it stayed " + report.InParens(kept.error);
    // No error is quoted here: JoinPath refuses such a path on its length alone, before a system
    // call could fail.
    case KeptReason::kTooLong:
      return "its path would pass the system's limit";
    case KeptReason::kUnlisted:
      return "its entries could not be listed " + report.InParens(kept.error);
    case KeptReason::kDeletePending:
      return "already being deleted by another program " +
             report.InParens(kept.error);
    case KeptReason::kOther:
      break;
  }
  return report.ErrorText(kept.error);
}

// Why it stayed, and why its deletion at the next restart was not had
// where it was asked for.
std::string KeptText(const report::Report& report, const KeptEntry& kept) {
  std::string text = ReasonText(report, kept);
  if (kept.restartError != platform::kErrorSuccess) {
    text += "; its deletion at the next restart refused " +
            report.InParens(kept.restartError);
  }
  if (!kept.notScheduled.empty()) {
    text += "; not scheduled: " + kept.notScheduled;
  }
  return text;
}

// Why it goes at the restart rather than now.
std::string AtRestartText(const report::Report& report,
                          const KeptEntry& entry) {
  // A directory shows no error, since it can go only once it is empty. A file held open reads as
  // in use, with its error, then the closing words.
  return entry.directory ? "after what it holds"
                         : ReasonText(report, entry) + "; deleted as it starts";
}

}  // namespace

void TallyLines(report::Report& report, const char* what,
                const RemovalTally& tally, bool filesOnly) {
  using report::Count;
  std::string line = std::string("  ") + what + ": ";
  switch (tally.found) {
    case Found::kNothing:
      report.Line(line + "not present");
      return;
    case Found::kFile:
      report.Line(line + "a file, not a directory; kept");
      return;
    case Found::kLink:
      // Here the tally concerns the link alone, so a directoriesKept of 0 reads as removed.
      // Otherwise front() relies on RemovalTally::Kept having stored the entry as it raised the
      // count.
      report.Line(line + "a directory link" +
                  (tally.directoriesKept == 0
                       ? "; the link removed, where it leads untouched"
                       : ", not removed " +
                             report.InParens(tally.kept.front().error) +
                             "; where it leads untouched"));
      return;
    case Found::kDirectory:
      break;
  }
  // A failed search does not end the report: the counts that follow still tell what became of the
  // entries that were found.
  if (tally.searchError != platform::kErrorSuccess) {
    line += "could not all be searched " + report.InParens(tally.searchError) +
            "; ";
  }
  if (filesOnly) {
    line += Count(tally.filesDeleted, "file", "files") + " deleted, " +
            Count(tally.filesKept, "file", "files") + " kept";
  } else {
    line += Count(tally.filesDeleted, "file", "files") + " and " +
            Count(tally.directoriesDeleted, "directory", "directories") +
            " deleted, " + Count(tally.filesKept, "file", "files") + " and " +
            Count(tally.directoriesKept, "directory", "directories") + " kept";
  }
  if (tally.filesAtRestart + tally.directoriesAtRestart != 0) {
    line +=
        ", " +
        (filesOnly ? Count(tally.filesAtRestart, "file", "files")
                   : Count(tally.filesAtRestart, "file", "files") + " and " +
                         Count(tally.directoriesAtRestart, "directory",
                               "directories")) +
        " at the next restart";
  }
  if (tally.vanished != 0) {
    line += ", " + std::to_string(tally.vanished) + " already gone";
  }
  report.Line(line);
  report::BoundedList kept(report, product::kReportListEntries, "    kept: ");
  for (const KeptEntry& entry : tally.kept) {
    kept.Add(report::Utf8(paths::ShownForm(entry.path)) + " (" +
             KeptText(report, entry) + ")");
  }
  // The tally counts each kept entry but stores only the first few, so the difference is what the
  // list cannot name: 14 kept with 10 stored gives 4. The subtraction is unsigned, so the counts
  // must not fall below the stored entries.
  kept.AddUnkept(tally.filesKept + tally.directoriesKept - tally.kept.size());
  kept.Finish();
  report::BoundedList atRestart(report, product::kReportListEntries,
                                "    goes at the next restart: ");
  for (const KeptEntry& entry : tally.atRestart) {
    atRestart.Add(report::Utf8(paths::ShownForm(entry.path)) + " (" +
                  AtRestartText(report, entry) + ")");
  }
  atRestart.AddUnkept(tally.filesAtRestart + tally.directoriesAtRestart -
                      tally.atRestart.size());
}

}  // namespace cleanup
