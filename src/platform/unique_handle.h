// One owner for every kind of handle: it closes the handle it holds when it
// goes out of scope, adopts a handle, hands one back on release and moves.
// Traits say what the handle type is, which value means "none", and how a
// handle is closed; they may carry what the closing needs (the platform
// area that opened the handle). No platform header is needed here.
#pragma once

#include <utility>

namespace platform {

template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type adopted) : handle_(adopted) {}
  explicit UniqueHandle(Traits traits) : traits_(traits) {}
  UniqueHandle(Traits traits, Type adopted)
      : traits_(traits), handle_(adopted) {}
  UniqueHandle(UniqueHandle&& other) noexcept
      : traits_(other.traits_), handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      traits_ = other.traits_;
      handle_ = other.release();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Type get() const { return handle_; }
  bool valid() const { return Traits::valid(handle_); }
  explicit operator bool() const { return valid(); }

  // Closes the handle held, if any, and gives its slot to an opening call
  // that writes the new handle through an out-parameter.
  Type& receive() {
    reset();
    return handle_;
  }
  // Gives up ownership without closing.
  Type release() { return std::exchange(handle_, Traits::invalid()); }
  // Closes the handle held now, if any, and adopts another (or none).
  void reset(Type adopted = Traits::invalid()) {
    const Type old = std::exchange(handle_, adopted);
    if (Traits::valid(old)) {
      traits_.close(old);
    }
  }

 private:
  Traits traits_{};
  Type handle_ = Traits::invalid();
};

}  // namespace platform
