// The setup library's entry, imported by ordinal at load time: the program
// does not start without the library.
#pragma once

#include "platform/setup_library.h"

namespace platform::win32 {

class Win32SetupLibrary final : public SetupLibrary {
 public:
  void callEntry101() override;
};

}  // namespace platform::win32
