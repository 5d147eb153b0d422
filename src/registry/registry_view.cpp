/*
 * Chooses the registry views to look in and applies a view to each open and deletion made here.
 * ViewsToRead builds the list; the other functions take one view of it at a time. No state is kept
 * between calls, so the caller must pass the same view throughout.
 */
#include "registry/registry_view.h"

#include "platform/handles.h"
#include "product/constants.h"

namespace registry {

Views ViewsToRead(platform::SystemInfo& system) {
  bool wow64 = false;
  if (system.isWow64Process(wow64) == platform::kErrorSuccess && wow64) {
    // Order matters: ReadInstallPath stops at the first view that yields a path.
    return {kOwnView, k64BitView};
  }
  return {kOwnView};
}

platform::Error OpenInView(platform::Registry& registry,
                           const RegistryView& view, const char* path,
                           std::uint32_t access, platform::KeyHandle& key) {
  return registry.regOpenKeyEx(platform::kHkeyLocalMachine, path,
                               access | view.flag, key);
}

platform::Error DeleteKeyInView(platform::Registry& registry,
                                const RegistryView& view,
                                platform::KeyHandle parent,
                                const char* subKey) {
  return view.flag == 0 ? registry.regDeleteKey(parent, subKey)
                        : registry.regDeleteKeyEx(parent, subKey, view.flag);
}

bool AgentTreeIn(platform::Registry& registry, const RegistryView& view) {
  platform::KeyOwner key(registry);
  // Access denied thus counts as present, and ReadInstallPath then answers kUnknown, not kNoAgent.
  return OpenInView(registry, view, product::kAgentKey, platform::kKeyRead,
                    key.receive()) != platform::kErrorFileNotFound;
}

}  // namespace registry
