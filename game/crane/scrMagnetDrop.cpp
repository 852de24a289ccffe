// The magnet's two unloads: the shredder drop (a 2.4 s chain of tweens per item, started from
// the crane's home) and the physics drop (the load falls and may be taken again after 3 s).
#include <algorithm>
#include <memory>

#include "engine/fx/Device.h"
#include "engine/tween/tween.h"
#include "game/crane/scrMagnet.h"
#include "game/flow/scrGameManager.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

// Shared by every item of one Drop call.
struct scrMagnet::DropState {
  bool vibrated = false;
  vec3 target{0};  // the last released item's spot; its height later becomes endPoint's
};

namespace {

void SetShredderSpeed(float speed) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (gm && gm->shredderMachine) gm->shredderMachine->SetFloat("Speed", speed);
}

float ShredderSpeed() {
  scrGameManager* gm = scrGameManager::manager.get();
  return gm ? gm->shredderSpeed : 1;
}

void ShowShredderEffect(bool on) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (gm && gm->shredderEffect) gm->shredderEffect->SetActive(on);
}

// A height of the game manager's drop points, or `fallback` when the level has none.
float HeightOf(Ref<Transform> scrGameManager::*field, float fallback) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (!gm || !(gm->*field)) return fallback;
  return (gm->*field)->position().y;
}

void AddScrap(float points) {
  if (scrScrapBarCreator::manager) scrScrapBarCreator::manager->currentScrapPoint += points;
}

}  // namespace

void scrMagnet::Drop() {
  auto state = std::make_shared<DropState>();
  if (scrCanvasManager::manager) scrCanvasManager::manager->ClearFullText();
  isVibrateBussy_ = false;
  std::erase_if(junks, [](const Ref<scrJunk>& j) { return !j; });
  if (junks.empty()) return;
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
  Ref<scrMagnet> self = this;
  Ref<scrJunk> ref = &junk;
  Tweens().Move(item, state->target, 0.3f).SetEase(EaseType::Linear).OnComplete([self, ref, state] {
    if (self && ref) self->ShredChain(ref, state);
  });
}

// From 0.3 s after the drop: jitter, steady run and sink, score, slow-down, leftover scrap.
void scrMagnet::ShredChain(Ref<scrJunk> junk, std::shared_ptr<DropState> state) {
  Transform& item = junk->transform();
  Ref<Transform> itemRef = &item;
  auto speed = std::make_shared<float>(0);
  auto get = [speed] { return *speed; };
  auto set = [speed](float v) { *speed = v; };
  float shredderSpeed = ShredderSpeed();
  bool vibrationOn = isVibrationOn;
  float shakeDuration = shakeRotateDuration;
  vec3 shakePower(shakeRotatePower);
  int shakeVibrato = shakeRotateVibrato;
  float shakeRandom = shakeRotateRandom;

  auto slowDown = [junk, itemRef] {
    ShowShredderEffect(false);
    if (scrGameManager::manager && junk)
      scrGameManager::manager->GetPoint(junk->myPoint, junk->myPoint);
    auto slow =
        std::make_shared<float>(scrGameManager::manager && scrGameManager::manager->shredderMachine
                                    ? scrGameManager::manager->shredderMachine->GetFloat("Speed")
                                    : 0);
    Tweens()
        .To([slow] { return *slow; }, [slow](float v) { *slow = v; }, 0, 1)
        .SetEase(EaseType::OutBack)
        .SetTarget(itemRef.get())
        .OnUpdate([slow] { SetShredderSpeed(*slow); })
        .OnComplete([junk] {
          if (!junk) return;
          if (junk->myWeight > 0) {
            AddScrap(junk->myWeight);
            junk->world().Destroy(*junk);
          }
        });
  };

  auto steadyRun = [=] {
    if (!itemRef) return;
    if (!state->vibrated) {
      state->vibrated = true;
      if (vibrationOn) Vibrate();
    }
    *speed = shredderSpeed;
    Tweens()
        .To(get, set, shredderSpeed, 0.5f)
        .SetEase(EaseType::Linear)
        .SetTarget(itemRef.get())
        .OnUpdate([speed, junk] {
          SetShredderSpeed(*speed);
          if (junk && junk->myWeight > 0) {
            AddScrap(1);
            junk->myWeight -= 1;
          }
        });
    ShowShredderEffect(true);
    state->target.y = HeightOf(&scrGameManager::endPoint, state->target.y);
    Tweens().Move(*itemRef, state->target, 1).SetEase(EaseType::Linear);
    Tweens()
        .Scale(*itemRef, vec3(0), 1)
        .SetEase(EaseType::InQuint)
        .OnUpdate([=] {
          if (itemRef)
            Tweens().ShakeRotation(*itemRef, shakeDuration, shakePower, shakeVibrato, shakeRandom,
                                   false, true);
        })
        .OnComplete(slowDown);
  };

  Tweens()
      .To(get, set, shredderSpeed * 0.5f, 0.1f)
      .SetEase(EaseType::Linear)
      .SetTarget(&item)
      .OnUpdate([speed, itemRef] {
        SetShredderSpeed(*speed);
        if (itemRef) Tweens().ShakePosition(*itemRef, 0.1f, vec3(1), 1, 1, false, true);
      })
      .OnComplete(steadyRun);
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
