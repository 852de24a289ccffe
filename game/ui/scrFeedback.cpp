/*
 * Turns three events, a shredded item, a knock and a win, into brief effects: particle bursts, HUD
 * texts, a camera wobble, confetti and one-shot sounds. The public calls update a record, then
 * start tweens that go on running after they return. The tween callbacks keep their progress in
 * shared values and their targets in Refs, which they test on each step because a target can be
 * destroyed first. Where the HUD, camera or win panel is absent, the part that needs it is skipped
 * and the rest still plays.
 */
#include "game/ui/scrFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/common/MoneyText.h"
#include "game/flow/scrGameManager.h"
#include "game/flow/soCampaign.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kConfettiSeconds = 3.2f;
constexpr int kConfettiPieces = 36;

// Without a game manager the sound counts as on, so a scene that has none still plays its clips.
bool SoundOn() {
  scrGameManager* gm = scrGameManager::manager.get();
  return !gm || gm->isSoundOn;
}

}  // namespace

// Visits the records alone; the state of running effects (slots, tweens, confetti) stays out.
void scrFeedback::VisitFields(FieldVisitor& v) {
  v("bursts", bursts);
  v("earningsTexts", earningsTexts);
  v("knocks", knocks);
  v("lastKnockStrength", lastKnockStrength);
  v("celebrations", celebrations);
  v("nextLine", nextLine);
}

scrFeedback& scrFeedback::Get(World& world) {
  // An instance that belongs to another World does not count: a new one is made here and takes its
  // place in `current`.
  if (current && &current->world() == &world) return *current;
  GameObject& object = world.CreateObject("Feedback");
  scrFeedback& feedback = object.AddComponent<scrFeedback>();
  current = &feedback;
  AudioSource& speaker = object.AddComponent<AudioSource>();
  speaker.volume = 0.8f;
  feedback.speaker_ = &speaker;
  return feedback;
}

float scrFeedback::KnockStrength(float impact) {
  // Written as a negated test so that NaN also lands here; std::clamp would pass a NaN on to the
  // volume and the shake.
  if (!(impact > 0)) return 0.15f;
  // 6 m/s gives 0.5; below 1.8 m/s the floor of 0.15 holds.
  return std::clamp(impact / 12.0f, 0.15f, 1.0f);
}

// ------------------------------------------------------------------ the shredder

ParticleSystem& scrFeedback::MakeBurst(const char* name, vec4 color, int count, float size,
                                       float speed) {
  GameObject& object = world().CreateObject(name, &transform());
  ParticleSystem& burst = object.AddComponent<ParticleSystem>();
  burst.burstCount = count;
  burst.duration = 0.7f;
  burst.color = color;
  burst.startSize = size;
  burst.startSpeed = speed;
  return burst;
}

void scrFeedback::PlayBurst(vec3 at) {
  // Sparks and debris per item; three items' bursts may fly at once.
  for (int kind = 0; kind < 2; ++kind) {
    // The six slots are used as a ring. A call takes two and six is even, so even slots stay
    // sparks and odd ones debris, and a filled slot can be replayed as it is. The first three
    // items create the systems; the fourth restarts slots 0 and 1.
    Ref<ParticleSystem>& slot = bursts_[nextBurst_];
    if (!slot)
      slot = kind == 0 ? &MakeBurst("Sparks", vec4(1, 0.85f, 0.3f, 1), 10, 0.7f, 1.8f)
                       : &MakeBurst("Debris", vec4(0.3f, 0.26f, 0.22f, 1), 8, 0.85f, 1.3f);
    slot->transform().SetPosition(at + vec3(0, 0.8f, 0));
    slot->Play();
    nextBurst_ = (nextBurst_ + 1) % bursts_.size();
  }
  ++bursts;
}

void scrFeedback::PulseMoneyLabel() {
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud || !hud->moneyDisplayer) return;
  Transform& label = hud->moneyDisplayer->transform();
  // The resting scale is read only when no pulse runs on this label. Reading it in mid-pulse would
  // take the enlarged scale for the resting one, and quick successive items would make the label
  // grow for good. The test has to come before the kill, which ends the tween it asks about.
  if (pulsed_.get() != &label || !Tweens().IsActive(pulse_)) pulseRest_ = label.localScale();
  Tweens().Kill(pulse_);
  pulsed_ = &label;
  auto phase = std::make_shared<float>(0);
  Ref<Transform> ref = &label;
  vec3 rest = pulseRest_;
  pulse_ = Tweens()
               .To([phase] { return *phase; }, [phase](float v) { *phase = v; }, 1, 0.22f)
               .SetEase(EaseType::Linear)
               .SetTarget(label)
               .OnUpdate([phase, ref, rest] {
                 // The sine goes 0, 1, 0 as the phase goes 0 to 1: the scale peaks at 1.28 times
                 // rest after 0.11 s and is back at rest when the tween ends.
                 if (ref) ref->SetLocalScale(rest * (1 + 0.28f * std::sin(kPi * *phase)));
               });
}

void scrFeedback::FloatEarnings(vec3 at, float earned) {
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  Camera* camera = Camera::Main(world());
  if (!hud || !camera) return;
  vec2 screen = Camera::screenSize;
  vec3 p = camera->WorldToScreenPoint(at + vec3(0, 1.5f, 0), screen);
  if (p.z <= 0) return;  // behind the camera
  const Canvas* canvas = hud->gameObject().GetComponent<Canvas>();
  // Screen pixels become canvas units: at a scale factor of 2, pixel 540 is unit 270. Without a
  // Canvas the pixels are used as they are.
  vec2 from = vec2(p) / (canvas ? canvas->ScaleFactor(screen) : 1.0f);
  // A shredder at the edge of the view still shows the whole amount.
  float width = canvas ? canvas->Size(screen).x : screen.x;
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
  // not allow: a width of 100 gives the range 80 to 80.
  from.x = std::clamp(from.x, 80.0f, std::max(width - 80, 80.0f));
  // Items of one load score in the same frame: their texts stack in one column over the
  // first one instead of covering each other.
  float now = float(world().time.time);
  // The gap is measured from the latest text, not from the first of the column, so a steady stream
  // keeps stacking. Rows run 0 to 7, 36 units apart, and the ninth text starts again at row 0. The
  // initial time of -1 makes the first text open a column even at time 0.
  if (now - lastEarningsTime_ < 0.25f) {
    stacked_ = (stacked_ + 1) % 8;
    from = stackFrom_ - vec2(0, 36 * float(stacked_));
  } else {
    stacked_ = 0;
    stackFrom_ = from;
  }
  lastEarningsTime_ = now;

  GameObject& object = world().CreateObject("EarningsText", &hud->transform());
  RectTransform& rect = object.AddComponent<RectTransform>();
  // Both anchors sit at the parent's zero corner, so the anchored position is `from` itself.
  rect.anchorMin = rect.anchorMax = vec2(0);
  rect.anchoredPosition = from;
  rect.sizeDelta = vec2(220, 48);
  Text& label = object.AddComponent<Text>();
  label.fontSize = 32;
  label.alignment = TextAlignment::Center;
  label.color = vec4(0.62f, 1, 0.38f, 1);
  label.SetText("+" + MoneyText(earned));
  ++earningsTexts;

  auto t = std::make_shared<float>(0);
  Ref<RectTransform> rectRef = &rect;
  Ref<Text> labelRef = &label;
  Tweens()
      .To([t] { return *t; }, [t](float v) { *t = v; }, 1, 1.1f)
      .SetEase(EaseType::Linear)
      .SetTarget(object)
      .OnUpdate([t, rectRef, labelRef, from] {
        // OutQuad rises fast and then slows: at half time the text has climbed 67.5 of its 90
        // units while its alpha is still 0.75.
        if (rectRef) rectRef->anchoredPosition = from - vec2(0, 90 * Ease(EaseType::OutQuad, *t));
        if (labelRef) labelRef->color.a = 1 - *t * *t;
      })
      .OnComplete([rectRef] {
        if (rectRef) rectRef->world().Destroy(rectRef->gameObject());
      });
}

void scrFeedback::PlaySound(const char* clip, float volume) {
  if (speaker_ && SoundOn()) speaker_->PlayOneShot(clip, volume);
}

void scrFeedback::ItemShredded(vec3 at, float earned) {
  PlayBurst(at);
  FloatEarnings(at, earned);
  PulseMoneyLabel();
  PlaySound("crunch", 0.7f);
}

// ------------------------------------------------------------------ the wrecking ball

void scrFeedback::Knock(float impact) {
  float strength = KnockStrength(impact);
  // Recorded before the camera is looked up, so a knock in a scene without one still counts and is
  // heard.
  ++knocks;
  lastKnockStrength = strength;
  PlaySound("knock", 0.35f + 0.65f * strength);
  Camera* camera = Camera::Main(world());
  if (!camera) return;
  // One shake at a time: the last one ends where it started before the next begins. A
  // wobble of fixed frequencies, fading out: the World's random numbers stay untouched.
  Tweens().Kill(shake_, true);
  Ref<Transform> view = &camera->transform();
  // Has to be read after the kill has put the view back; a rotation taken in mid-wobble would
  // become the new rest and leave the camera tilted.
  quat rest = view->localRotation();
  // From 0.48 degrees at the weakest strength to 1.5 at full.
  float degrees = 0.3f + 1.2f * strength;
  auto t = std::make_shared<float>(0);
  shake_ = Tweens()
               .To([t] { return *t; }, [t](float v) { *t = v; }, 1, 0.25f)
               .SetEase(EaseType::Linear)
               .SetTarget(*this)
               .OnUpdate([t, view, rest, degrees] {
                 if (!view) return;
                 float k = degrees * (1 - *t);
                 // As t goes 0 to 1 the pitch swings about six times and the yaw about five, so
                 // the two drift apart. The offset of 1.3 starts the yaw near its peak, which
                 // makes the hit felt at once.
                 vec3 wobble(k * std::sin(*t * 37.7f), k * std::sin(*t * 31.4f + 1.3f), 0);
                 view->SetLocalRotation(rest * quat(glm::radians(wobble)));
               })
               .OnComplete([view, rest] {
                 if (view) view->SetLocalRotation(rest);
               });
}

// ------------------------------------------------------------------ the win

void scrFeedback::ThrowConfetti(GameObject& panel) {
  static constexpr vec4 colors[] = {{1, 0.84f, 0.2f, 1},
                                    {0.3f, 0.8f, 1, 1},
                                    {1, 0.4f, 0.45f, 1},
                                    {0.45f, 0.95f, 0.5f, 1},
                                    {0.85f, 0.5f, 1, 1}};
  for (int i = 0; i < kConfettiPieces; ++i) {
    // The seed depends on the index alone. Piece 0 hashes 17 to 24 and piece 1 hashes 22 to 29;
    // the inputs they share feed different properties.
    uint32_t s = uint32_t(i) * 5u + 17u;
    GameObject& piece = world().CreateObject("Confetti", &panel.transform());
    RectTransform& rect = piece.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = vec2(0.5f, 0);
    rect.sizeDelta = vec2(9 + 6 * Hash01(s), 14 + 8 * Hash01(s + 1));
    Image& image = piece.AddComponent<Image>();
    image.color = colors[size_t(i) % std::size(colors)];
    Confetti c;
    c.rect = &rect;
    // With the anchor at the middle of the top edge and hashes in 0..1, pieces start 20 to 180
    // units above the panel, up to 260 to either side.
    c.from = vec2((Hash01(s + 2) - 0.5f) * 520, -20 - 160 * Hash01(s + 3));
    c.drift = 30 + 50 * Hash01(s + 4);
    c.fall = 700 + 400 * Hash01(s + 5);
    c.spin = 4 + 6 * Hash01(s + 6);
    c.delay = 0.5f * Hash01(s + 7);
    rect.anchoredPosition = c.from;
    confetti_.push_back(c);
  }
  // Reset before the tween starts from it. The tween runs linearly to 3.2 in 3.2 s, so this value
  // is the seconds since the throw.
  confettiTime_ = 0;
  Ref<scrFeedback> self = this;
  Tweens()
      .To([self] { return self ? self->confettiTime_ : 0.0f; },
          [self](float v) {
            if (self) self->confettiTime_ = v;
          },
          kConfettiSeconds, kConfettiSeconds)
      .SetEase(EaseType::Linear)
      .SetTarget(*this)
      .OnUpdate([self] {
        if (!self) return;
        for (Confetti& c : self->confetti_) {
          if (!c.rect) continue;
          // Until its delay has passed a piece has t = 0 and waits above the panel.
          float t = std::max(self->confettiTime_ - c.delay, 0.0f);
          c.rect->anchoredPosition =
              c.from + vec2(c.drift * std::sin(t * 2.3f + c.from.x), c.fall * t * 0.35f);
          // A flat piece turning over: its width swings between full and a sliver.
          c.rect->transform().SetLocalScale(
              vec3(0.2f + 0.8f * std::fabs(std::cos(t * c.spin)), 1, 1));
        }
      })
      .OnComplete([self] {
        if (!self) return;
        for (Confetti& c : self->confetti_)
          if (c.rect) self->world().Destroy(c.rect->gameObject());
        self->confetti_.clear();
      });
}

void scrFeedback::ShowNextLine(GameObject& panel) {
  const soCampaign* campaign = soCampaign::Load();
  nextLine = campaign ? campaign->NextLine(world()) : "";
  // Also the case without a campaign: no label is made and the panel stays as it was.
  if (nextLine.empty()) return;
  GameObject& object = world().CreateObject("NextLevel", &panel.transform());
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchoredPosition = vec2(0, 196);
  rect.sizeDelta = vec2(452, 30);
  Text& label = object.AddComponent<Text>();
  label.fontSize = 19;
  label.alignment = TextAlignment::Center;
  label.color = vec4(1, 0.9f, 0.45f, 1);
  label.SetText(nextLine);
}

void scrFeedback::Celebrate() {
  // The count and the cheer come before the HUD test, so a win without a panel still has both.
  ++celebrations;
  PlaySound("cheer", 0.9f);
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud || !hud->winPanel) return;
  GameObject& panel = hud->winPanel->gameObject();
  ShowNextLine(panel);
  ThrowConfetti(panel);
}

}  // namespace mp
