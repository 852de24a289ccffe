/*
 * Turns scrap points into bars. OnUpdate spends the points and calls CreateScrapBar, MoveScrap
 * calls itself once per belt leg through tween completions, and HopIntoSlot lands the bar, shows
 * the slot and destroys the bar. itemCountOnBelt_ rises when a bar is made and falls when its ride
 * ends; above zero it keeps the belt texture scrolling. OnStart must run before any bar is made,
 * since it fills _itemSlots and sets dataOk_, which guards the unchecked indexing further on.
 */
#include "game/shredder/scrScrapBarCreator.h"

#include "engine/tween/tween.h"
#include "game/flow/scrGameManager.h"

namespace mp {

void scrScrapBarCreator::VisitFields(FieldVisitor& v) {
  v("scrapCost", scrapCost);
  v("ticker", ticker);
  v("itemMoveDuration", itemMoveDuration);
  v("beltTextureSpeed", beltTextureSpeed);
  v("scrapBarTemp", scrapBarTemp);
  v("slotParent", slotParent);
  v("beltTransforms", beltTransforms);
  v("beltMaterial", beltMaterial);
  v("currentScrapPoint", currentScrapPoint);
  v("lastSelectedId", lastSelectedId);
}

void scrScrapBarCreator::OnCreate() {
  manager = this;
}

// The level's data, checked once: a belt needs two points, the rack a slot. A level that
// fails still consumes scrap (so feeders behave the same) but makes no bars.
bool scrScrapBarCreator::CheckData() {
  auto refuse = [&](const std::string& why) {
    LogLine("scrScrapBarCreator on " + gameObject().name + ": " + why + "; no scrap bars");
    return false;
  };
  if (!scrapBarTemp) return refuse("scrapBarTemp is not set");
  if (beltTransforms.empty()) return refuse("beltTransforms is empty");
  for (size_t b = 0; b < beltTransforms.size(); ++b) {
    const auto& points = beltTransforms[b].itemMoveDestinations;
    if (points.size() < 2)
      return refuse("beltTransforms[" + std::to_string(b) + "] has fewer than 2 points");
    // CreateScrapBar and MoveScrap dereference these points without a check of their own.
    for (const Ref<Transform>& p : points)
      if (!p) return refuse("beltTransforms[" + std::to_string(b) + "] has an empty point");
  }
  if (!slotParent || slotParent->childCount() == 0) return refuse("slotParent has no child");
  return true;
}

void scrScrapBarCreator::OnStart() {
  _itemSlots.clear();
  if (slotParent)
    for (Transform* child : slotParent->children())
      _itemSlots.push_back({&child->gameObject(), false});
  // The first bar also waits one full ticker.
  _timer = ticker;
  dataOk_ = CheckData();
}

void scrScrapBarCreator::OnUpdate() {
  float dt = world().time.deltaTime;
  if (_timer > 0) {
    _timer -= dt;
  } else if (currentScrapPoint >= scrapCost) {
    // At most one bar per interval, and the surplus stays: with scrapCost 2, 5 points become 3 and
    // the next bar waits for the timer again.
    currentScrapPoint -= scrapCost;
    _timer = ticker;
    if (dataOk_) CreateScrapBar();
  }
  if (itemCountOnBelt_ >= 1 && beltMaterial) {
    vec2 offset = beltMaterial->GetTextureOffset("_BaseMap");
    beltMaterial->SetTextureOffset("_BaseMap", {0, offset.y + dt * 0.1f * beltTextureSpeed});
  }
}

void scrScrapBarCreator::CreateScrapBar() {
  // Read before the tracker advances, so the bar keeps its belt for the whole ride while later
  // bars take turns: two belts give 0, 1, 0.
  int b = beltIdTracker_;
  Transform& start = *beltTransforms[size_t(b)].itemMoveDestinations[0];
  GameObject& bar = world().Instantiate(*scrapBarTemp, start.position(), quat(1, 0, 0, 0));
  bar.transform().SetLocalRotation(start.localRotation());
  bar.name = "CREATED";
  if (++beltIdTracker_ >= int(beltTransforms.size())) beltIdTracker_ = 0;
  ++itemCountOnBelt_;
  if (scrGameManager::manager && scrGameManager::manager->moneyExchange)
    scrGameManager::manager->CreateMoney();
  // The bar already stands on point 0, so its first leg heads for point 1.
  MoveScrap({&bar, b, 1});
}

void scrScrapBarCreator::MoveScrap(BeltItemStruct _beltItem) {
  if (!_beltItem.item) {
    --itemCountOnBelt_;  // destroyed by someone else while riding
    return;
  }
  const auto& points = beltTransforms[size_t(_beltItem.beltId)].itemMoveDestinations;
  int n = int(points.size());
  // The callback holds this Ref because the tween may outlive the component.
  Ref<scrScrapBarCreator> self = this;
  // A belt of n points has n - 1 legs: 4 points and a duration of 1 give three legs of 0.25 s,
  // 0.75 s in all.
  Tweens()
      .Move(_beltItem.item->transform(), points[size_t(_beltItem.posId)]->position(),
            itemMoveDuration / float(n))
      .SetEase(EaseType::Linear)
      .OnComplete([self, _beltItem]() mutable {
        if (!self) return;
        if (++_beltItem.posId <
            int(self->beltTransforms[size_t(_beltItem.beltId)].itemMoveDestinations.size()))
          self->MoveScrap(_beltItem);
        else
          self->HopIntoSlot(_beltItem.item);
      });
}

void scrScrapBarCreator::HopIntoSlot(Ref<GameObject> bar) {
  if (!bar) {
    --itemCountOnBelt_;
    return;
  }
  // The slot is reserved as the hop starts, 2 s before the bar lands, so bars hopping at the same
  // time get different slots while free ones remain.
  Ref<GameObject> slot = _itemSlots[size_t(GetFreSlothId())].slot;
  vec3 at = slot ? slot->transform().position() : bar->transform().position();
  Ref<scrScrapBarCreator> self = this;
  Tweens()
      .Move(bar->transform(), at + vec3(0, 1, 0), 1)
      .SetEase(EaseType::Linear)
      .OnComplete([self, bar, slot, at] {
        if (!self) return;
        if (!bar) {
          --self->itemCountOnBelt_;
          return;
        }
        Tweens()
            .Move(bar->transform(), at, 1)
            .SetEase(EaseType::Linear)
            .OnComplete([self, bar, slot] {
              if (!self) return;
              if (slot) slot->SetActive(true);
              --self->itemCountOnBelt_;
              if (bar) bar->world().Destroy(*bar);
            });
      });
}

int scrScrapBarCreator::GetFreSlothId() {
  // Slots are handed out in order and isFull is never cleared, so the search resumes at the last
  // one given; the max keeps a negative field value from becoming an index.
  for (int i = std::max(lastSelectedId, 0); i < int(_itemSlots.size()); ++i) {
    if (!_itemSlots[size_t(i)].isFull) {
      _itemSlots[size_t(i)].isFull = true;
      lastSelectedId = i;
      return i;
    }
  }
  // Once the search finds no free slot, bars land on slot 0 again.
  return 0;
}

}  // namespace mp
