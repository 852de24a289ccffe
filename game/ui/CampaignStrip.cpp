/*
 * Builds the strip object by object under the HUD's menu: plate, level squares, loop bracket,
 * caption. All refusals come before the first object is created, so a false return leaves the
 * scene as it was. The squares and the bracket take their x from the same centreOf formula,
 * measured from the strip's middle, so a change of box size or gap moves both together.
 */
#include "game/ui/CampaignStrip.h"

#include <string>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/StoreKeys.h"
#include "game/flow/soCampaign.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

constexpr float kBox = 30;         // a level's square, reference pixels
constexpr float kCurrentBox = 40;  // the current level's
constexpr float kGap = 7;

// The anchor starts at the parent's bottom centre, which suits the strip itself; the pieces inside
// the strip are re-anchored to its middle by their callers, since their offsets are counted from
// there.
RectTransform& AddRect(World& world, const char* name, Transform& parent, vec2 at, vec2 size) {
  GameObject& object = world.CreateObject(name, &parent);
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = vec2(0.5f, 0);
  rect.anchoredPosition = at;
  rect.sizeDelta = size;
  return rect;
}

Text& Label(GameObject& object, std::string text, float size, vec4 color) {
  Text& label = object.AddComponent<Text>();
  label.fontSize = size;
  label.alignment = TextAlignment::Center;
  label.color = color;
  label.SetText(std::move(text));
  return label;
}

}  // namespace

bool BuildCampaignStrip(scrCanvasManager& hud, const soCampaign* campaign) {
  if (!hud.OutGameUI || !campaign) return false;
  World& world = hud.world();
  const std::vector<SceneInfo>& build = world.buildList();
  int count = int(build.size());
  int current = world.activeSceneIndex();
  // An active scene outside the build list has no square to mark, and the index is used unchecked
  // in the lookup that follows.
  if (count == 0 || current < 0 || current >= count) return false;
  const CampaignLevelStruct* here = campaign->Find(build[size_t(current)].name);
  if (!here) return false;

  RectTransform& strip =
      AddRect(world, "CampaignStrip", hud.OutGameUI->transform(), vec2(0, 168), vec2(440, 120));
  Transform& parent = strip.transform();
  const Store& store = Settings();
  // Five levels give 5 * 30 + 4 * 7 = 178, so centreOf puts the squares at -74, -37, 0, 37 and 74.
  float width = float(count) * kBox + float(count - 1) * kGap;
  auto centreOf = [&](int i) { return -width / 2 + kBox / 2 + float(i) * (kBox + kGap); };

  // A dark plate keeps the strip legible on any ground.
  RectTransform& plate = AddRect(world, "Plate", parent, vec2(0, 32), vec2(width + 40, 118));
  plate.anchorMin = plate.anchorMax = vec2(0.5f, 0.5f);
  Image& plateImage = plate.gameObject().AddComponent<Image>();
  plateImage.sprite = "ui/label_back";
  plateImage.color = vec4(1, 1, 1, 0.85f);

  for (int i = 0; i < count; ++i) {
    bool isCurrent = i == current;
    bool won = store.GetInt(store_keys::LevelWon(i), 0) != 0;
    float size = isCurrent ? kCurrentBox : kBox;
    // The larger current square keeps its normal centre: it grows 5 to each side and leaves 2 of
    // the 7 gap to its neighbours.
    RectTransform& box = AddRect(world, "Level", parent, vec2(centreOf(i), 0), vec2(size));
    box.anchorMin = box.anchorMax = vec2(0.5f, 0.5f);
    Image& image = box.gameObject().AddComponent<Image>();
    // Being current outranks being won, so a replayed level shows the current colour.
    image.color = isCurrent ? vec4(1, 0.78f, 0.2f, 1)
                  : won     ? vec4(0.42f, 0.78f, 0.45f, 0.95f)
                            : vec4(0.12f, 0.15f, 0.2f, 0.8f);
    Label(box.gameObject(), std::to_string(i + 1), isCurrent ? 26 : 20,
          isCurrent ? vec4(0.15f, 0.1f, 0.02f, 1) : vec4(1));
  }

  // The loop: a bracket under the levels played again after the last, back to its start.
  int loopStart = campaign->NextIndex(count - 1, count);
  // With five levels and a loop start of index 2, left is 0 - 15 = -15 and right is 74 + 15 = 89,
  // so the bar is 104 wide and centred on 37.
  float left = centreOf(loopStart) - kBox / 2, right = centreOf(count - 1) + kBox / 2;
  vec4 bracket(1, 1, 1, 0.8f);
  auto bar = [&](vec2 at, vec2 size) {
    RectTransform& r = AddRect(world, "LoopBar", parent, at, size);
    r.anchorMin = r.anchorMax = vec2(0.5f, 0.5f);
    r.gameObject().AddComponent<Image>().color = bracket;
  };
  bar(vec2((left + right) / 2, 31), vec2(right - left, 3));
  // The legs sit half their thickness inside the ends, flush with the bar's outer edges.
  bar(vec2(left + 1.5f, 26), vec2(3, 13));
  bar(vec2(right - 1.5f, 26), vec2(3, 13));
  RectTransform& loop =
      AddRect(world, "LoopLabel", parent, vec2((left + right) / 2, 44), vec2(right - left, 20));
  loop.anchorMin = loop.anchorMax = vec2(0.5f, 0.5f);
  Label(loop.gameObject(),
        "LOOP: AFTER " + std::to_string(count) + " BACK TO " + std::to_string(loopStart + 1), 15,
        bracket);

  RectTransform& caption = AddRect(world, "Place", parent, vec2(0, 70), vec2(330, 26));
  caption.anchorMin = caption.anchorMax = vec2(0.5f, 0.5f);
  Label(caption.gameObject(), here->place + " - " + here->machine, 18, vec4(1, 0.95f, 0.8f, 1));
  return true;
}

}  // namespace mp
