// scrScrapBarCreator: the scrap belt. Collects scrap points from the shredder, turns each
// `scrapCost` of them into a scrap bar that rides a belt leg by leg and hops into the next free
// slot of the rack, and scrolls the belt texture while bars ride. One per level, published as
// the static `manager`. Bars are scene objects it creates and destroys; slots are the level's.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/fx/MeshRenderer.h"

namespace mp {

class scrScrapBarCreator : public Behaviour {
 public:
  struct ItemSlotStruct {
    Ref<GameObject> slot;  // shown when a bar lands on it
    bool isFull = false;   // handed out; never cleared
    void VisitFields(FieldVisitor& v) {
      v("slot", slot);
      v("isFull", isFull);
    }
  };
  struct BeltTransformStruct {
    std::vector<Ref<Transform>> itemMoveDestinations;  // point 0: start; last: belt end
    void VisitFields(FieldVisitor& v) { v("itemMoveDestinations", itemMoveDestinations); }
  };
  struct BeltItemStruct {
    Ref<GameObject> item;
    int beltId = 0;  // index into beltTransforms
    int posId = 0;   // the path point the bar moves toward
  };

  inline static Ref<scrScrapBarCreator> manager;

  float scrapCost = 1;         // scrap points per bar
  float ticker = 0.5f;         // least seconds between two bars
  float itemMoveDuration = 1;  // seconds; one leg takes this / the belt's point count
  float beltTextureSpeed = 1;  // factor; the texture scrolls 0.1 widths per second x this
  Ref<GameObject> scrapBarTemp;
  Ref<Transform> slotParent;
  std::vector<BeltTransformStruct> beltTransforms;
  Ref<MeshRenderer> beltMaterial;
  float currentScrapPoint = 0;  // public: the shredder drops add to it
  int lastSelectedId = 0;       // index into beltTransforms

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void GetScrap(float _weight) { currentScrapPoint += _weight; }

  int itemCountOnBelt() const { return itemCountOnBelt_; }
  int beltIdTracker() const { return beltIdTracker_; }
  const std::vector<ItemSlotStruct>& itemSlots() const { return _itemSlots; }

 private:
  void CreateScrapBar();
  void MoveScrap(BeltItemStruct _beltItem);
  void HopIntoSlot(Ref<GameObject> bar);
  int GetFreSlothId();
  bool CheckData();

  std::vector<ItemSlotStruct> _itemSlots;
  float _timer = 0;          // seconds to the next bar
  int beltIdTracker_ = 0;    // index into beltTransforms
  int itemCountOnBelt_ = 0;  // bars
  bool dataOk_ = true;
};

}  // namespace mp
