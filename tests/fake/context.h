// What the parts of a fake machine share: the call log, the faults, the
// handle table, virtual time, the sessions of the processes and the
// machine's bitness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fake/call_log.h"
#include "fake/faults.h"
#include "fake/handle_table.h"

namespace fake {

struct Context {
  CallLog log;
  Faults faults;
  HandleTable handles;
  std::uint64_t now = 0;       // virtual milliseconds since start-up
  std::uint32_t tickBase = 0;  // GetTickCount at start-up
  // The process's session: 0 is the services' own, where no one sees the
  // desktop; 1, a logged-on user's, by default.
  std::uint32_t sessionId = 1;
  // Whether the machine is 64-bit Windows, where this 32-bit program runs
  // under WOW64 and the registry has two views (fake_registry.h).
  bool windows64 = true;
  // The sessions of the other processes that run, by process id.
  std::map<std::uint32_t, std::uint32_t> otherSessions;
};

// One platform call in progress: logged when it starts, so calls it makes
// in turn (a dialog procedure's) follow it, and given its result when done.
class Invocation {
 public:
  // A faultable call consults the faults; fault() then tells the error.
  Invocation(Context& context, std::string op, std::vector<std::string> args,
             bool faultable = true);

  platform::Error fault() const { return fault_; }
  // Records the result and returns it.
  platform::Error finish(platform::Error result);
  // The shape of every faultable call: an injected fault is the result and
  // the call does nothing; otherwise the work runs and its error is the
  // result.
  template <typename Work>
  platform::Error complete(Work work) {
    return finish(fault_ != platform::kErrorSuccess ? fault_ : work());
  }

 private:
  Context& context_;
  std::size_t index_;
  platform::Error fault_ = platform::kErrorSuccess;
};

}  // namespace fake
