// The names of the platform operations the fake machine records, written
// once: the fakes log calls under these names, and every lookup of the call
// log or fault rule by name is checked against them, so a misspelt or
// renamed operation fails loudly instead of matching nothing. Each is the
// Windows function win32/ calls for the operation (operations_test.cpp
// holds them to that).
#pragma once

#include <span>
#include <string_view>

namespace fake {

// Every name, in no particular order.
std::span<const std::string_view> KnownOperations();

// True when op names an operation some fake records.
bool IsKnownOperation(std::string_view op);
// Throws std::invalid_argument naming op when it is not known.
void RequireKnownOperation(std::string_view op);

}  // namespace fake
