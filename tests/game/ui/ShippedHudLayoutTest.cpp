// The shipped HUD (assets/templates/hud.json) as a player sees it. For each screen of the
// interface (menu, garage, settings, play, win, lose, loading) on phones of several shapes:
// every shown piece stays on the screen, every label's longest text fits its box on one line,
// the pieces of that screen do not overlap, and a tap at the centre of each of its controls
// reaches that control and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/data.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/ui.h"
#include "game/Register.h"
#include "game/common/MoneyText.h"
#include "game/economy/soUpgrade.h"
#include "game/ui/scrCanvasManager.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

const std::filesystem::path kAssets =
    std::filesystem::path(MAGPILE_FIXTURES_DIR).parent_path().parent_path() / "assets";

// The shop's normal button scale (the game manager's upgradeImageOriginalScale).
constexpr vec3 kCardScale{1.18f, 1.2f, 1};
// The low-gas symbol at the peak of its pulse.
constexpr vec3 kAlertPeak{1.2f, 1.2f, 1};

struct Screen {
  const char* name;
  vec2 size;
};
const Screen kScreens[] = {
    {"540x960", {540, 960}},     {"1080x1920", {1080, 1920}}, {"720x1560", {720, 1560}},
    {"1080x2400", {1080, 2400}}, {"768x1024", {768, 1024}},   {"600x960", {600, 960}},
};

// One screen of the interface: what is shown, which pieces must not overlap, which controls
// a tap must reach.
struct State {
  const char* name;
  std::vector<std::pair<const char*, bool>> shown;
  std::vector<const char*> pieces;
  std::vector<const char*> controls;
};

const char* const kTopBar[] = {"Canvas/GasHolder", "Canvas/MoneyHolder", "Canvas/LevelLabel",
                               "Canvas/Fps", "Canvas/SettingButton"};

std::vector<const char*> WithTopBar(std::vector<const char*> pieces) {
  pieces.insert(pieces.end(), std::begin(kTopBar), std::end(kTopBar));
  return pieces;
}

std::vector<State> States() {
  const std::pair<const char*, bool> play[] = {{"Canvas/InGameUI", true},
                                               {"Canvas/OutGameUI", false},
                                               {"Canvas/PermaUpgradeButton", false},
                                               {"Canvas/Alert", true}};
  auto playWith = [&](std::vector<std::pair<const char*, bool>> more) {
    std::vector<std::pair<const char*, bool>> all(std::begin(play), std::end(play));
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  return {
      {"menu",
       {},
       WithTopBar({"Canvas/PermaUpgradeButton", "Canvas/OutGameUI/PlayHolder",
                   "Canvas/OutGameUI/ShopTitle", "Canvas/OutGameUI/PowerButton",
                   "Canvas/OutGameUI/LengthButton", "Canvas/OutGameUI/SizeButton",
                   "Canvas/OutGameUI/FuelButton"}),
       {"Canvas/OutGameUI/PlayHolder/PlayButton", "Canvas/OutGameUI/PowerButton/Button",
        "Canvas/OutGameUI/LengthButton/Button", "Canvas/OutGameUI/SizeButton/Button",
        "Canvas/OutGameUI/FuelButton/Button", "Canvas/PermaUpgradeButton", "Canvas/SettingButton"}},
      {"garage",
       {{"Canvas/PermaUpgradeUI", true}, {"Canvas/OutGameUI", false}},
       WithTopBar({"Canvas/PermaUpgradeButton", "Canvas/PermaUpgradeUI/Title",
                   "Canvas/PermaUpgradeUI/Subtitle", "Canvas/PermaUpgradeUI/GasTankButton",
                   "Canvas/PermaUpgradeUI/MoneyButton", "Canvas/PermaUpgradeUI/Hint",
                   "Canvas/PermaUpgradeUI/CloseButton"}),
       {"Canvas/PermaUpgradeUI/GasTankButton/Button", "Canvas/PermaUpgradeUI/MoneyButton/Button",
        "Canvas/PermaUpgradeUI/CloseButton", "Canvas/PermaUpgradeButton", "Canvas/SettingButton"}},
      {"settings",
       {{"Canvas/SettingsPanel", true}},
       {"Canvas/GasHolder", "Canvas/MoneyHolder", "Canvas/LevelLabel", "Canvas/SettingButton",
        "Canvas/PermaUpgradeButton", "Canvas/SettingsPanel/MusicSymbol",
        "Canvas/SettingsPanel/MusicLabel", "Canvas/SettingsPanel/MusicIcon",
        "Canvas/SettingsPanel/SoundSymbol", "Canvas/SettingsPanel/SoundLabel",
        "Canvas/SettingsPanel/SoundIcon", "Canvas/SettingsPanel/VibrationSymbol",
        "Canvas/SettingsPanel/VibrationLabel", "Canvas/SettingsPanel/VibrationIcon"},
       {"Canvas/SettingsPanel/MusicIcon", "Canvas/SettingsPanel/SoundIcon",
        "Canvas/SettingsPanel/VibrationIcon", "Canvas/SettingButton"}},
      {"play",
       playWith({{"Canvas/JoystickHolder/Joystick", true}}),
       WithTopBar({"Canvas/Alert", "Canvas/InGameUI/ProgressBar", "Canvas/InGameUI/GiveUp",
                   "Canvas/JoystickHolder", "Canvas/Full"}),
       {"Canvas/JoystickHolder/Joystick", "Canvas/InGameUI/GiveUp", "Canvas/SettingButton"}},
      {"win",
       playWith({{"Canvas/WinPanel", true}}),
       {"Canvas/WinPanel/Title", "Canvas/WinPanel/Coin", "Canvas/WinPanel/WinGainedMoney",
        "Canvas/WinPanel/NextPrompt", "Canvas/WinPanel/TapToNext"},
       {"Canvas/WinPanel"}},
      {"lose",
       playWith({{"Canvas/GameOverPanel", true}, {"Canvas/GameOverPanel/TapToRetry", true}}),
       {"Canvas/GameOverPanel/Title", "Canvas/GameOverPanel/Subtitle",
        "Canvas/GameOverPanel/FailedGainedMoney", "Canvas/GameOverPanel/FailAdsButton",
        "Canvas/GameOverPanel/TapToRetry", "Canvas/GameOverPanel/Retry"},
       {"Canvas/GameOverPanel/FailAdsButton", "Canvas/GameOverPanel/TapToRetry",
        "Canvas/GameOverPanel/Retry"}},
      {"loading",
       {{"Canvas/LoadingPanel", true}},
       {"Canvas/LoadingPanel/Title", "Canvas/LoadingPanel/Subtitle", "Canvas/LoadingPanel/Magnet",
        "Canvas/LoadingPanel/LoadingSlider", "Canvas/LoadingPanel/Label"},
       {}},
  };
}

bool Overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
  return a.min.x + slack < b.max().x && b.min.x + slack < a.max().x &&
         a.min.y + slack < b.max().y && b.min.y + slack < a.max().y;
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.size == vec2(0)) return b;
  if (b.size == vec2(0)) return a;
  vec2 lo = glm::min(a.min, b.min), hi = glm::max(a.max(), b.max());
  return Rect{lo, hi - lo};
}

// `a` lies within `b`, give or take `slack` pixels.
bool Inside(const Rect& a, const Rect& b, float slack = 0.5f) {
  return a.min.x >= b.min.x - slack && a.min.y >= b.min.y - slack &&
         a.max().x <= b.max().x + slack && a.max().y <= b.max().y + slack;
}

std::string Show(const Rect& r) {
  return "(" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " " +
         std::to_string(int(r.size.x)) + "x" + std::to_string(int(r.size.y)) + ")";
}

class ShippedHudLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    game::RegisterGameTypes();
    scrCanvasManager::manager = nullptr;
    std::string error;
    font_ = render::FontAtlas::Shared((kAssets / "fonts/DejaVuSans.ttf").string(), 36, error);
    ASSERT_TRUE(font_) << error;
  }

  // A fresh canvas from the shipped template, its labels at their longest texts.
  std::unique_ptr<TestWorld> Build() {
    auto tw = std::make_unique<TestWorld>();
    library_ = std::make_unique<AssetLibrary>(kAssets.string());
    bool built = library_->BuildSceneFromText(
        tw->world(), R"({"objects": [{"template": "templates/hud", "name": "Canvas"}]})", "hud");
    EXPECT_TRUE(built);
    if (!built) return nullptr;
    LongestTexts(tw->world());
    return tw;
  }

  static void SetText(World& w, const char* path, std::string text) {
    GameObject* g = w.FindPath(path);
    ASSERT_TRUE(g && g->GetComponent<Text>()) << path;
    g->GetComponent<Text>()->text = std::move(text);
  }

  // The widest text each label shows in play: prices and levels of the shipped upgrade
  // assets (the fuel refill sells on without a maximum: ten levels), money after a long
  // campaign, the first frame's frame-rate spike, a large count on the lose panel.
  void LongestTexts(World& w) {
    auto& hud = *w.FindPath("Canvas")->GetComponent<scrCanvasManager>();
    auto longest = [](std::vector<std::string> options) {
      return *std::max_element(options.begin(), options.end(),
                               [](auto& a, auto& b) { return a.size() < b.size(); });
    };
    for (auto* list : {&hud.upgradeList, &hud.permaUpgradeList}) {
      for (UpgradeStruct& entry : *list) {
        ASSERT_TRUE(entry.upgrade && entry.costDisplayer && entry.levelDisplayer);
        int top = std::min(entry.upgrade->maxLevel, 10);
        std::vector<std::string> costs{"MAX"};
        for (int level = 0; level < top; ++level)
          costs.push_back(CostText(entry.upgrade->baseCost + entry.upgrade->perLevelCost * level));
        entry.costDisplayer->text = longest(costs);
        entry.levelDisplayer->text = std::to_string(top);
      }
    }
    // the widest money any stored value writes (the text moves up a unit past $999.99K)
    SetText(w, "Canvas/MoneyHolder/Money",
            longest({MoneyText(999990), MoneyText(FLT_MAX), MoneyText(1.2345e14f),
                     MoneyText(-999990)}));
    SetText(w, "Canvas/LevelLabel", "Level 88");
    SetText(w, "Canvas/Fps", "3000");
    SetText(w, "Canvas/Full", "FULL");
    SetText(w, "Canvas/GameOverPanel/FailedGainedMoney", "+99999$");
    SetText(w, "Canvas/GameOverPanel/FailAdsButton/Label", longest({"FILL TANK", "GET 3X"}));
    SetText(w, "Canvas/WinPanel/WinGainedMoney", "+99999$");
  }

  // The screen as the game shows it: the stick hidden until play, the shop at its normal
  // scale, the offer ready, the low-gas symbol at its largest; then the state's own changes.
  static void Apply(World& w, const State& state) {
    w.FindPath("Canvas/JoystickHolder/Joystick")->SetActive(false);
    for (const char* card :
         {"Canvas/OutGameUI/PowerButton", "Canvas/OutGameUI/LengthButton",
          "Canvas/OutGameUI/SizeButton", "Canvas/OutGameUI/FuelButton",
          "Canvas/PermaUpgradeUI/GasTankButton", "Canvas/PermaUpgradeUI/MoneyButton"})
      w.FindPath(card)->transform().SetLocalScale(kCardScale);
    w.FindPath("Canvas/Alert")->transform().SetLocalScale(kAlertPeak);
    w.FindPath("Canvas/GameOverPanel/FailAdsButton")->GetComponent<Button>()->interactable = true;
    for (auto [path, on] : state.shown) {
      GameObject* g = w.FindPath(path);
      ASSERT_TRUE(g) << path;
      g->SetActive(on);
    }
  }

  // Where a label's glyphs land on the screen, or nothing for an empty label.
  std::optional<Rect> Glyphs(const Text& text, const Rect& box, float scale, int* lines) const {
    if (text.text.empty()) return std::nullopt;
    render::TextBlock block = render::LayoutText(
        *font_, text.Runs(), box.size, render::StyleFor(text.alignment, text.fontSize * scale));
    if (lines) *lines = block.lines;
    // A glyph's quad carries the distance field's spread around the ink: 6 baked pixels.
    float spread = 6 * text.fontSize * scale / font_->bakeSize();
    Rect out;
    for (const render::PlacedGlyph& g : block.glyphs)
      out = Union(out, Rect{box.min + g.min + spread, g.max - g.min - 2 * spread});
    return out;
  }

  // Everything an object and its shown children draw: images whole, labels by their glyphs.
  Rect Drawn(const GameObject& g, vec2 screen, float scale) const {
    Rect out;
    if (!g.activeInHierarchy()) return out;
    if (auto* rt = g.GetComponent<RectTransform>()) {
      Rect box = rt->ScreenRect(screen);
      if (auto* image = g.GetComponent<Image>(); image && image->enabled()) out = Union(out, box);
      if (auto* text = g.GetComponent<Text>(); text && text->enabled())
        if (auto glyphs = Glyphs(*text, box, scale, nullptr)) out = Union(out, *glyphs);
    }
    for (Transform* child : g.transform().children())
      out = Union(out, Drawn(child->gameObject(), screen, scale));
    return out;
  }

  std::shared_ptr<const render::FontAtlas> font_;
  std::unique_ptr<AssetLibrary> library_;
};

TEST_F(ShippedHudLayout, EveryScreenFitsEveryPhoneShape) {
  for (const State& state : States()) {
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::string(state.name) + " on " + screen.name);
      auto tw = Build();
      ASSERT_TRUE(tw);
      World& w = tw->world();
      Apply(w, state);
      GameObject& root = *w.FindPath("Canvas");
      float scale = root.GetComponent<Canvas>()->ScaleFactor(screen.size);
      Rect whole{vec2(0), screen.size};

      // On screen, and every label on one line inside its box.
      for (RectTransform* rt : root.GetComponentsInChildren<RectTransform>()) {
        const GameObject& g = rt->gameObject();
        std::string path = ObjectPath(g);
        Rect box = rt->ScreenRect(screen.size);
        bool drawsImage = g.GetComponent<Image>() && g.GetComponent<Image>()->enabled();
        const Text* text = g.GetComponent<Text>();
        int lines = 0;
        auto glyphs = text ? Glyphs(*text, box, scale, &lines) : std::nullopt;
        if (drawsImage) {
          EXPECT_TRUE(Inside(box, whole)) << path << " " << Show(box) << " leaves the screen";
        }
        if (glyphs) {
          EXPECT_EQ(lines, 1) << path << " \"" << text->text << "\" wraps";
          EXPECT_TRUE(Inside(*glyphs, box, 1))
              << path << " \"" << text->text << "\" " << Show(*glyphs) << " spills out of its box "
              << Show(box);
          EXPECT_TRUE(Inside(*glyphs, whole)) << path << " leaves the screen";
        }
      }

      // The pieces of the screen side by side.
      std::vector<std::pair<const char*, Rect>> drawn;
      for (const char* path : state.pieces) {
        GameObject* g = w.FindPath(path);
        ASSERT_TRUE(g) << path;
        ASSERT_TRUE(g->activeInHierarchy()) << path << " is not shown";
        drawn.emplace_back(path, Drawn(*g, screen.size, scale));
      }
      for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
          EXPECT_FALSE(Overlap(drawn[i].second, drawn[j].second))
              << drawn[i].first << " " << Show(drawn[i].second) << " overlaps " << drawn[j].first
              << " " << Show(drawn[j].second);

      // A tap at a control's centre reaches it.
      EventSystem& events = UiEvents(w);
      events.screenSize = screen.size;
      for (const char* path : state.controls) {
        GameObject* g = w.FindPath(path);
        ASSERT_TRUE(g) << path;
        Component* control = g->GetComponent<Button>();
        if (!control) control = g->GetComponent<Joystick>();
        ASSERT_TRUE(control) << path << " is no control";
        vec2 centre = g->GetComponent<RectTransform>()->ScreenRect(screen.size).center();
        Component* hit = events.HitTest(centre);
        EXPECT_EQ(hit, control) << "a tap on " << path << " reaches "
                                << (hit ? ObjectPath(hit->gameObject()) : std::string("nothing"));
      }
    }
  }
}

}  // namespace
}  // namespace mp::test
