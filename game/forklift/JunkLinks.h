// The forklift's calls into the junk items, the economy, the sound and the scrap belt, kept
// in one place: scrForklift and scrForkLiftPalet reach those subsystems only through these.
// Each call is a no-op when the level lacks the instance it needs (no game manager, HUD, belt).
#pragma once

#include "game/crane/scrJunk.h"

namespace mp::forklift {

bool IsHold(const scrJunk& junk);
// Takes an item onto the pallet: collider off, static child shown, held.
void TakeOnPallet(scrJunk& junk);
float Weight(const scrJunk& junk);
void SetWeight(scrJunk& junk, float weight);
float Points(const scrJunk& junk);

void SpendGas();              // the game manager burns this frame's gas
void GetPoint(float points);  // the game manager scores `points` as points and as money
void PlayShredderSfx();       // the game manager's shredder sound
void GetScrap(float weight);  // the scrap belt's counter
void DisplayFull();           // the HUD's "FULL"
void ClearFullText();         // hides it

}  // namespace mp::forklift
