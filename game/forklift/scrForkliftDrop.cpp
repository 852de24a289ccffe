// The forklift's unloading at the shredder: every carried item flies above a random shredder
// point and runs the shredder chain (ShredChain.h), sinking into another random point while it
// shrinks. All items of one load run side by side; nothing vibrates.
#include "game/forklift/JunkLinks.h"
#include "game/forklift/scrForklift.h"
#include "game/shredder/ShredChain.h"

namespace mp {

Transform* scrForklift::RandomMainPoint() {
  // mainPoints is checked non-empty when the level loads; a point destroyed since is skipped.
  if (mainPoints.empty()) return nullptr;
  return mainPoints[size_t(world().random.Range(0, int(mainPoints.size())))].get();
}

void scrForklift::Drop() {
  myPalet->junks.clear();
  myPalet->takedJunk.clear();
  currenItemCount = 0;
  forklift::ClearFullText();
  if (currentJunk.empty()) return;
  forklift::PlayShredderSfx();
  isDropping = true;
  for (Ref<scrJunk>& ref : currentJunk)
    if (ref) ShredItem(ref);
  currentJunk.clear();
  isDropping = false;
}

void scrForklift::ShredItem(Ref<scrJunk> ref) {
  Transform& item = ref->transform();
  item.SetParent(nullptr, true);
  Transform* point = RandomMainPoint();
  vec3 above = (point ? point->position() : item.position()) + vec3(0, 1, 0);

  ShredChainOptions options;
  options.shakeRotateDuration = shakeRotateDuration;
  options.shakeRotatePower = shakeRotatePower;
  options.shakeRotateVibrato = shakeRotateVibrato;
  options.shakeRotateRandom = shakeRotateRandom;
  Ref<scrForklift> self(this);
  Ref<Transform> itemRef(&item);
  options.sinkTarget = [self, itemRef] {
    Transform* to = self ? self->RandomMainPoint() : nullptr;
    return to ? to->position() : itemRef ? itemRef->position() : vec3(0);
  };
  StartShredChain(*ref, above, std::move(options));
}

}  // namespace mp
