// Ref<T>: a weak, typed handle to an object or component. Reads as empty once its
// target is destroyed. Level files set Ref fields by object path or asset name. Going
// through an empty one (-> or *) is a fault: debug builds stop there with an assertion;
// test with `if (ref)` or use get() where the target may be gone.
#pragma once

#include <cassert>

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
  T* operator->() const { return Live(); }
  T& operator*() const { return *Live(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return handle_ == other.handle_; }
  bool operator==(const T* other) const { return get() == other; }

  Handle handle() const { return handle_; }
  Handle& handleRef() { return handle_; }

 private:
  T* Live() const {
    T* target = get();
    assert(target && "an empty Ref (never set, or its target destroyed) is dereferenced");
    return target;
  }

  Handle handle_;
};

}  // namespace mp
