// scrFeedback: the game's answers to the player's actions, which change no rule: per shredded
// item a burst of sparks and debris at the shredder, a "+$N" of the money it earned rising
// from the shredder on the HUD (beside the shredder canvas's own money texts),
// a pulse of the money label and a crunch; a camera shake and a knock for a wrecking-ball
// hit, scaled by the impact; confetti, a cheer and the next machine or place on the win
// panel. One per level: made on first use on a root object "Feedback" of the current scene
// (Get), published as `current`, gone with the scene. It never draws from the World's random
// generator, so runs with a seed play the same with or without it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/core.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/tween/tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace mp {

class scrFeedback : public Behaviour {
 public:
  inline static Ref<scrFeedback> current;

  // The current scene's instance, made when there is none.
  static scrFeedback& Get(World& world);

  // An item was swallowed at `at` (world position) and earned `earned` money.
  void ItemShredded(vec3 at, float earned);
  // The wrecking ball hit junk at `impact` m/s (the contact's relative speed).
  void Knock(float impact);
  // The level is won: confetti over the win panel, a cheer, the next level named.
  void Celebrate();

  // Knock strength 0.15..1 for an impact in m/s (12 m/s and more: 1).
  static float KnockStrength(float impact);

  // Records for tests and dumps.
  int bursts = 0;
  int earningsTexts = 0;
  int knocks = 0;
  float lastKnockStrength = 0;
  int celebrations = 0;
  std::string nextLine;  // the win panel's "NEXT: ..." text, empty when unknown

  void VisitFields(FieldVisitor& v) override;

 private:
  struct Confetti {
    Ref<RectTransform> rect;
    vec2 from{0};
    float drift = 0, fall = 0, spin = 0, delay = 0;
  };
  void PlayBurst(vec3 at);
  void PulseMoneyLabel();
  void FloatEarnings(vec3 at, float earned);
  void PlaySound(const char* clip, float volume);
  void ThrowConfetti(GameObject& panel);
  void ShowNextLine(GameObject& panel);
  ParticleSystem& MakeBurst(const char* name, vec4 color, int count, float size, float speed);

  std::array<Ref<ParticleSystem>, 6> bursts_;  // sparks and debris, three items' worth
  size_t nextBurst_ = 0;
  Ref<AudioSource> speaker_;
  Ref<Transform> pulsed_;  // the money label being pulsed, and its resting scale
  vec3 pulseRest_{1};
  TweenHandle pulse_;
  TweenHandle shake_;
  std::vector<Confetti> confetti_;
  float confettiTime_ = 0;
  float lastEarningsTime_ = -1;  // game time of the latest "+$N"
  int stacked_ = 0;              // texts stacked over stackFrom_ (HUD reference pixels)
  vec2 stackFrom_{0};
};

}  // namespace mp
