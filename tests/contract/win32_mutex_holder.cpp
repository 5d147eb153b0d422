/*
 * Runs a second process that holds a mutex, and steers it through three manual-reset events: the
 * child signals taken_, this side signals release_ or end_. The events are created before the
 * child starts, and their names travel on its command line. Both commands then wait for the child
 * to exit, for at most kWithinMs.
 */
#include "contract/win32_mutex_holder.h"

#include <stdexcept>
#include <string>

namespace contract {
namespace {

constexpr DWORD kWithinMs = 30000;
constexpr const char* kHolderProgram = "contract_mutex_holder.exe";

// Right for ASCII only: each unit is cut down to one byte.
std::string Narrow(const std::u16string& ascii) {
  std::string text;
  for (const char16_t unit : ascii) {
    text.push_back(static_cast<char>(unit));
  }
  return text;
}

// The holder program, built beside this test program.
std::string HolderPath() {
  char self[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    throw std::runtime_error("GetModuleFileNameA failed");
  }
  std::string path(self, length);
  return path.substr(0, path.find_last_of('\\') + 1) + kHolderProgram;
}

HANDLE Event(const std::string& name) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  if (event == nullptr) {
    throw std::runtime_error("CreateEventA " + name + " failed with " +
                             std::to_string(GetLastError()));
  }
  return event;
}

}  // namespace

Win32MutexHolder::Win32MutexHolder(const std::u16string& name,
                                   const std::string& eventStem)
    : taken_(Event(eventStem + "-taken")),
      release_(Event(eventStem + "-release")),
      end_(Event(eventStem + "-end")) {
  const std::string program = HolderPath();
  std::string line = std::string(kHolderProgram) + " " + Narrow(name) + " " +
                     eventStem + "-taken " + eventStem + "-release " +
                     eventStem + "-end";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                     DETACHED_PROCESS, nullptr, nullptr, &startup,
                     &started) == FALSE) {
    throw std::runtime_error("starting " + program + " failed with " +
                             std::to_string(GetLastError()));
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  // The process is waited on too, so a child that ends early fails the constructor at once and not
  // after 30 seconds. taken_ stands first because index 0 is what gives WAIT_OBJECT_0.
  HANDLE either[2] = {taken_, process_};
  if (WaitForMultipleObjects(2, either, FALSE, kWithinMs) != WAIT_OBJECT_0) {
    throw std::runtime_error("the mutex holder did not take " + Narrow(name));
  }
}

Win32MutexHolder::~Win32MutexHolder() {
  // After release() or endWithoutReleasing() the child has already ended, and this wait returns at
  // once.
  command(end_);
  CloseHandle(process_);
  CloseHandle(end_);
  CloseHandle(release_);
  CloseHandle(taken_);
}

void Win32MutexHolder::command(HANDLE event) {
  SetEvent(event);
  WaitForSingleObject(process_, kWithinMs);
}

}  // namespace contract
