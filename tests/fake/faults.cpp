/*
 * Decides from rules and an optional hook which error, if any, a call must return. check goes
 * through the rules in the order fail added them, and asks the hook only when they gave no error.
 */
#include "fake/faults.h"

#include <algorithm>

#include "fake/operations.h"

namespace fake {

void Faults::fail(std::string op, platform::Error error,
                  std::string argContains, unsigned nth) {
  RequireKnownOperation(op);
  rules_.push_back({std::move(op), error, std::move(argContains), nth});
}

void Faults::clear() {
  rules_.clear();
  hook_ = nullptr;
}

bool Faults::matches(const Rule& rule, const Call& call) {
  if (rule.op != call.op) {
    return false;
  }
  return rule.argContains.empty() ||
         std::any_of(call.args.begin(), call.args.end(),
                     [&](const std::string& arg) {
                       return arg.find(rule.argContains) != std::string::npos;
                     });
}

platform::Error Faults::check(const Call& call) {
  platform::Error error = platform::kErrorSuccess;
  for (Rule& rule : rules_) {
    if (!matches(rule, call)) {
      continue;
    }
    // Counts even when an earlier rule has already set the error, so a later rule's nth includes
    // the calls that rule failed.
    ++rule.seen;
    if (error == 0 && (rule.nth == 0 || rule.seen == rule.nth)) {
      error = rule.error;
    }
  }
  if (error == 0 && hook_) {
    error = hook_(call);
  }
  return error;
}

}  // namespace fake
