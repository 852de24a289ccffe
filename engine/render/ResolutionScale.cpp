#include "engine/render/ResolutionScale.h"

#include <algorithm>
#include <cmath>

namespace mp::render {

void ResolutionScale::Report(float frameMs, bool whole) {
  if (!adaptive || !(frameMs > 0)) return;
  // A change shows in the frame after the next (the shadow map and the picture trail by one).
  if (settleFrames_ > 0) {
    --settleFrames_;
    return;
  }
  if (frameMs > budgetMs) {
    goodFrames_ = 0;
    // Pixel cost goes with the square of the scale; a little under what would just fit.
    float fit = scale_ * std::sqrt(budgetMs / frameMs) * 0.97f;
    float next = std::max(kMinScale, std::floor(fit / kStep) * kStep);
    if (next < scale_) {
      scale_ = next;
      settleFrames_ = 2;
    }
    return;
  }
  if (!whole) return;
  if (frameMs < upBelow * budgetMs && scale_ < 1) {
    if (++goodFrames_ >= upAfterFrames) {
      scale_ = std::min(1.0f, scale_ + kStep);
      goodFrames_ = 0;
      settleFrames_ = 2;
    }
  } else {
    goodFrames_ = 0;
  }
}

}  // namespace mp::render
