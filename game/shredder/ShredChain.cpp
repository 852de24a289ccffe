#include "game/shredder/ShredChain.h"

#include <memory>

#include "engine/tween/tween.h"
#include "game/flow/scrGameManager.h"
#include "game/junk/scrJunk.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "game/ui/scrFeedback.h"

namespace mp {
namespace {

scrGameManager* Manager() {
  return scrGameManager::manager.get();
}

void SetShredderSpeed(float speed) {
  scrGameManager* gm = Manager();
  if (gm && gm->shredderMachine) gm->shredderMachine->SetFloat("Speed", speed);
}

float ShredderSpeedNow() {
  scrGameManager* gm = Manager();
  return gm && gm->shredderMachine ? gm->shredderMachine->GetFloat("Speed") : 0;
}

void ShowShredderEffect(bool on) {
  scrGameManager* gm = Manager();
  if (gm && gm->shredderEffect) gm->shredderEffect->SetActive(on);
}

void AddScrap(float weight) {
  if (scrScrapBarCreator::manager) scrScrapBarCreator::manager->GetScrap(weight);
}

// The item is swallowed: points and money (GetPoint ignores them after the level's end),
// and the shredder's answer for the money really earned.
void Score(scrJunk& junk) {
  scrGameManager* gm = Manager();
  if (!gm) return;
  // The earning is measured as the change in gainedMoney: 120 before and 135 after gives 15. No
  // gain means no feedback.
  float before = gm->gainedMoney;
  gm->GetPoint(junk.myPoint, junk.myPoint);
  float earned = gm->gainedMoney - before;
  if (earned > 0) scrFeedback::Get(junk.world()).ItemShredded(junk.transform().position(), earned);
}

// The shakes a chain starts one a frame. Each new shake starts from the pose the one before
// it has just written, and every later frame the newer shakes write over the older ones: a
// shake three frames old is never seen again, so it is ended there instead of running out its
// second unseen (and still drawing its random corners).
struct FrameShakes {
  Tween older, last;
  void Add(Tween next) {
    older.Kill();
    older = last;
    last = next;
  }
};

// One item's state while its chain runs; shared by the chain's callbacks.
struct Chain {
  Ref<scrJunk> junk;
  Ref<Transform> item;
  ShredChainOptions options;
  float shredderSpeed = 1;  // the game manager's, when the chain starts
  float speed = 0;          // the shredder speed value of the jitter and the steady run
  float slow = 0;           // the slow-down's own speed value
  FrameShakes turns;        // the rotation shakes while the item shrinks
  FrameShakes jolts;        // the position shakes of the jitter
};

void SlowDown(const std::shared_ptr<Chain>& c) {
  ShowShredderEffect(false);
  if (c->junk) Score(*c->junk);
  // Starts from the animator's present speed, which another chain may have changed, not from
  // shredderSpeed. OutBack overshoots its end, so the value dips below 0 before it settles there.
  c->slow = ShredderSpeedNow();
  Tweens()
      .To([c] { return c->slow; }, [c](float v) { c->slow = v; }, 0, 1)
      .SetEase(EaseType::OutBack)
      .SetTarget(c->item.get())
      .OnUpdate([c] { SetShredderSpeed(c->slow); })
      .OnComplete([c] {
        if (!c->junk || c->junk->myWeight <= 0) return;
        AddScrap(c->junk->myWeight);
        c->junk->world().Destroy(*c->junk.get());
      });
}

void SteadyRun(const std::shared_ptr<Chain>& c) {
  if (!c->item) return;
  Transform& item = *c->item;
  const ShredChainOptions& o = c->options;
  if (o.onSteadyRun) o.onSteadyRun();
  c->speed = c->shredderSpeed;
  Tweens()
      .To([c] { return c->speed; }, [c](float v) { c->speed = v; }, c->shredderSpeed, 0.5f)
      .SetEase(EaseType::Linear)
      .SetTarget(&item)
      .OnUpdate([c] {
        SetShredderSpeed(c->speed);
        if (c->junk && c->junk->myWeight > 0) {
          AddScrap(1);
          c->junk->myWeight -= 1;
        }
      });
  ShowShredderEffect(true);
  Tweens().Move(item, o.sinkTarget ? o.sinkTarget() : item.position(), 1).SetEase(EaseType::Linear);
  Tweens()
      .Scale(item, vec3(0), 1)
      .SetEase(EaseType::InQuint)
      .OnUpdate([c] {
        const ShredChainOptions& o = c->options;
        if (c->item)
          c->turns.Add(Tweens().ShakeRotation(*c->item, o.shakeRotateDuration,
                                              vec3(o.shakeRotatePower), o.shakeRotateVibrato,
                                              o.shakeRotateRandom, false, true));
      })
      .OnComplete([c] { SlowDown(c); });
}

void Jitter(const std::shared_ptr<Chain>& c) {
  if (!c->junk || !c->item) return;
  Tweens()
      .To([c] { return c->speed; }, [c](float v) { c->speed = v; }, c->shredderSpeed * 0.5f, 0.1f)
      .SetEase(EaseType::Linear)
      .SetTarget(c->item.get())
      .OnUpdate([c] {
        SetShredderSpeed(c->speed);
        if (c->item)
          c->jolts.Add(Tweens().ShakePosition(*c->item, 0.1f, vec3(1), 1, 1, false, true));
      })
      .OnComplete([c] { SteadyRun(c); });
}

}  // namespace

void StartShredChain(scrJunk& junk, vec3 dropSpot, ShredChainOptions options) {
  auto c = std::make_shared<Chain>();
  c->junk = &junk;
  c->item = &junk.transform();
  c->options = std::move(options);
  // Copied once, so a later change does not affect this item; without a manager the default of 1
  // stands.
  if (scrGameManager* gm = Manager()) c->shredderSpeed = gm->shredderSpeed;
  Tweens().Move(junk.transform(), dropSpot, 0.3f).SetEase(EaseType::Linear).OnComplete([c] {
    Jitter(c);
  });
}

}  // namespace mp
