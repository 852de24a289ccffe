#include "game/crane/crane.h"

#include "game/crane/scrJunk.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"

namespace mp {

void RegisterCraneTypes() {
  Types()
      .Add<scrMagnetController>("scrMagnetController")
      .Operation("ResetAnimation", &scrMagnetController::ResetAnimation)
      .Operation("FinishSetting", &scrMagnetController::FinishSetting);
  Types().Add<scrMagnet>("scrMagnet");
  Types().Add<scrJunk>("scrJunk");
}

}  // namespace mp
