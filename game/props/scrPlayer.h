// scrPlayer: a level's character (at most one per level) that plays win and lose animations
// and its sounds. It publishes itself as the static `manager` when created (the last one
// created wins); the level end calls Win / Lose only when a level has one.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/core.h"
#include "engine/fx/Animator.h"

namespace mp {

class scrPlayer : public Behaviour {
 public:
  inline static Ref<scrPlayer> manager;  // the latest created

  std::vector<std::string> soundEffects;  // clip names under assets/sounds/
  Ref<AudioSource> speaker;               // plays them
  Ref<Animator> anim;                     // the character's animator

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override { manager = this; }

  void Win();   // fires the animator trigger "Win"
  void Lose();  // fires the animator trigger "Lose"
  // Plays soundEffects[_soundId] once at volume 1; an id outside the list plays nothing.
  void PlaySoundEffect(int _soundId);
};

}  // namespace mp
