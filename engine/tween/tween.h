// Tweens: eased changes of values and transforms over time, with loops, delays, callbacks
// and shakes. The World's TweenSystem owns the one TweenManager; game code includes this
// header only and reaches the manager through Tweens().
#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSystem.h"
