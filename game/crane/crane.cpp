/*
 * Enters the controller, magnet and junk types in the engine's registry by name, with the methods
 * callable by name; each name must stay in step with whatever data or code refers to it.
 */
#include "game/crane/crane.h"

#include "game/junk/scrJunk.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"

namespace mp {

void RegisterCraneTypes() {
  Types()
      .Add<scrMagnetController>("scrMagnetController")
      .Operation("ResetAnimation", &scrMagnetController::ResetAnimation)
      .Operation("FinishSetting", &scrMagnetController::FinishSetting)
      .Operation("ContinueSetting", &scrMagnetController::ContinueSetting);
  Types().Add<scrMagnet>("scrMagnet").Operation("Drop", &scrMagnet::Drop);
  Types()
      .Add<scrJunk>("scrJunk")
      .Operation("DelayedEnable", &scrJunk::DelayedEnable)
      .Operation("CommandDelayedEnable", &scrJunk::CommandDelayedEnable);
}

}  // namespace mp
