// The forklift's unloading at the shredder: every carried item flies above a shredder point,
// jitters, sinks into another while shrinking, drains its weight into scrap, then scores.
// All items of one load run the same 2.4 s chain of tweens side by side; nothing vibrates.
#include <memory>

#include "engine/tween/tween.h"
#include "game/flow/scrGameManager.h"
#include "game/forklift/JunkLinks.h"
#include "game/forklift/scrForklift.h"

namespace mp {

namespace {

void SetShredderSpeed(float speed) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (gm && gm->shredderMachine) gm->shredderMachine->SetFloat("Speed", speed);
}

float ShredderSpeedNow() {
  scrGameManager* gm = scrGameManager::manager.get();
  return gm && gm->shredderMachine ? gm->shredderMachine->GetFloat("Speed") : 0;
}

void ShowShredderEffect(bool on) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (gm && gm->shredderEffect) gm->shredderEffect->SetActive(on);
}

float ShredderSpeedSetting() {
  scrGameManager* gm = scrGameManager::manager.get();
  return gm ? gm->shredderSpeed : 1;
}

}  // namespace

Transform* scrForklift::RandomMainPoint() {
  // mainPoints is checked non-empty when the level loads; a point destroyed since is skipped.
  if (mainPoints.empty()) return nullptr;
  return mainPoints[size_t(world().random.Range(0, int(mainPoints.size())))].get();
}

void scrForklift::Drop() {
  myPalet->junks.clear();
  myPalet->takedJunk.clear();
  currenItemCount = 0;
  forklift::ClearFullText();
  if (currentJunk.empty()) return;
  forklift::PlayShredderSfx();
  isDropping = true;
  for (Ref<scrJunk>& ref : currentJunk) {
    scrJunk* junk = ref.get();
    if (!junk) continue;
    Transform& item = junk->transform();
    item.SetParent(nullptr, true);
    Transform* point = RandomMainPoint();
    vec3 above = (point ? point->position() : item.position()) + vec3(0, 1, 0);
    // The forklift may be gone when the item arrives: the callback holds a handle.
    Tweens()
        .Move(item, above, 0.3f)
        .SetEase(EaseType::Linear)
        .OnComplete([self = Ref<scrForklift>(this), ref] {
          if (self) self->ShredItem(ref);
        });
  }
  currentJunk.clear();
  isDropping = false;
}

// One item's chain, from its arrival above the shredder (0.3 s after the drop).
void scrForklift::ShredItem(Ref<scrJunk> ref) {
  if (!ref) return;
  Transform& item = ref->transform();
  Ref<Transform> itemRef(&item);
  auto speed = std::make_shared<float>(0);  // the item's shredder speed value
  auto get = [speed] { return *speed; };
  auto set = [speed](float v) { *speed = v; };
  float shredderSpeed = ShredderSpeedSetting();
  Ref<scrForklift> self(this);

  auto sink = [=] {
    if (!itemRef || !self) return;
    Transform& t = *itemRef;
    // Steady run: the weight drains into scrap one point per frame for half a second.
    *speed = shredderSpeed;
    Tweens()
        .To(get, set, shredderSpeed, 0.5f)
        .SetEase(EaseType::Linear)
        .SetTarget(&t)
        .OnUpdate([=] {
          SetShredderSpeed(*speed);
          if (ref && forklift::Weight(*ref) > 0) {
            forklift::GetScrap(1);
            forklift::SetWeight(*ref, forklift::Weight(*ref) - 1);
          }
        });
    ShowShredderEffect(true);
    Transform* point = self->RandomMainPoint();
    Tweens().Move(t, point ? point->position() : t.position(), 1).SetEase(EaseType::Linear);
    Tweens()
        .Scale(t, vec3(0), 1)
        .SetEase(EaseType::InQuint)
        .OnUpdate([=] {
          if (!itemRef || !self) return;
          Tweens().ShakeRotation(*itemRef, self->shakeRotateDuration, vec3(self->shakeRotatePower),
                                 self->shakeRotateVibrato, self->shakeRotateRandom, false, true);
        })
        .OnComplete([=] {
          ShowShredderEffect(false);
          if (ref) forklift::GetPoint(forklift::Points(*ref));
          auto slow = std::make_shared<float>(ShredderSpeedNow());
          Tweens()
              .To([slow] { return *slow; }, [slow](float v) { *slow = v; }, 0, 1)
              .SetEase(EaseType::OutBack)
              .SetTarget(itemRef.get())
              .OnUpdate([slow] { SetShredderSpeed(*slow); })
              .OnComplete([ref] {
                if (!ref || forklift::Weight(*ref) <= 0) return;
                forklift::GetScrap(forklift::Weight(*ref));
                ref->world().Destroy(*ref.get());
              });
        });
  };

  // Jitter: the shredder spins up to half speed while the item shakes.
  Tweens()
      .To(get, set, shredderSpeed * 0.5f, 0.1f)
      .SetEase(EaseType::Linear)
      .SetTarget(&item)
      .OnUpdate([=] {
        SetShredderSpeed(*speed);
        if (itemRef) Tweens().ShakePosition(*itemRef, 0.1f, vec3(1), 1, 1, false, true);
      })
      .OnComplete(sink);
}

}  // namespace mp
