// The registry views the agent's keys are looked for in. The program is
// 32-bit: its own view is the 32-bit one, where the agent's 32-bit
// installer writes; on 64-bit Windows an installer may have written the
// 64-bit view instead, which only KEY_WOW64_64KEY reaches.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/registry.h"
#include "platform/system_info.h"

namespace registry {

struct RegistryView {
  // Added to every open's access and given to every deletion; 0 for the
  // program's own view, whose calls are those of a 32-bit program.
  std::uint32_t flag = 0;
  // Written after the key on the view's lines: nothing for the program's
  // own view (the report's header names it), " (64-bit view)" otherwise.
  const char* label = "";

  // A view is its flag: the label is only its text.
  friend bool operator==(const RegistryView& a, const RegistryView& b) {
    return a.flag == b.flag;
  }
};

inline constexpr RegistryView kOwnView{};
inline constexpr RegistryView k64BitView{platform::kKeyWow6464Key,
                                         " (64-bit view)"};

using Views = std::vector<RegistryView>;

// The program's own view, and the 64-bit view when it runs on 64-bit
// Windows (IsWow64Process). When that cannot be told, its own view only:
// on 32-bit Windows the flag names the one registry again, and a second
// pass would undo what the first kept.
[[nodiscard]] Views ViewsToRead(platform::SystemInfo& system);

// RegOpenKeyExA below HKLM in the view.
platform::Error OpenInView(platform::Registry& registry,
                           const RegistryView& view, const char* path,
                           std::uint32_t access, platform::KeyHandle& key);
// RegDeleteKeyA in the program's own view, RegDeleteKeyExA with the view's
// flag in another: RegDeleteKeyA from a 32-bit program always deletes in
// the 32-bit view.
platform::Error DeleteKeyInView(platform::Registry& registry,
                                const RegistryView& view,
                                platform::KeyHandle parent, const char* subKey);
// Whether the agent's key opens for reading in the view (or cannot be
// told: anything but "not present").
[[nodiscard]] bool AgentTreeIn(platform::Registry& registry,
                               const RegistryView& view);

}  // namespace registry
