#include "registry/install_path.h"

#include "platform/handles.h"

namespace registry {

InstallPathRead ReadInstallPath(
    platform::Registry& registry,
    char (&installPath)[product::kInstallPathCapacity]) {
  InstallPathRead result;
  platform::KeyOwner key(registry);
  result.openError =
      registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kCommonKey,
                            platform::kKeyRead, key.receive());
  if (result.openError != platform::kErrorSuccess) {
    return result;
  }
  std::uint32_t type = 0;
  std::uint32_t size = product::kInstallPathReadCapacity;
  auto* data = reinterpret_cast<std::uint8_t*>(installPath);
  result.queryError = registry.regQueryValueEx(key.get(), product::kPathValue,
                                               &type, data, &size);
  result.size = size;
  if (result.queryError != platform::kErrorSuccess) {
    installPath[0] = '\0';
    return result;
  }
  // The stored data need not carry its own terminator.
  const std::uint32_t end = size < product::kInstallPathReadCapacity
                                ? size
                                : product::kInstallPathReadCapacity;
  installPath[end] = '\0';
  return result;
}

}  // namespace registry
