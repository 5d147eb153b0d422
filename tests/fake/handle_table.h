// Handle accounting for the whole machine: which handles are open, how many
// of each kind were opened and closed, and how many closes named a handle
// that was not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace fake {

enum class HandleKind {
  Key,
  ScManager,
  Service,
  Process,
  Thread,
  File,  // a new file (the run report)
  Mutex,
  SecurityDescriptor,
  Entry,     // a file or directory opened for the removal of a tree
  Snapshot,  // a process list taken at one moment
  Job,       // a job object
  EventSource,
};

class HandleTable {
 public:
  // A fresh value, never handed out before and never a predefined one.
  std::uintptr_t open(HandleKind kind);
  // True when value was open as kind; otherwise counts a bad close.
  bool close(HandleKind kind, std::uintptr_t value);
  std::optional<HandleKind> kindOf(std::uintptr_t value) const;
  bool isOpen(HandleKind kind, std::uintptr_t value) const {
    return kindOf(value) == kind;
  }

  std::size_t opened(HandleKind kind) const { return countOf(opened_, kind); }
  std::size_t closed(HandleKind kind) const { return countOf(closed_, kind); }
  std::size_t openCount(HandleKind kind) const;
  std::size_t openHandleCount() const { return open_.size(); }
  std::size_t badCloses() const { return badCloses_; }

 private:
  static std::size_t countOf(const std::map<HandleKind, std::size_t>& counts,
                             HandleKind kind);

  std::map<std::uintptr_t, HandleKind> open_;
  std::map<HandleKind, std::size_t> opened_;
  std::map<HandleKind, std::size_t> closed_;
  std::size_t badCloses_ = 0;
  std::uintptr_t next_ = 0x1000;
};

}  // namespace fake
