// The run report: a plain-text file an administrator reads afterwards, one
// line per thing the run did. Each line is written at once, so a report of
// a run that was killed still shows how far it got. A report that cannot
// be created, or whose write fails, changes nothing else: its lines then
// go nowhere, with no message and no retry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/new_files.h"
#include "platform/system_info.h"
#include "platform/types.h"
#include "report/create_report_file.h"

namespace report {

class Report {
 public:
  // A report that writes nothing.
  Report() = default;
  // Takes the file created for the report at path, opened through files;
  // the clock times its lines.
  Report(platform::NewFiles& files, platform::SystemInfo& system,
         platform::Clock& clock, platform::FileOwner file, std::u16string path);

  // True while lines still go to the file.
  bool Active() const { return file_ && file_->valid(); }
  // Where the report is; empty when none was created. It stays set after a
  // failed write, since the file holds the lines written until then.
  const std::u16string& Path() const { return path_; }

  // Writes text and CR LF in one write, as UTF-8; VisibleLine keeps any
  // text from starting a line of its own. Once the header is written each
  // line starts with the time since the run began ("+5.012 "). After a
  // write fails the file is closed and no further write is made.
  void Line(std::string_view text);
  // Writes the byte-order mark that starts the file, so that every reader
  // takes the file as UTF-8.
  void ByteOrderMark();
  // From now on each line carries its time, counted from now.
  void StartTiming();
  // ErrorText of the error; "error N" alone, with no call to the system,
  // when the report is not active.
  std::string ErrorText(platform::Error error) const;
  // AnsiToUtf8 of the text; no call to the system when not active.
  std::string FromAnsi(std::string_view text) const;
  // "(error N: <text>)": how a failed call is named in a line.
  std::string InParens(platform::Error error) const;
  // The ANSI text as UTF-8 in double quotes.
  std::string Quoted(std::string_view ansi) const;
  // Closes the file; later lines go nowhere.
  void Close() { file_.reset(); }  // closes the file, if any

 private:
  void Write(const std::string& bytes);

  platform::NewFiles* files_ = nullptr;
  platform::SystemInfo* system_ = nullptr;
  platform::Clock* clock_ = nullptr;
  bool timed_ = false;
  std::uint32_t start_ = 0;  // the tick count lines are timed from
  std::optional<platform::FileOwner> file_;  // none: writes nothing
  std::u16string path_;
};

// What the command line asks of the report: where it goes (/LOG, as the
// run takes it; none: the temporary directory); the command line as given
// and the arguments the run ignores, which its header lists.
struct ReportRequest {
  std::optional<AskedPlace> path;
  std::vector<std::u16string> ignored;
  std::u16string commandLine;
};

// Creates the report (CreateReportFile: where asked, or named after the
// local time and the process id in the temporary directory) and writes its
// header. When it cannot be created nothing else is read or written, and
// the report returned writes nothing.
[[nodiscard]] Report StartReport(platform::NewFiles& files,
                                 platform::SystemInfo& system,
                                 platform::Clock& clock,
                                 const ReportRequest& request = {});
// Writes the closing line, "Finished: YYYY-MM-DD HH:MM:SS.mmm", and closes
// the report.
void FinishReport(Report& report, platform::SystemInfo& system);

}  // namespace report
