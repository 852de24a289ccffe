#include "game/forklift/JunkLinks.h"

#include "game/flow/scrGameManager.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "game/ui/scrCanvasManager.h"

namespace mp::forklift {

bool IsHold(const scrJunk& junk) {
  return junk.isHold();
}

void TakeOnPallet(scrJunk& junk) {
  if (Collider* c = junk.collider()) c->SetEnabled(false);
  junk.ActivateStaticChild();
  junk.isHold(true);
}

float Weight(const scrJunk& junk) {
  return junk.myWeight;
}
void SetWeight(scrJunk& junk, float weight) {
  junk.myWeight = weight;
}
float Points(const scrJunk& junk) {
  return junk.myPoint;
}

void SpendGas() {
  if (scrGameManager::manager) scrGameManager::manager->SpendGas();
}

void GetPoint(float points) {
  if (scrGameManager::manager) scrGameManager::manager->GetPoint(points, points);
}

void PlayShredderSfx() {
  if (scrGameManager::manager) scrGameManager::manager->PlayShredderSfx();
}

void GetScrap(float weight) {
  if (scrScrapBarCreator::manager) scrScrapBarCreator::manager->GetScrap(weight);
}

void DisplayFull() {
  if (scrCanvasManager::manager) scrCanvasManager::manager->DisplayFull();
}

void ClearFullText() {
  if (scrCanvasManager::manager) scrCanvasManager::manager->ClearFullText();
}

}  // namespace mp::forklift
