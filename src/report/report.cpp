/*
 * Writes the run report through one file handle whose presence is the on/off switch: once it is
 * gone, lines are dropped and the text helpers stop asking the system. StartReport creates the
 * file, then writes the mark and the header and only then starts the timing, so header lines carry
 * no elapsed time. FinishReport adds the closing line and lets go of the file.
 */
#include "report/report.h"

#include <utility>

#include "report/create_report_file.h"
#include "report/error_text.h"
#include "report/header.h"
#include "report/report_text.h"

namespace report {

Report::Report(platform::NewFiles& files, platform::SystemInfo& system,
               platform::Clock& clock, platform::FileOwner file,
               std::u16string path)
    : files_(&files),
      system_(&system),
      clock_(&clock),
      file_(std::move(file)),
      path_(std::move(path)) {}

void Report::Line(std::string_view text) {
  if (!Active()) {
    return;
  }
  std::string bytes;
  if (timed_) {
    // Unsigned subtraction survives one wrap of the 32-bit tick count: start 0xFFFFFF00 and now
    // 0x100 give 512 ms, "+0.512".
    bytes = ElapsedText(clock_->tickCount() - start_) + " ";
  }
  Write(bytes + VisibleLine(text) + "\r\n");
}

void Report::ByteOrderMark() {
  if (Active()) {
    Write("\xEF\xBB\xBF");
  }
}

void Report::StartTiming() {
  if (Active()) {
    timed_ = true;
    start_ = clock_->tickCount();
  }
}

// Callers check Active first, since file_ is dereferenced here without a test.
void Report::Write(const std::string& bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  std::uint32_t written = 0;
  if (files_->writeFile(file_->get(), bytes.data(), size, written) != 0 ||
      written != size) {
    file_.reset();  // a report cut short, never a garbled one
  }
}

std::string Report::ErrorText(platform::Error error) const {
  // The qualifier picks the free function; the bare name would find this member again.
  return Active() ? report::ErrorText(*system_, error)
                  : "error " + std::to_string(error);
}

std::string Report::FromAnsi(std::string_view text) const {
  return Active() ? AnsiToUtf8(*system_, text) : std::string(text);
}

// Built by appending: GCC 12 warns falsely on a literal + a temporary.
std::string Report::InParens(platform::Error error) const {
  std::string text = "(";
  text += ErrorText(error);
  text += ')';
  return text;
}

std::string Report::Quoted(std::string_view ansi) const {
  std::string text = "\"";
  text += FromAnsi(ansi);
  text += '"';
  return text;
}

Report StartReport(platform::NewFiles& files, platform::SystemInfo& system,
                   platform::Clock& clock, const ReportRequest& request) {
  const platform::LocalTime started = system.getLocalTime();
  const std::uint32_t processId = system.getCurrentProcessId();
  ReportFile created =
      CreateReportFile(files, started, processId, request.path);
  // Only the file and the path are moved out; created.asked stays intact for the header below.
  Report report(files, system, clock, std::move(created.file),
                std::move(created.path));
  if (report.Active()) {
    report.ByteOrderMark();
    WriteHeader(report, system, started, processId,
                {request.commandLine, request.ignored, created.asked});
    report.StartTiming();
  }
  return report;
}

void FinishReport(Report& report, platform::SystemInfo& system) {
  if (report.Active()) {
    report.Line("Finished: " + LocalTimeText(system.getLocalTime(), true));
  }
  report.Close();
}

}  // namespace report
