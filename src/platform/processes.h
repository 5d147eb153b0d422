// Process creation and the handles it hands back.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// The parts of CreateProcessW's arguments the program sets. Security
// attributes, environment and current directory are always null (inherited)
// and handles are never inherited; every STARTUPINFOW field other than its
// size is zero.
struct CreateProcessRequest {
  const char16_t* applicationName = nullptr;
  char16_t* commandLine = nullptr;
  std::uint32_t creationFlags = 0;
  std::uint32_t startupInfoSize = 0;
};

// PROCESS_INFORMATION.
struct ProcessInformation {
  KernelHandle process;
  KernelHandle thread;
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;
};

class Processes {
 public:
  virtual ~Processes() = default;

  // sizeof(STARTUPINFOW) on this platform (68 in a 32-bit build).
  virtual std::uint32_t startupInfoSize() const = 0;
  // CreateProcessW: the text goes to the new process as it is, with no
  // conversion through a code page.
  virtual Error createProcess(const CreateProcessRequest& request,
                              ProcessInformation& information) = 0;
  virtual Error closeHandle(KernelHandle handle) = 0;
};

}  // namespace platform
