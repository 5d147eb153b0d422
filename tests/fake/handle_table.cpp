/*
 * Gives out handle values and keeps the counts by which a test can find leaks and wrong closes.
 */
#include "fake/handle_table.h"

#include <algorithm>

namespace fake {

std::uintptr_t HandleTable::open(HandleKind kind) {
  // Values only grow, starting at 0x1004, so a second close of an old handle cannot hit a newer
  // one.
  next_ += 4;
  open_[next_] = kind;
  ++opened_[kind];
  return next_;
}

bool HandleTable::close(HandleKind kind, std::uintptr_t value) {
  const auto found = open_.find(value);
  // A close under the wrong kind counts as bad and leaves the handle open.
  if (found == open_.end() || found->second != kind) {
    ++badCloses_;
    return false;
  }
  open_.erase(found);
  ++closed_[kind];
  return true;
}

std::optional<HandleKind> HandleTable::kindOf(std::uintptr_t value) const {
  const auto found = open_.find(value);
  if (found == open_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::size_t HandleTable::openCount(HandleKind kind) const {
  return static_cast<std::size_t>(std::count_if(
      open_.begin(), open_.end(),
      [kind](const auto& entry) { return entry.second == kind; }));
}

std::size_t HandleTable::countOf(
    const std::map<HandleKind, std::size_t>& counts, HandleKind kind) {
  const auto found = counts.find(kind);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace fake
