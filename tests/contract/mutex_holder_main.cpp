// Another process for the named-mutex contract: creates (with a descriptor
// that admits everyone) or opens the mutex named first, takes it, signals
// the event named second, then waits for one of two commands: the event
// named third releases the mutex before the process ends, the event named
// fourth (or a minute without a command) ends it without releasing, so
// that the mutex is abandoned.
//   contract_mutex_holder <mutex> <taken event> <release event> <end event>
#include <windows.h>

namespace {

constexpr DWORD kTakeWithinMs = 30000;
constexpr DWORD kCommandWithinMs = 60000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    return 2;
  }
  HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[1]);
  if (mutex == nullptr ||
      WaitForSingleObject(mutex, kTakeWithinMs) != WAIT_OBJECT_0) {
    return 3;
  }
  HANDLE taken = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE commands[2] = {OpenEventA(SYNCHRONIZE, FALSE, argv[3]),
                        OpenEventA(SYNCHRONIZE, FALSE, argv[4])};
  if (taken == nullptr || commands[0] == nullptr || commands[1] == nullptr ||
      SetEvent(taken) == FALSE) {
    return 4;
  }
  if (WaitForMultipleObjects(2, commands, FALSE, kCommandWithinMs) ==
      WAIT_OBJECT_0) {
    ReleaseMutex(mutex);
    return 0;
  }
  return 1;  // ends owning the mutex: it is abandoned
}
