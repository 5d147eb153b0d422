// The product's setup library, of which the program calls one entry.
#pragma once

namespace platform {

class SetupLibrary {
 public:
  virtual ~SetupLibrary() = default;

  // The entry exported by ordinal 101; its result is of no interest.
  virtual void callEntry101() = 0;
};

}  // namespace platform
