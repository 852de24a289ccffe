/*
 * Lists an image's saved fields for the visitor and changes its fill and tint at run time, leaving
 * colour parsing to ParseHtmlColour.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/ui/Colour.h"

namespace mp {

void Image::VisitFields(FieldVisitor& v) {
  v.FileField("sprite", sprite, AssetFolder::Textures);
  v("color", color);
  v("fillAmount", fillAmount);
  v("blocksPointers", blocksPointers);
}

void Image::SetFillAmount(float amount) {
  fillAmount = std::clamp(amount, 0.0f, 1.0f);
  // Counts calls, so setting the same amount again still adds one.
  ++fillChanges;
}

bool Image::SetColor(std::string_view html) {
  return ParseHtmlColour(html, color);
}

}  // namespace mp
