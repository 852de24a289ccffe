/*
 * Spawns one floating text per CreateText call: GetPos picks the point, then the copy is placed,
 * labelled, raised and destroyed when its tween completes. The amount shown is drawn at random and
 * is not tied to money earned.
 */
#include "game/shredder/scrShredderCanvas.h"

#include <string>

#include "engine/tween/tween.h"

namespace mp {

void scrShredderCanvas::OnCreate() {
  manager = this;
}

void scrShredderCanvas::OnStart() {
  if (!textSpawnPointParent || textSpawnPointParent->childCount() == 0)
    LogLine("scrShredderCanvas on " + gameObject().name +
            ": textSpawnPointParent has no child; no money texts will show");
  if (!moneyText) LogLine("scrShredderCanvas on " + gameObject().name + ": moneyText is not set");
}

void scrShredderCanvas::DelayedStart(float delayTime) {
  // This name matches the operation registered in shredder.cpp, so rename the two together.
  Invoke("CreateText", delayTime);
}

Transform* scrShredderCanvas::GetPos() {
  if (!textSpawnPointParent || textSpawnPointParent->childCount() == 0) return nullptr;
  int count = textSpawnPointParent->childCount();
  // The field can be set from outside and the child count can change, so the index is brought into
  // range before use. Three points give 0, 1, 2, 0.
  if (currentId < 0 || currentId >= count) currentId = 0;
  Transform* point = textSpawnPointParent->GetChild(currentId);
  if (++currentId >= count) currentId = 0;
  return point;
}

void scrShredderCanvas::CreateText() {
  if (!moneyText) return;
  Transform* point = GetPos();
  if (!point) return;
  Random& random = world().random;
  GameObject& copy = world().Instantiate(moneyText->gameObject(), &transform());
  vec3 at = point->position();
  at.y += float(random.Range(-2, 2));
  copy.transform().SetPosition(at);
  copy.SetActive(true);
  if (Text* label = copy.GetComponent<Text>())
    label->text = std::to_string(random.Range(10, 250)) + "$";
  // Held as a Ref because the text may be destroyed before its tween completes.
  Ref<GameObject> text = &copy;
  Tweens().MoveY(copy.transform(), float(random.Range(4, 9)), 2).OnComplete([text] {
    if (text) text->world().Destroy(*text);
  });
}

}  // namespace mp
