/*
 * Passes the first entries straight to the report and turns the surplus of the count into one
 * closing line.
 */
#include "report/bounded_list.h"

#include <utility>

namespace report {

BoundedList::BoundedList(Report& report, std::size_t shown, std::string indent)
    : report_(report), shown_(shown), indent_(std::move(indent)) {}

void BoundedList::Add(std::string_view text) {
  if (count_++ < shown_) {
    report_.Line(indent_ + std::string(text));
  }
}

void BoundedList::Finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  // Twelve counted with ten shown give "... and 2 more".
  if (count_ > shown_) {
    report_.Line(indent_ + "... and " + std::to_string(count_ - shown_) +
                 " more");
  }
}

}  // namespace report
