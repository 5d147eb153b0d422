/*
 * Words the outcome of the run's steps as report lines: the administration window, services,
 * install path, directory cleanup, outside uninstaller and registry. The public functions take
 * results gathered elsewhere and test their errors in the order in which the steps depend on one
 * another, so a field is shown only when the steps before it make it meaningful. Helpers in the
 * unnamed namespaces mostly return fragments that a caller puts after a prefix naming the service,
 * key or directory. The results are read and never changed here.
 */
#include "report/run_lines.h"

#include <cstring>
#include <string>

#include "product/constants.h"
#include "product/resource_ids.h"
#include "report/bounded_list.h"
#include "report/report_text.h"

namespace report {
namespace {

static_assert(product::kStopWaitReadsKept >= product::kReportListEntries,
              "every status read the report shows must be kept");

// Converts before quoting, because names and titles arrive as ANSI while a report line is UTF-8.
std::string Quoted(const Report& report, std::string_view ansi) {
  std::string text = "\"";
  text += report.fromAnsi(ansi);
  text += '"';
  return text;
}

// "(error N: <text>)".
std::string InParens(const Report& report, platform::Error error) {
  std::string text = "(";
  text += report.errorText(error);
  text += ')';
  return text;
}

std::string HklmPath(std::string_view key) {
  return "HKLM\\" + std::string(key);
}

// "stop pending, checkpoint 3, wait hint 1000 ms", or the read's error.
std::string StatusText(const Report& report, const services::StatusRead& read) {
  // A failed read shows its error alone; a state or counters beside it would look like real
  // figures.
  if (read.error != platform::kErrorSuccess) {
    return "unreadable " + InParens(report, read.error);
  }
  return ServiceStateName(read.state) + ", checkpoint " +
         std::to_string(read.checkPoint) + ", wait hint " +
         std::to_string(read.waitHint) + " ms";
}

// Two cases lean on stop.last, which must therefore be the read that ended the wait: its state is
// named for kLeftStopPending and its error for kUnreadable.
std::string WaitEndText(const Report& report,
                        const services::StopOutcome& stop) {
  using services::WaitEnd;
  switch (stop.end) {
    case WaitEnd::kAlreadyStopped:
      return "none needed";
    case WaitEnd::kStopped:
      return "stopped";
    case WaitEnd::kLeftStopPending:
      return "left stop pending: " + ServiceStateName(stop.last.state);
    case WaitEnd::kNoProgress:
      return "no progress within a wait hint";
    case WaitEnd::kBound:
      // Whole seconds: the division drops any remainder below 1000 ms.
      return "at the bound of " +
             std::to_string(product::kMaxStopWaitMs / 1000) +
             " s after the stop request";
    case WaitEnd::kUnreadable:
      return "status unreadable " + InParens(report, stop.last.error);
  }
  // Reached by a value outside the cases above. The switch has no default, so a compiler can warn
  // when a new enumerator has no text.
  return "?";
}

// Tells one service's stop in the order it happened: state before, request, status reads, end of
// the wait. The service argument is the finished prefix, 'Service "name": ', so the lines written
// here directly can be found by the service's name.
void StopLines(Report& report, const std::string& service,
               const services::StopOutcome& stop) {
  report.line(service + "state before: " + StatusText(report, stop.before));
  // Without a request there is no reply, read or wait to tell of.
  if (!stop.stopRequested) {
    report.line(service + "already stopped; no stop requested");
    return;
  }
  // stop.reply is shown only for an accepted request; a refusal has its error to show instead.
  report.line(service + "stop requested: " +
              (stop.stopError == platform::kErrorSuccess
                   ? "accepted; reply: " + StatusText(report, stop.reply)
                   : "refused " + InParens(report, stop.stopError) +
                         "; status read anew"));
  {
    // The inner block ends the list's lifetime before the "wait ended" line, so whatever its
    // destruction does comes first.
    BoundedList reads(report);
    for (std::size_t i = 0; i < stop.reads.size(); ++i) {
      // Numbered from 1 for the reader: index 0 shows as "status read 1".
      reads.add("status read " + std::to_string(i + 1) + ": " +
                StatusText(report, stop.reads[i]));
    }
    // readCount counts the reads made, stop.reads holds those kept: 500 made and 100 kept leave
    // 400. The subtraction is unsigned, so readCount must not be the smaller one.
    reads.addUnkept(stop.readCount - stop.reads.size());
  }
  report.line(service + "wait ended: " + WaitEndText(report, stop) +
              ", after " + std::to_string(stop.waitedMs) + " ms, " +
              std::to_string(stop.readCount) + " status reads");
}

std::string DeletionText(const Report& report,
                         const services::ServiceRemoval& removal) {
  if (removal.deleteError == platform::kErrorSuccess) {
    return "deleted";
  }
  // This error means that an earlier deletion already stands: Windows drops the service once it
  // has stopped and its last handle is closed. It is therefore worded as a success and not as a
  // refusal.
  if (removal.deleteError == platform::kErrorServiceMarkedForDelete) {
    return "already marked for deletion " +
           InParens(report, removal.deleteError) + ", counts as deleted";
  }
  return "deletion refused " + InParens(report, removal.deleteError);
}

// What became of one key asked to go, after "Registry key <path>: ".
std::string KeyDeletionText(const Report& report,
                            const registry::KeyDeletion& deletion) {
  // The parent key is opened before the subkey is deleted. A missing parent proves that the subkey
  // is absent too; another open error proves nothing about it, hence "not asked" below.
  // deleteError has a meaning only once the open succeeded.
  if (deletion.openError == platform::kErrorFileNotFound) {
    return "not present (" + HklmPath(deletion.parentKey) +
           " is not: " + report.errorText(deletion.openError) + ")";
  }
  if (deletion.openError != platform::kErrorSuccess) {
    return "not asked: " + HklmPath(deletion.parentKey) + " did not open " +
           InParens(report, deletion.openError);
  }
  switch (deletion.deleteError) {
    case platform::kErrorSuccess:
      return "deleted";
    case platform::kErrorFileNotFound:
      return "not present " + InParens(report, deletion.deleteError);
    // Windows gives this same code for a key that still has subkeys and for missing rights, so the
    // text has to leave both open.
    case platform::kErrorAccessDenied:
      return "kept: it still has subkeys, or its deletion was refused " +
             InParens(report, deletion.deleteError);
    default:
      return "kept " + InParens(report, deletion.deleteError);
  }
}

void KeyDeletionLine(Report& report, const registry::KeyDeletion& deletion) {
  report.line("Registry key " + HklmPath(deletion.parentKey) + "\\" +
              deletion.subkey + ": " + KeyDeletionText(report, deletion));
}

// Why a key holding values stays: the first value left, or why it could
// not be read.
std::string ValuesLeftText(const Report& report,
                           const registry::FirstValue& value,
                           const char* what) {
  // Success is the reason the key stays: a value was read, and its name shows that the key is not
  // empty.
  if (value.error == platform::kErrorSuccess) {
    return std::string("kept: ") + what + " (" + Quoted(report, value.name) +
           ")";
  }
  // The value exists but its name outgrew the buffer, so the line can say that the key is in use
  // but not by what.
  if (value.error == platform::kErrorMoreData) {
    return "kept: it holds a value whose name is too long to read " +
           InParens(report, value.error);
  }
  return "kept: its values could not be read " + InParens(report, value.error);
}

// Writes two lines on each path, one for this product's value in the list and one for the list key
// itself, so a reader finds the fate of both even when the key did not open.
void ProductEntryLines(Report& report,
                       const registry::RegistryRemoval& removal) {
  const registry::ProductEntryRemoval& entry = removal.productEntry;
  const std::string value = std::string("Registry value ") +
                            product::kProductEntryValue + " of " +
                            HklmPath(product::kProductsKey) + ": ";
  const std::string list = "Registry key " + HklmPath(product::kMakerKey) +
                           "\\" + product::kProductsSubkey + ": ";
  // One failed open settles both lines; the delete error and the value left are not looked at.
  if (entry.openError != platform::kErrorSuccess) {
    const std::string why =
        entry.openError == platform::kErrorFileNotFound
            ? "not present " + InParens(report, entry.openError)
            : "kept: it did not open " + InParens(report, entry.openError);
    report.line(value + "not asked: the list is " + why);
    report.line(list + why);
    return;
  }
  report.line(value +
              (entry.deleteError == platform::kErrorSuccess
                   ? std::string("deleted")
               : entry.deleteError == platform::kErrorFileNotFound
                   ? "not present " + InParens(report, entry.deleteError)
                   : "kept " + InParens(report, entry.deleteError)));
  // productList is set when deletion of the list key was asked for. Without it the key was left in
  // place, and entry.left tells why.
  if (removal.productList) {
    KeyDeletionLine(report, *removal.productList);
  } else {
    report.line(
        list + ValuesLeftText(report, entry.left, "another product is listed"));
  }
}

// Looks at three things in turn: a deletion that was asked for, the error from opening the key,
// and the value found in it. makerValue counts only when there was no deletion and the open
// succeeded.
void MakerKeyLine(Report& report, const registry::RegistryRemoval& removal) {
  if (removal.makerKey) {
    KeyDeletionLine(report, *removal.makerKey);
    return;
  }
  const std::string key = "Registry key " + HklmPath(product::kMakerKey) + ": ";
  if (removal.makerOpenError == platform::kErrorFileNotFound) {
    report.line(key + "not present " +
                InParens(report, removal.makerOpenError));
  } else if (removal.makerOpenError != platform::kErrorSuccess) {
    report.line(key + "kept: it did not open for reading " +
                InParens(report, removal.makerOpenError));
  } else {
    report.line(key +
                ValuesLeftText(report, removal.makerValue, "it holds a value"));
  }
}

std::string NoCommandText(launch::NoCommand reason) {
  switch (reason) {
    case launch::NoCommand::kNoInstallPath:
      return "no install directory";
    case launch::NoCommand::kNoWindowsDirectory:
      return "the Windows directory did not fit its " +
             std::to_string(product::kWindowsDirectoryCapacity) +
             "-byte buffer";
    case launch::NoCommand::kNoUninstallerName:
      // Gives the string's id, since the missing string has no text to show.
      return "the uninstaller's name (string " +
             std::to_string(IDS_UNINSTALLER_EXE) + ") is missing";
    case launch::NoCommand::kTooLong:
      return "the uninstaller's path or command line did not fit its buffer";
  }
  return "?";
}

}  // namespace

// The numbers are the Windows service states, from SERVICE_STOPPED (1) to SERVICE_PAUSED (7).
// Another value is shown as it is, so 9 gives "state 9" and nothing is hidden.
std::string ServiceStateName(std::uint32_t state) {
  switch (state) {
    case 1:
      return "stopped";
    case 2:
      return "start pending";
    case 3:
      return "stop pending";
    case 4:
      return "running";
    case 5:
      return "continue pending";
    case 6:
      return "pause pending";
    case 7:
      return "paused";
    default:
      return "state " + std::to_string(state);
  }
}

void AdminWindowLine(Report& report, const services::AdminWindowClose& close) {
  using Outcome = services::AdminWindowClose::Outcome;
  // Handled before the shared prefix is built, because that prefix quotes the title and here there
  // is none.
  if (close.outcome == Outcome::kNoTitle) {
    report.line("Administration window: no title to look for (string " +
                std::to_string(IDS_ADMIN_WINDOW_TITLE) +
                " is missing); nothing asked");
    return;
  }
  const std::string window =
      "Administration window " + Quoted(report, close.title) + ": ";
  switch (close.outcome) {
    case Outcome::kNoWindow:
      report.line(window + "none open");
      return;
    case Outcome::kAnswered:
      report.line(window + "asked to close; answered");
      return;
    case Outcome::kNotAnswered:
      report.line(window + "asked to close; not answered within " +
                  std::to_string(product::kAdminCloseTimeoutMs) + " ms " +
                  InParens(report, close.error));
      return;
    // Takes in every outcome not named above, so a new enumerator would be reported as a failure
    // until it gets its own case.
    default:
      report.line(window + "asked to close; failed " +
                  InParens(report, close.error));
  }
}

// removedServices is tested first: a dialog that did the work is reported so, whatever createError
// holds. The last branch is then a dialog that was created but ended early, and it has no error to
// show.
void ProgressDialogLine(Report& report,
                        const services::ProgressDialogRun& dialog) {
  if (dialog.removedServices) {
    report.line(
        "Progress dialog: shown while the services were removed; closed "
        "itself");
  } else if (dialog.createError != platform::kErrorSuccess) {
    report.line("Progress dialog: could not be created " +
                InParens(report, dialog.createError) +
                "; the services are removed without it");
  } else {
    report.line(
        "Progress dialog: ended before it removed the services; they are "
        "removed without it");
  }
}

// Belongs before the removal begins. Lines are written at once, so if the run dies in the middle
// this one still names the service it was working on.
void ServiceStartLine(Report& report, const product::ServiceEntry& row) {
  report.line("Service " + Quoted(report, row.serviceName) + ": removing");
}

// Follows the calls as they depend on one another: the service manager, the service, its stop, its
// deletion. Each early return leaves out the later fields, which have nothing to tell once an
// earlier step failed.
void ServiceLines(Report& report, const product::ServiceEntry& row,
                  const services::ServiceRemoval& removal) {
  const std::string service =
      "Service " + Quoted(report, row.serviceName) + ": ";
  if (removal.managerError != platform::kErrorSuccess) {
    report.line(service + "the service manager did not open " +
                InParens(report, removal.managerError) + "; nothing done");
    return;
  }
  // Tested ahead of the general open error, since a service that is absent is an ordinary finding
  // and needs no "nothing done".
  if (removal.openError == platform::kErrorServiceDoesNotExist) {
    report.line(service + "not installed " +
                InParens(report, removal.openError));
    return;
  }
  if (removal.openError != platform::kErrorSuccess) {
    report.line(service + "did not open " +
                InParens(report, removal.openError) + "; nothing done");
    return;
  }
  StopLines(report, service, removal.stop);
  // The message box holds up the run, so a report that ends at this line points to a box still
  // waiting for its OK.
  report.line(service + DeletionText(report, removal) +
              (removal.messageBoxShown
                   ? "; message box shown, the run waits for its OK"
                   : "; no message box"));
}

// States the call alone: the function is handed no result, so a reader must not take the line as
// proof that the entry succeeded.
void SetupLibraryLine(Report& report) {
  report.line(std::string("Setup library ") + product::kSetupLibraryName +
              ": entry " + std::to_string(product::kSetupLibraryEntryOrdinal) +
              " called");
}

// installPath is used only when read.read() is true. The other branches name the first step that
// failed, first opening the key and then querying the value, so openError has to be tested before
// queryError.
void InstallPathLine(Report& report, const registry::InstallPathRead& read,
                     const char* installPath) {
  const std::string line = "Install directory: ";
  const std::string key = HklmPath(product::kCommonKey);
  const std::string value = std::string("value ") + product::kPathValue;
  if (read.read()) {
    report.line(line + Quoted(report, installPath) + " (" + value + " of " +
                key + ")");
  } else if (read.openError == platform::kErrorFileNotFound) {
    report.line(line + "none: key " + key + " not present " +
                InParens(report, read.openError));
  } else if (read.openError != platform::kErrorSuccess) {
    report.line(line + "none: key " + key + " did not open " +
                InParens(report, read.openError));
  } else if (read.queryError == platform::kErrorFileNotFound) {
    // The same code as for the missing key, but the key did open, so here it is the value that is
    // missing.
    report.line(line + "none: " + value + " not present " +
                InParens(report, read.queryError));
  } else if (read.queryError == platform::kErrorMoreData) {
    // Shows both sizes, so the reader can see by how much the value passes the buffer.
    report.line(line + "none: " + value +
                " too long: " + std::to_string(read.size) + " bytes, " +
                std::to_string(product::kInstallPathReadCapacity) + " fit " +
                InParens(report, read.queryError));
  } else {
    report.line(line + "none: " + value + " unreadable " +
                InParens(report, read.queryError));
  }
}

void InstallDirectorySkippedLine(Report& report, const char* installPath) {
  const std::string line = "Install directory cleanup: skipped: ";
  // Reads the first character at once, so installPath must point to a terminated string and not be
  // null; an empty one stands for no directory.
  if (installPath[0] == '\0') {
    report.line(line + "no install directory");
  } else {
    report.line(line + Quoted(report, installPath) +
                " is a drive or share root or not an absolute path, as "
                "Windows resolves it");
  }
}

namespace {

// A path as an administrator types it: without the long-path prefix.
std::string Shown(const std::u16string& path) {
  constexpr std::u16string_view kUnc = u"\\\\?\\UNC\\";
  constexpr std::u16string_view kLong = u"\\\\?\\";
  const std::u16string_view view(path);
  // Tested before kLong, which is a prefix of kUnc: otherwise "\\?\UNC\srv\share" would show as
  // "UNC\srv\share" and not as "\\srv\share". A path shorter than the prefix is no problem, since
  // substr stops at its end.
  if (view.substr(0, kUnc.size()) == kUnc) {
    return "\\\\" + Utf8(view.substr(kUnc.size()));
  }
  if (view.substr(0, kLong.size()) == kLong) {
    return Utf8(view.substr(kLong.size()));
  }
  return Utf8(view);
}

// Zero takes the plural form: "0 files".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ReasonText(const Report& report, const cleanup::KeptEntry& kept) {
  switch (kept.reason) {
    case cleanup::KeptReason::kInUse:
      return "in use " + InParens(report, kept.error);
    case cleanup::KeptReason::kReadOnly:
      return "read-only " + InParens(report, kept.error);
    case cleanup::KeptReason::kDenied:
      return "access denied " + InParens(report, kept.error);
    case cleanup::KeptReason::kLink:
      return "a link, not removed " + InParens(report, kept.error);
    case cleanup::KeptReason::kNotEmpty:
      return "something in it stayed " + InParens(report, kept.error);
    case cleanup::KeptReason::kTooLong:
      // The one reason shown without an error number.
      return "its path would pass the system's limit";
    case cleanup::KeptReason::kOther:
      // No words fit, so the error after the switch has to explain itself.
      break;
  }
  return InParens(report, kept.error);
}

void TallyLines(Report& report, const char* what,
                const cleanup::RemovalTally& tally, bool filesOnly) {
  std::string line = std::string("  ") + what + ": ";
  // An absent target gets no counts, so it cannot be mistaken for one that was present and had
  // nothing to delete.
  if (!tally.present) {
    report.line(line + "not present");
    return;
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
  report.line(line);
  BoundedList kept(report, product::kReportListEntries, "    kept: ");
  for (const cleanup::KeptEntry& entry : tally.kept) {
    kept.add(Shown(entry.path) + " (" + ReasonText(report, entry) + ")");
  }
  // The counts cover everything that stayed, while tally.kept may hold fewer entries: 30 files and
  // 5 directories with 20 entries leave 15. The entries must not outnumber the two counts, or the
  // unsigned difference would wrap.
  kept.addUnkept(tally.filesKept + tally.directoriesKept - tally.kept.size());
}

}  // namespace

void InstallDirectoryCleanupLines(
    Report& report, const std::u16string& directory,
    const cleanup::InstallDirectoryCleanup& done) {
  report.line("Install directory cleanup: " + Shown(directory));
  TallyLines(report, "LOG", done.log, false);
  TallyLines(report, "DRINFO", done.drinfo, false);
  TallyLines(report, "scratch files (*.tmp, *.log)", done.scratch, true);
}

void LaunchLine(Report& report, const launch::CommandBuild& build,
                platform::Error launchError) {
  const std::string line = "Outside uninstaller: ";
  // With no command nothing could be started, so launchError is not consulted; build.reason is
  // read on this path alone.
  if (!build.command) {
    report.line(line + "not started: no command line (" +
                NoCommandText(build.reason) + ")");
    return;
  }
  // Given for a failed start as well, so that the reader can see what was tried.
  const std::string command =
      "command line: " + report.fromAnsi(build.command->commandLine);
  report.line(line +
              (launchError == platform::kErrorSuccess
                   ? std::string("started")
                   : "did not start " + InParens(report, launchError)) +
              "; " + command);
}

// The maker key comes last because the product list lies below it: a list that was kept, told one
// line earlier, explains why the maker key could not go.
void RegistryLines(Report& report, const registry::RegistryRemoval& removal) {
  for (const registry::KeyDeletion& deletion : removal.agentTree) {
    KeyDeletionLine(report, deletion);
  }
  ProductEntryLines(report, removal);
  MakerKeyLine(report, removal);
}

}  // namespace report
