// The services the uninstaller removes, one row each.
#pragma once

#include <array>
#include <cstdint>

#include "product/resource_ids.h"

namespace product {

struct ServiceEntry {
  std::uint16_t displayStringId;  // text shown while the service is removed
  const char* serviceName;        // the service's key name
};

inline constexpr std::array<ServiceEntry, 1> ServiceTable = {{
    {IDS_AGENT_SERVICE, "Client Agent for Brimvale"},
}};

}  // namespace product
