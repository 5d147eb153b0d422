/*
 * A call is logged with its fault, or 0, as a provisional result before its work runs; finish then
 * overwrites that entry by index, as nested calls may follow it.
 */
#include "fake/context.h"

#include "fake/operations.h"

namespace fake {

Invocation::Invocation(Context& context, std::string op,
                       std::vector<std::string> args, bool faultable)
    : context_(context) {
  RequireKnownOperation(op);
  Call call{std::move(op), std::move(args)};
  if (faultable) {
    fault_ = context_.faults.check(call);
  }
  call.result = fault_;
  call.injected = fault_ != 0;
  index_ = context_.log.append(std::move(call));
}

platform::Error Invocation::finish(platform::Error result) {
  context_.log.at(index_).result = result;
  return result;
}

}  // namespace fake
