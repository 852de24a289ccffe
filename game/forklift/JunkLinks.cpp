/*
 * Forwards forklift calls to the junk, the game manager and the canvas manager; the manager calls
 * do nothing while no manager is set.
 */
#include "game/forklift/JunkLinks.h"

#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp::forklift {

bool IsHold(const scrJunk& junk) {
  return junk.isHold();
}

// Junk without a collider skips that step but is still marked as held.
void TakeOnPallet(scrJunk& junk) {
  if (Collider* c = junk.collider()) c->SetEnabled(false);
  junk.ActivateStaticChild();
  junk.isHold(true);
}

void SpendGas() {
  if (scrGameManager::manager) scrGameManager::manager->SpendGas();
}

void PlayShredderSfx() {
  if (scrGameManager::manager) scrGameManager::manager->PlayShredderSfx();
}

void DisplayFull() {
  if (scrCanvasManager::manager) scrCanvasManager::manager->DisplayFull();
}

void ClearFullText() {
  if (scrCanvasManager::manager) scrCanvasManager::manager->ClearFullText();
}

}  // namespace mp::forklift
