/*
 * Gathers the machine's eleven parts into the one Platform the program under test receives.
 */
#include "fake/machine.h"

namespace fake {

platform::Platform Machine::platform() {
  return {services_,   registry_,        files_,        processes_,
          clock_,      desktop_,         setupLibrary_, newFiles_,
          systemInfo_, synchronization_, eventLog_};
}

}  // namespace fake
