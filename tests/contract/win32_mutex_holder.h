// The contracts' other process on the real machine: a child program that
// holds a named mutex until told to release it or to end without
// releasing it, driven through named events.
#pragma once

#include <windows.h>

#include <string>

#include "contract/world.h"

namespace contract {

class Win32MutexHolder final : public World::MutexHolder {
 public:
  // Starts the child beside this test program and returns once it holds
  // the mutex; eventStem names its events, unique to this holder.
  Win32MutexHolder(const std::u16string& name, const std::string& eventStem);
  Win32MutexHolder(const Win32MutexHolder&) = delete;
  Win32MutexHolder& operator=(const Win32MutexHolder&) = delete;
  ~Win32MutexHolder() override;

  void release() override { command(release_); }
  void endWithoutReleasing() override { command(end_); }

 private:
  // Sets the event and waits for the child to end.
  void command(HANDLE event);

  HANDLE taken_;
  HANDLE release_;
  HANDLE end_;
  HANDLE process_ = nullptr;
};

}  // namespace contract
