// The facts of the report's header as Windows tells them another way: the
// program is a 32-bit one, so it runs under WOW64 exactly where the
// machine's own processor is not a 32-bit x86 one.
#include <windows.h>

#include "contract/contract_test.h"

namespace contract {
namespace {

class WindowsFactsContract : public ContractTest {};

TEST_F(WindowsFactsContract, Wow64ExactlyWhereTheMachineIsWider) {
  static_assert(sizeof(void*) == 4, "the program and its tests are 32-bit");
  SYSTEM_INFO machine{};
  GetNativeSystemInfo(&machine);
  const bool wider =
      machine.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL;
  bool wow64 = !wider;
  ASSERT_EQ(world->systemInfo().isWow64Process(wow64),
            platform::kErrorSuccess);
  EXPECT_EQ(wow64, wider) << "processor architecture "
                          << machine.wProcessorArchitecture;
}

}  // namespace
}  // namespace contract
