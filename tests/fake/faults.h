// Fault injection: rules and a hook that make chosen platform calls fail.
// A faulted call does nothing and returns the error; a call that hands out
// a handle hands out none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fake/call_log.h"
#include "platform/types.h"

namespace fake {

class Faults {
 public:
  using Hook = std::function<platform::Error(const Call&)>;

  // Fails calls of op with error. With argContains, only calls one of whose
  // arguments contains that text; with nth (counted from 1 among the
  // matching calls), only that one call.
  void fail(std::string op, platform::Error error, std::string argContains = {},
            unsigned nth = 0);
  // Consulted before every call that can fail, after the rules; a nonzero
  // answer fails the call with it.
  void setHook(Hook hook) { hook_ = std::move(hook); }
  void clear();

  // The error the call must fail with, or 0.
  platform::Error check(const Call& call);

 private:
  struct Rule {
    std::string op;
    platform::Error error;
    std::string argContains;
    unsigned nth;
    unsigned seen = 0;
  };

  static bool matches(const Rule& rule, const Call& call);

  std::vector<Rule> rules_;
  Hook hook_;
};

}  // namespace fake
