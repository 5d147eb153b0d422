// Owning wrappers for the Windows handles the stand-ins use.
#pragma once

#include <windows.h>

namespace standins {

template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Type get() const { return handle_; }
  explicit operator bool() const { return Traits::Valid(handle_); }

  // Closes the current handle and gives its slot to an out-parameter.
  Type* out() {
    reset();
    return &handle_;
  }
  Type release() {
    Type handle = handle_;
    handle_ = Traits::Invalid();
    return handle;
  }
  void reset(Type handle = Traits::Invalid()) {
    if (Traits::Valid(handle_)) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Type handle_ = Traits::Invalid();
};

struct KernelTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h && h != INVALID_HANDLE_VALUE; }
  static void Close(Type h) { CloseHandle(h); }
};

struct RegKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  static void Close(Type h) { RegCloseKey(h); }
};

struct ScTraits {
  using Type = SC_HANDLE;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  static void Close(Type h) { CloseServiceHandle(h); }
};

using KernelHandle = UniqueHandle<KernelTraits>;
using RegKey = UniqueHandle<RegKeyTraits>;
using ScHandle = UniqueHandle<ScTraits>;

}  // namespace standins
