/*
 * Shows one test advertisement at a time as a tree of objects under the HUD, counts it down and
 * reports the outcome through a callback. Show creates the panel, sets its fields and only then
 * calls Build, which reads them for the labels and the close button. After that either OnUpdate or
 * Close reaches Finish, which destroys the object and calls back; finished_ keeps the two from
 * both ending it.
 */
#include "game/ads/scrTestAdPanel.h"

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

// With both anchors on one point, sizeDelta is the rect's own size and anchoredPosition an offset
// from that point, y down. The close button, anchored at (1, 0) and moved by (-50, 50), thus lies
// just inside the top right corner.
RectTransform& AddRect(GameObject& parent, const char* name, vec2 anchor, vec2 at, vec2 size) {
  GameObject& object = parent.world().CreateObject(name, &parent.transform());
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.anchoredPosition = at;
  rect.sizeDelta = size;
  return rect;
}

Text& AddLabel(GameObject& parent, const char* name, vec2 at, vec2 size, std::string text,
               float fontSize, vec4 color) {
  RectTransform& rect = AddRect(parent, name, vec2(0.5f), at, size);
  Text& label = rect.gameObject().AddComponent<Text>();
  label.fontSize = fontSize;
  label.alignment = TextAlignment::Center;
  label.color = color;
  label.SetText(std::move(text));
  return label;
}

// Rounds up, so 4.2 reads "5" and 0.3 still reads "1"; "0" appears only when no time is left, and
// a negative remainder is held at 0.
std::string Seconds(float left) {
  return std::to_string(int(std::ceil(std::max(left, 0.0f))));
}

}  // namespace

void scrTestAdPanel::VisitFields(FieldVisitor& v) {
  v("placement", placement);
  v("secondsLeft", secondsLeft);
}

bool scrTestAdPanel::Show(World& world, Kind kind, std::string placement,
                          std::function<void(bool)> done) {
  if (current) return false;
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  // The manager reference is shared by the process and may point into another world, while the new
  // object and its parent must be in the same one.
  if (!hud || &hud->world() != &world) return false;
  GameObject& object = world.CreateObject("TestAdPanel", &hud->transform());
  RectTransform& rect = object.AddComponent<RectTransform>();
  // Anchors at opposite corners with no extra size stretch the panel over its whole parent.
  rect.anchorMin = vec2(0);
  rect.anchorMax = vec2(1);
  rect.sizeDelta = vec2(0);
  scrTestAdPanel& panel = object.AddComponent<scrTestAdPanel>();
  panel.kind = kind;
  panel.placement = std::move(placement);
  panel.secondsLeft = kind == Kind::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
  panel.done_ = std::move(done);
  panel.Build();
  current = &panel;
  LogLine(std::string("test ad: ") + (kind == Kind::Rewarded ? "rewarded " : "interstitial ") +
          panel.placement + " shown");
  return true;
}

void scrTestAdPanel::Build() {
  GameObject& root = gameObject();
  // The backdrop is a button without handlers: taps stop here, not on the HUD beneath.
  Image& backdrop = root.AddComponent<Image>();
  backdrop.color = vec4(0.05f, 0.06f, 0.1f, 0.97f);
  root.AddComponent<Button>();

  RectTransform& badge = AddRect(root, "Badge", vec2(0.5f), vec2(0, -250), vec2(470, 84));
  Image& badgeImage = badge.gameObject().AddComponent<Image>();
  badgeImage.color = vec4(1, 0.76f, 0.1f, 1);
  AddLabel(badge.gameObject(), "Title", vec2(0), vec2(460, 70), "TEST ADVERTISEMENT", 38,
           vec4(0.12f, 0.08f, 0, 1));
  bool rewarded = kind == Kind::Rewarded;
  AddLabel(root, "Kind", vec2(0, -170), vec2(480, 36),
           (rewarded ? "REWARDED VIDEO  " : "INTERSTITIAL  ") + placement, 24,
           vec4(1, 0.9f, 0.6f, 1));
  AddLabel(root, "Note", vec2(0, -120), vec2(480, 30), "No real advertisement is shown.", 22,
           vec4(0.85f, 0.88f, 0.95f, 1));

  RectTransform& dial = AddRect(root, "Dial", vec2(0.5f), vec2(0, 10), vec2(150, 150));
  Image& dialImage = dial.gameObject().AddComponent<Image>();
  dialImage.sprite = "ui/panel_small";
  dialImage.color = vec4(0.2f, 0.26f, 0.38f, 1);
  countdown_ = &AddLabel(dial.gameObject(), "Countdown", vec2(0), vec2(140, 120),
                         Seconds(secondsLeft), 72, vec4(1));
  AddLabel(root, "Hint", vec2(0, 130), vec2(480, 30),
           rewarded ? "Watch to the end for the reward" : "The game goes on after the ad", 22,
           vec4(0.85f, 0.88f, 0.95f, 1));

  RectTransform& close = AddRect(root, "Close", vec2(1, 0), vec2(-50, 50), vec2(64, 64));
  Image& closeImage = close.gameObject().AddComponent<Image>();
  closeImage.sprite = "ui/icon_close";
  Button& button = close.gameObject().AddComponent<Button>();
  button.onClick.push_back(UiCall{Ref<Object>(this), "Close"});
  // Kept so that OnUpdate can reveal the button of an interstitial; a rewarded video shows it from
  // the start.
  closeButton_ = &close.gameObject();
  // An interstitial can be closed only after its first seconds.
  if (!rewarded) close.gameObject().SetActive(false);
}

void scrTestAdPanel::OnUpdate() {
  if (finished_) return;
  secondsLeft -= world().time.deltaTime;
  if (countdown_) countdown_->SetText(Seconds(secondsLeft));
  // Time shown is the full length minus what is left: at 3 s left of 5, shown is 2 and the
  // interstitial's button appears.
  float shown = (kind == Kind::Rewarded ? kRewardedSeconds : kInterstitialSeconds) - secondsLeft;
  if (kind == Kind::Interstitial && shown >= kClosableAfter && closeButton_ &&
      !closeButton_->activeSelf())
    closeButton_->SetActive(true);
  // Frame times add up in float steps: this close to the end counts as the end.
  if (secondsLeft <= 1e-4f) Finish(true);
}

// Closing counts as watched for an interstitial but not for a rewarded video, whose success comes
// only from the countdown in OnUpdate.
void scrTestAdPanel::Close() {
  if (finished_) return;
  Finish(kind == Kind::Interstitial);
}

void scrTestAdPanel::Finish(bool watched) {
  // Set first, so that a later tap or update, or one caused by the callback, cannot end the panel
  // twice.
  finished_ = true;
  LogLine("test ad: " + placement +
          (kind == Kind::Interstitial ? " closed"
           : watched                  ? " watched"
                                      : " closed early"));
  // Cleared before the callback runs, so the callback may itself show a new panel.
  if (current.get() == this) current = {};
  world().Destroy(gameObject());
  // The hook may load another level; the panel is already on its way out.
  if (auto done = std::move(done_)) done(watched);
}

}  // namespace mp
