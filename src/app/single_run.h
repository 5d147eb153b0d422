// One run at a time on a machine. The run's first step takes the machine's
// single-run mutex, waiting a bounded time for another run to end, and
// holds it to the run's end. A mutex left abandoned by a run that was
// killed is taken like a free one. When the mutex cannot be had at all
// (its name taken by an object this program may not open, or any other
// failure) the run goes on unguarded, as runs did before there was a
// guard: a name someone else planted never holds off the uninstall.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/synchronization.h"
#include "report/report.h"

namespace app {

// The report's single-run line of a run another held past the bound.
[[nodiscard]] std::string HeldOffLine();

class SingleRun {
 public:
  // Creates or opens the mutex (only the local system account and the
  // administrators may open it), waits for it at most kSingleRunWaitMs
  // and writes the report's line: no other run, another run waited for
  // and how long, an earlier run that ended without finishing, the wait's
  // bound passed, or why the run is not guarded.
  SingleRun(platform::Synchronization& synchronization, platform::Clock& clock,
            report::Report& report);
  // Releases the mutex if this run owns it, then closes it.
  ~SingleRun();
  SingleRun(const SingleRun&) = delete;
  SingleRun& operator=(const SingleRun&) = delete;

  // False when another run held the machine past the wait's bound: this
  // run then touches nothing.
  [[nodiscard]] bool GoesOn() const { return goesOn_; }

 private:
  platform::Synchronization& synchronization_;
  platform::MutexOwner mutex_;
  bool owned_ = false;
  bool goesOn_ = true;
};

}  // namespace app
