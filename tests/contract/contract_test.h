// The fixture every contract test shares: a fresh world per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "contract/world.h"

namespace contract {

class ContractTest : public ::testing::Test {
 protected:
  std::unique_ptr<World> world = makeWorld();
};

}  // namespace contract
