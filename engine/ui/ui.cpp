/*
 * Registers the interface component types under the names listed here, together with their handler
 * lists and the operations that can be called by name.
 */
#include "engine/ui/ui.h"

#include "engine/core/Types.h"

namespace mp {

void RegisterUiTypes() {
  // Later calls return at once, so no type is added twice.
  static bool done = false;
  if (done) return;
  done = true;
  Types().Add<Canvas>("Canvas");
  Types().Add<RectTransform>("RectTransform");
  Types().Add<Image>("Image");
  Types().Add<Text>("Text");
  Types().Add<Slider>("Slider").Handlers("onValueChanged");
  Types().Add<Button>("Button").Handlers("onClick").Operation("Click",
                                                              [](Button& b) { b.Click(); });
  Types().Add<Joystick>("Joystick").Operation("Release", &Joystick::PointerUp);
}

}  // namespace mp
