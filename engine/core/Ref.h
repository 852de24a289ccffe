// Ref<T>: a weak, typed handle to an object or component. Reads as empty once its
// target is destroyed. Level files set Ref fields by object path or asset name.
#pragma once

#include "engine/core/Object.h"

namespace mp {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}

  // The target, or nullptr when it was never set or has been destroyed.
  T* get() const { return static_cast<T*>(Handles().Get(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return handle_ == other.handle_; }
  bool operator==(const T* other) const { return get() == other; }

  Handle handle() const { return handle_; }
  Handle& handleRef() { return handle_; }

 private:
  Handle handle_;
};

}  // namespace mp
