// The product's setup library on a fake machine: each call of its entry
// 101 is recorded with whether the quit request was already queued.
#pragma once

#include <vector>

#include "fake/context.h"
#include "fake/fake_desktop.h"
#include "platform/setup_library.h"

namespace fake {

class FakeSetupLibrary final : public platform::SetupLibrary {
 public:
  FakeSetupLibrary(Context& context, const FakeDesktop& desktop)
      : context_(context), desktop_(desktop) {}

  void callEntry101() override;

  // One element per call: true when the quit request was queued then.
  const std::vector<bool>& callsWithQuitQueued() const { return calls_; }

 private:
  Context& context_;
  const FakeDesktop& desktop_;
  std::vector<bool> calls_;
};

}  // namespace fake
