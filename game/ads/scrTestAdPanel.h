// scrTestAdPanel: the game's own test advertisement service, as ad SDKs ship a test mode. A
// request shows a full-screen panel over the HUD, marked "TEST ADVERTISEMENT", with a
// countdown on game time and a close button. A rewarded video watched to the end reports
// success; closed early, failure. An interstitial can be closed after 2 s and reports its
// close either way. The panel is a child of the HUD's canvas (the last, so it is drawn on
// top and takes every tap), owned by that object; it removes itself when it ends.
// `service` is the process's choice, set by the host before the first level.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/Text.h"
#include "game/common/AdService.h"

namespace mp {

class scrTestAdPanel : public Behaviour {
 public:
  enum class Kind { Rewarded, Interstitial };

  inline static AdServiceEnum& service = adService;  // the process's choice
  inline static Ref<scrTestAdPanel> current;         // the panel showing, if any

  static constexpr float kRewardedSeconds = 5;      // countdown of a rewarded video
  static constexpr float kInterstitialSeconds = 5;  // an interstitial ends by itself after
  static constexpr float kClosableAfter = 2;        // an interstitial's close button appears

  // Shows a panel over the HUD of `world` and calls `done(watched)` once when it ends. False
  // (and `done` is not called) when a panel already shows or the level has no HUD.
  static bool Show(World& world, Kind kind, std::string placement,
                   std::function<void(bool watched)> done);

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;  // the countdown, on game time
  // The close button: a rewarded video closed early fails; an interstitial closes.
  void Close();

  Kind kind = Kind::Rewarded;
  std::string placement;
  float secondsLeft = 0;

 private:
  void Build();
  void Finish(bool watched);

  std::function<void(bool)> done_;
  Ref<Text> countdown_;
  Ref<GameObject> closeButton_;
  bool finished_ = false;
};

}  // namespace mp
