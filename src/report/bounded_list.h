// A list in the report that can be long (status reads during a wait, paths
// kept): its first entries are written as they come, the rest only
// counted, and one line says how many were left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "product/constants.h"
#include "report/report.h"

namespace report {

class BoundedList {
 public:
  // Entries are written as indent + text.
  explicit BoundedList(Report& report,
                       std::size_t shown = product::kReportListEntries,
                       std::string indent = "  ");
  BoundedList(const BoundedList&) = delete;
  BoundedList& operator=(const BoundedList&) = delete;
  ~BoundedList() { Finish(); }

  // Writes the entry at once while fewer than shown were written; after
  // that it is only counted.
  void Add(std::string_view text);
  // Counts n entries that were not kept, so they are never written: a
  // source that keeps only its first entries tells how many more it had.
  void AddUnkept(std::size_t n) { count_ += n; }
  // Writes "<indent>... and N more" once, when entries were left out; the
  // destructor does it for a list not finished by hand.
  void Finish();

  std::size_t Count() const { return count_; }

 private:
  Report& report_;
  std::size_t shown_;
  std::string indent_;
  std::size_t count_ = 0;
  bool finished_ = false;
};

}  // namespace report
