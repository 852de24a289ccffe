// scrForkLiftPalet: the forklift's pallet, on a child of the vehicle that holds the pallet's
// trigger volume. It records the junk lying in the volume; the forklift (scrForklift) takes
// items from `junks` in order and lists them in `takedJunk`. Lives as long as its object.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "game/junk/scrJunk.h"

namespace mp {

class scrForkLiftPalet : public Behaviour {
 public:
  Ref<Transform> junkPositionParent;  // its children, in order, are the places for carried items
  // Junk inside the volume, in order of entry. The taken items are always its first entries,
  // in the order of `takedJunk` and of the forklift's carried list: place i belongs to entry i.
  std::vector<Ref<scrJunk>> junks;
  std::vector<Ref<scrJunk>> takedJunk;  // the entries of `junks` the forklift has taken

  void VisitFields(FieldVisitor& v) override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  bool IsListed(const scrJunk* junk) const;
  bool IsTaken(const scrJunk* junk) const;

 private:
  // The junk of a collider tagged "Junk" while the level runs, else nullptr.
  static scrJunk* JunkOf(Collider& other);
};

}  // namespace mp
