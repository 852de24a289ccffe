#include "engine/fx/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/fx/FxSystem.h"

namespace mp {

void ParticleSystem::VisitFields(FieldVisitor& v) {
  v("burstCount", burstCount);
  v("duration", duration);
  v("color", color);
  v("startSize", startSize);
  v("startSpeed", startSpeed);
}

void ParticleSystem::OnCreate() {
  Fx(gameObject().world()).Track(*this);
}

void ParticleSystem::Play() {
  if (!isActiveAndEnabled()) {
    ++refusedPlays;
    return;
  }
  ++playCount;
  emitted += std::max(burstCount, 0);
  time_ = 0;
  playing_ = duration > 0;
}

void ParticleSystem::Stop() {
  ++stopCount;
  playing_ = false;
}

void ParticleSystem::Advance(float dt) {
  if (!playing_) return;
  time_ += dt;
  // Frame times add up in float steps: this close to the end counts as the end.
  if (time_ + 1e-6f >= duration) playing_ = false;
}

}  // namespace mp
