/*
 * Samples the desktop's quit state on entry, then logs and stores that same sample.
 */
#include "fake/fake_setup_library.h"

namespace fake {

void FakeSetupLibrary::callEntry101() {
  const bool quitQueued = desktop_.quitQueued();
  Invocation call(context_, "SetupEntry101",
                  {quitQueued ? "quit queued" : "no quit queued"}, false);
  calls_.push_back(quitQueued);
}

}  // namespace fake
