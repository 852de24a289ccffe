// The interface: canvases of rect-laid-out objects (images, rich text, sliders, buttons,
// the on-screen joystick) and the EventSystem that turns taps into clicks. Game code
// includes this header only. Screen coordinates are pixels from the top left, y down.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Colour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCall.h"

namespace mp {

// Registers Canvas, RectTransform, Image, Text, Slider, Button and Joystick (and their
// operations) with the type registry. Safe to call more than once.
void RegisterUiTypes();

}  // namespace mp
