// Handles: weak names of engine objects (index + generation; zero is null).
// The process-wide HandleTable maps a live handle to its Object; a handle whose object
// has been destroyed looks up as nullptr, and its slot's generation moves on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace mp {

class Object;

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  bool operator==(const Handle&) const = default;
  uint64_t Key() const { return (uint64_t(generation) << 32) | index; }
  static Handle FromKey(uint64_t key) { return {uint32_t(key), uint32_t(key >> 32)}; }
};

// Owns nothing: objects add themselves when made and remove themselves when gone.
class HandleTable {
 public:
  Handle Add(Object* object);
  void Remove(Handle handle);
  Object* Get(Handle handle) const {
    if (handle.index == 0 || handle.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[handle.index];
    return s.generation == handle.generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_{Slot{}};  // slot 0 is the null handle
  std::vector<uint32_t> free_;
};

// The process's table; inline, as every Ref dereference asks for it.
inline HandleTable& Handles() {
  static HandleTable table;
  return table;
}

}  // namespace mp

template <>
struct std::hash<mp::Handle> {
  size_t operator()(const mp::Handle& h) const noexcept { return std::hash<uint64_t>()(h.Key()); }
};
