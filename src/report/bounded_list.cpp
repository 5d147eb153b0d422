#include "report/bounded_list.h"

#include <utility>

namespace report {

BoundedList::BoundedList(Report& report, std::size_t shown, std::string indent)
    : report_(report), shown_(shown), indent_(std::move(indent)) {}

void BoundedList::add(std::string_view text) {
  if (count_++ < shown_) {
    report_.line(indent_ + std::string(text));
  }
}

void BoundedList::finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  if (count_ > shown_) {
    report_.line(indent_ + "... and " + std::to_string(count_ - shown_) +
                 " more");
  }
}

}  // namespace report
