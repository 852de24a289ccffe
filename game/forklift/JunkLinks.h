// The forklift's calls into the junk items, the game manager and the HUD, kept in one place:
// scrForklift and scrForkLiftPalet reach those subsystems only through these (the drop into
// the shredder goes through the shared chain, ShredChain.h). Each call is a no-op when the
// level lacks the instance it needs (no game manager, HUD).
#pragma once

#include "game/junk/scrJunk.h"

namespace mp::forklift {

bool IsHold(const scrJunk& junk);
// Takes an item onto the pallet: collider off, static child shown, held.
void TakeOnPallet(scrJunk& junk);

void SpendGas();         // the game manager burns this frame's gas
void PlayShredderSfx();  // the game manager's shredder sound
void DisplayFull();      // the HUD's "FULL"
void ClearFullText();    // hides it

}  // namespace mp::forklift
