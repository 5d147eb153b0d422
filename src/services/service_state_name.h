// A service's state as an administrator reads it.
#pragma once

#include <cstdint>
#include <string>

namespace services {

// "stopped", "stop pending", "running", ...; "state N" for another number.
std::string ServiceStateName(std::uint32_t state);

}  // namespace services
