// The magnet's two unloads: the shredder drop (a 2.4 s chain of tweens per item, started from
// the crane's home) and the physics drop (the load falls and may be taken again after 3 s).
#include <algorithm>
#include <memory>

#include "engine/fx/Device.h"
#include "game/crane/scrMagnet.h"
#include "game/flow/scrGameManager.h"
#include "game/shredder/ShredChain.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

// Shared by every item of one Drop call.
struct scrMagnet::DropState {
  bool vibrated = false;
  vec3 target{0};  // the last released item's spot; its height later becomes endPoint's
};

namespace {

// A height of the game manager's drop points, or `fallback` when the level has none.
float HeightOf(Ref<Transform> scrGameManager::*field, float fallback) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (!gm || !(gm->*field)) return fallback;
  return (gm->*field)->position().y;
}

}  // namespace

void scrMagnet::Drop() {
  if (scrCanvasManager::manager) scrCanvasManager::manager->ClearFullText();
  isVibrateBussy_ = false;
  std::erase_if(junks, [](const Ref<scrJunk>& j) { return !j; });
  if (junks.empty()) return;  // asked every frame the crane rests at home: nothing to make
  auto state = std::make_shared<DropState>();
  if (scrGameManager::manager) scrGameManager::manager->PlayShredderSfx();

  size_t point = 0;
  for (Ref<scrJunk>& ref : junks) {
    scrJunk& junk = *ref;
    if (!junk.isMagnetOn || junk.isHold() || !dataOk_) continue;
    junk.isHold(true);
    junk.transform().SetParent(mainPoints[point].get(), true);
    point = (point + 1) % mainPoints.size();
    if (Collider* c = junk.collider()) c->SetEnabled(false);
    junk.transform().SetLocalPosition(vec3(0));
  }

  isDropping = true;
  for (Ref<scrJunk>& ref : junks) ReleaseIntoShredder(*ref, state);
  junks.clear();
  isDropping = false;
}

void scrMagnet::ReleaseIntoShredder(scrJunk& junk, const std::shared_ptr<DropState>& state) {
  Transform& item = junk.transform();
  item.SetParent(nullptr, true);
  currentItemWeight = std::clamp(currentItemWeight - junk.myWeight, 0.0f, itemWeightLimit);
  vec3 at = item.position();
  state->target = {at.x, HeightOf(&scrGameManager::secondEndPoint, at.y), at.z};

  ShredChainOptions options;
  options.shakeRotateDuration = shakeRotateDuration;
  options.shakeRotatePower = shakeRotatePower;
  options.shakeRotateVibrato = shakeRotateVibrato;
  options.shakeRotateRandom = shakeRotateRandom;
  // Every item of one drop sinks to the same spot: the last released item's, at endPoint's
  // height; the first item to get there vibrates the device once.
  options.sinkTarget = [state] {
    state->target.y = HeightOf(&scrGameManager::endPoint, state->target.y);
    return state->target;
  };
  options.onSteadyRun = [state, vibrationOn = isVibrationOn] {
    if (state->vibrated) return;
    state->vibrated = true;
    if (vibrationOn) Vibrate();
  };
  StartShredChain(junk, state->target, std::move(options));
}

void scrMagnet::DropWithRigidbody(float _power) {
  std::erase_if(junks, [](const Ref<scrJunk>& j) { return !j; });
  for (Ref<scrJunk>& ref : junks) {
    scrJunk& junk = *ref;
    currentItemWeight = std::clamp(currentItemWeight - junk.myWeight, 0.0f, itemWeightLimit);
    if (Collider* c = junk.collider()) c->SetEnabled(true);
    junk.transform().SetParent(nullptr, true);
    junk.CommandDelayedEnable();
    // An item that already has a body keeps it (no second body on one object).
    Rigidbody* body = junk.gameObject().GetComponent<Rigidbody>();
    if (!body) body = &junk.gameObject().AddComponent<Rigidbody>();
    body->AddForce(vec3(0, -_power, 0), ForceMode::Force);
  }
  junks.clear();
}

}  // namespace mp
