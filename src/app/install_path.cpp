/*
 * Copies one registry value into the caller's fixed buffer and makes sure the text ends in a zero.
 */
#include "app/install_path.h"

#include "platform/handles.h"
#include "product/constants.h"

namespace app {

bool ReadInstallPath(platform::Registry& registry, UninstallState& state) {
  platform::KeyOwner key(registry);
  if (registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kCommonKey,
                            platform::kKeyRead,
                            key.receive()) != platform::kErrorSuccess) {
    return false;
  }
  std::uint32_t type = 0;
  std::uint32_t size = product::kInstallPathReadCapacity;
  auto* data = reinterpret_cast<std::uint8_t*>(state.installPath);
  if (registry.regQueryValueEx(key.get(), product::kPathValue, &type, data,
                               &size) != platform::kErrorSuccess) {
    // A failed query may have left partial bytes in the buffer.
    state.installPath[0] = '\0';
    return false;
  }
  // The stored data need not carry its own terminator.
  const std::uint32_t end = size < product::kInstallPathReadCapacity
                                ? size
                                : product::kInstallPathReadCapacity;
  // The index can equal the read capacity, so installPath needs one byte beyond it. A stored C:\X
  // without a terminator has size 4 and gets its zero at index 4.
  state.installPath[end] = '\0';
  return true;
}

}  // namespace app
