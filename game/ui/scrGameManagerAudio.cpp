// The game manager's sound operations that level start-up and the play buttons call.
// Stand-ins, filled in by the audio work.
#include "game/flow/scrGameManager.h"

namespace mp {

void scrGameManager::SetupBackgroundMusic() {}  // stand-in: makes the music source
void scrGameManager::PlayUISound() {}           // stand-in: the interface click

}  // namespace mp
