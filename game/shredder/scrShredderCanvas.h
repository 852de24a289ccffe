// scrShredderCanvas: the shredder's canvas, which spawns floating money texts at a rotating
// set of spawn points. Publishes itself as the static `manager` when created. Each text is a
// copy of `moneyText` under this canvas, rises for 2 s and is destroyed. Cosmetic only.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/Text.h"

namespace mp {

class scrShredderCanvas : public Behaviour {
 public:
  inline static Ref<scrShredderCanvas> manager;

  Ref<Transform> textSpawnPointParent;  // its children are the spawn points, in order
  Ref<Text> moneyText;                  // template of one money text
  int currentId = 0;                    // next spawn point

  void VisitFields(FieldVisitor& v) override {
    v("textSpawnPointParent", textSpawnPointParent);
    v("moneyText", moneyText);
    v("currentId", currentId);
  }

  void OnCreate() override;
  void OnStart() override;  // checks the level's data
  // Runs CreateText after `delayTime` seconds.
  void DelayedStart(float delayTime);
  void CreateText();
  // The next spawn point (wrapping); nullptr when the parent has no child.
  Transform* GetPos();
};

}  // namespace mp
