// Object: the base of everything that can be named by a handle (game objects,
// components, data assets). Registers itself in the handle table for its lifetime.
#pragma once

#include "engine/core/Handle.h"

namespace mp {

class Object {
 public:
  Object() : handle_(Handles().Add(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { ReleaseHandle(); }

  Handle handle() const { return handle_; }

 protected:
  // After this the object's handles read empty, though its memory lives on a while.
  void ReleaseHandle() {
    if (handle_) Handles().Remove(handle_);
    handle_ = {};
  }

 private:
  Handle handle_;
};

}  // namespace mp
