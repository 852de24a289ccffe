/*
 * Gives objects numbered slots and reuses freed ones, newest first.
 */
#include "engine/core/Handle.h"

namespace mp {

Handle HandleTable::Add(Object* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

void HandleTable::Remove(Handle handle) {
  if (handle.index == 0 || handle.index >= slots_.size()) return;
  Slot& s = slots_[handle.index];
  // A stale handle or a second removal stops here, so no slot enters free_ twice.
  if (s.generation != handle.generation) return;
  s.object = nullptr;
  // Wrapping past 0xFFFFFFFF goes to 1, skipping 0.
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  free_.push_back(handle.index);
}

}  // namespace mp
