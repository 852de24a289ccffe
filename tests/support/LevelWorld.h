// LevelWorld: a headless test world with a build list of level scenes made from code, each
// with a game manager, a HUD whose every reference is set, a main camera, a crane with its
// joystick and magnet, junk items and the tagged upgrade effects. Per build index a
// LevelPlan sets the editor values before the scene's creation hooks run. FakeUpgrade
// stands in for the upgrade assets and records every purchase it is asked for.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/Register.h"
#include "game/junk/scrJunk.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/economy/soUpgrade.h"
#include "game/flow/scrGameManager.h"
#include "game/props/scrPlayer.h"
#include "game/shredder/scrMoneyPoolSystem.h"
#include "game/ui/scrCanvasManager.h"
#include "game/level/soPrefabDatabase.h"
#include "support/TestWorld.h"

namespace mp::test {

// The override touches neither money nor the store: it appends one line to the shared record and
// raises the level, so a test can check which purchases were asked for, of what kind and in what
// order.
class FakeUpgrade : public soUpgrade {
 public:
  // "name spend", "name replay", "name spend ad", in call order, across every FakeUpgrade.
  static std::vector<std::string>& Calls() {
    // The list outlives each LevelWorld in the process, so the LevelWorld constructor clears it;
    // otherwise a test would see the calls of the one before it.
    static std::vector<std::string> calls;
    return calls;
  }
  void Upgrade(bool isSpendMoney, bool isAdReward) override {
    // With upgradeName "gasTank", Upgrade(true, false) records "gasTank spend" and Upgrade(false,
    // true) records "gasTank replay ad".
    Calls().push_back(upgradeName + (isSpendMoney ? " spend" : " replay") +
                      (isAdReward ? " ad" : ""));
    // The level rises for a replay as well as for a spend, and with no upper limit here.
    ++currentLevel;
  }
};

struct LevelPlan {
  // When false, BuildHud is skipped: no scrCanvasManager is made, and the crane controller's
  // joystick stays unset too, because BuildHud is what assigns it.
  bool withHud = true;
  // One junk object is built per entry and the entry becomes its myPoint, so the default level
  // holds 60 points in three pieces; an empty list gives a level without junk.
  std::vector<float> junkPoints{10, 20, 30};
  // Editor values of the game manager, set before its creation hook.
  std::function<void(scrGameManager&)> setUp;
  // Anything else the scene needs, built with the rest (creation hooks wait).
  std::function<void(World&)> extra;
};

// Change a level's plan first, then call Launch or Start: the plan is read while the scene is
// being built, so a later change shows only at that level's next load.
class LevelWorld {
 public:
  explicit LevelWorld(int levels = 6, float frameTime = 1.0f / 60.0f) : tw_(frameTime) {
    // These statics survive from one test to the next in the same process; without the resets a
    // new world could start with pointers to managers of a destroyed one.
    scrGameManager::ResetStaticState();
    scrCanvasManager::manager = nullptr;
    scrPlayer::manager = nullptr;
    FakeUpgrade::Calls().clear();
    RegisterUiTypes();
    game::RegisterGameTypes();
    if (!world().GetSystem<TweenSystem>())
      world().AddSystem(std::make_unique<TweenSystem>(world()));

    std::vector<SceneInfo> build;
    for (int i = 0; i < levels; ++i) build.push_back({"level" + std::to_string(i), ""});
    world().SetBuildList(build);
    plans_.resize(size_t(levels));
    // The builder captures this, so the LevelWorld has to stay at one address. It picks the plan
    // by the world's active scene index, which must already be that of the level being loaded.
    world().sceneBuilder = [this](World& w, const SceneInfo&) {
      BuildLevel(w, plans_[size_t(w.activeSceneIndex())]);
      return true;
    };

    MakeDatabase();
    perma.upgradeName = "gasTank";
    perma.baseCost = 1000;
    perma.perLevelCost = 250;
    inLevelA.upgradeName = "power";
    inLevelA.baseCost = 100;
    inLevelA.perLevelCost = 50;
    inLevelB.upgradeName = "length";
    inLevelB.baseCost = 62.5f;
    inLevelB.perLevelCost = 0;
  }

  TestWorld& tw() { return tw_; }
  World& world() { return tw_.world(); }
  Log& log() { return tw_.log(); }
  Store& store() { return tw_.engine().store(); }
  void Frame() { tw_.Frame(); }
  void Frames(int n) { tw_.Frames(n); }
  void Step(float seconds) { tw_.Step(seconds); }

  // The index is not checked and must be from 0 to levels - 1, so 0 to 5 by default. The reference
  // stays valid because plans_ is sized once, in the constructor.
  LevelPlan& plan(int index) { return plans_[size_t(index)]; }
  // Loads a level now, as the host does at launch.
  bool Launch(int index = 0) { return world().LoadSceneNow(index); }
  // Launches and runs the first frame.
  void Start(int index = 0) {
    // The scene is loaded before any frame runs; to inspect it in that state, call Launch alone.
    Launch(index);
    Frame();
  }

  scrGameManager& gm() { return *scrGameManager::manager; }
  // The constructor nulls this pointer, so call it only after launching a level whose plan keeps
  // the HUD.
  scrCanvasManager& hud() { return *scrCanvasManager::manager; }
  GameObject& Obj(std::string_view path) {
    GameObject* o = world().FindPath(path);
    // Throwing with the path makes a mistyped name readable in the test's output, where a null
    // dereference would just crash.
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  Transform& camera() { return Camera::Main(world())->transform(); }

  // The upgrades belong to the LevelWorld and not to a scene, so their currentLevel carries over
  // when a level is loaded again.
  FakeUpgrade perma;     // in the HUD's permaUpgradeList
  FakeUpgrade inLevelA;  // first of the HUD's upgradeList
  FakeUpgrade inLevelB;  // second of the HUD's upgradeList
  FakeUpgrade videoUpgrade;
  soPrefabDatabase database;
  static constexpr vec3 kCameraStart{0, 5, -10};

 private:
  // Runs once from the constructor: the speaker prototypes are made in the world a single time,
  // and the database that points to them is shared by all levels.
  void MakeDatabase() {
    auto source = [&](const char* name, const char* clip) {
      GameObject& proto = world().CreatePrototype(name);
      AudioSource& s = proto.AddComponent<AudioSource>();
      s.clip = clip;
      s.volume = 0.5f;
      return &s;
    };
    database.shredderSpeaker = source("ShredderSpeaker", "shredder");
    database.magnetHoldSpeaker = source("MagnetHoldSpeaker", "magnetHold");
    database.engineSpeaker.speaker = source("EngineSpeaker", "engine");
    database.uiSound = "click";
    videoUpgrade.upgradeName = "video";
    database.videoUpgrade = &videoUpgrade;
  }

  static GameObject& Child(World& w, Transform& parent, const char* name, bool active = true) {
    GameObject& o = w.CreateObject(name, &parent);
    o.SetActive(active);
    return o;
  }
  template <class T>
  static T& With(World& w, Transform& parent, const char* name, bool active = true) {
    // Child sets the active state before the component is added, so with active false the
    // component joins an object that is already inactive.
    return Child(w, parent, name, active).AddComponent<T>();
  }
  // The operation is held by name, so a misspelt one still compiles.
  static void Bind(Button& b, GameObject& target, const char* op) {
    b.onClick.push_back(UiCall{Ref<Object>(&target), op});
  }

  void BuildLevel(World& w, const LevelPlan& plan) {
    GameObject& cam = w.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    cam.transform().SetPosition(kCameraStart);

    GameObject& crane = w.CreateObject("Crane");
    auto& controller = crane.AddComponent<scrMagnetController>();
    GameObject& magnetObj = Child(w, crane.transform(), "Magnet");
    magnetObj.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    auto& mag = magnetObj.AddComponent<scrMagnet>();

    GameObject& puff = w.CreateObject("PowerPuff");
    puff.tag = "particleUpgrade";
    puff.AddComponent<ParticleSystem>();
    GameObject& lengthPuff = w.CreateObject("LengthPuff");
    lengthPuff.tag = "lengthUpgrade";
    lengthPuff.AddComponent<ParticleSystem>();
    GameObject& device = w.CreateObject("MoneyDevice");
    GameObject& wave = w.CreateObject("WaveEffect");
    wave.transform().SetLocalScale({2, 2, 2});
    GameObject& shredder = w.CreateObject("Shredder");
    shredder.AddComponent<Animator>();

    // Names follow the position in the list: by default Junk0 has 10 points, Junk1 has 20 and
    // Junk2 has 30.
    for (size_t i = 0; i < plan.junkPoints.size(); ++i) {
      GameObject& j = w.CreateObject("Junk" + std::to_string(i));
      j.tag = "Junk";
      j.AddComponent<scrJunk>().myPoint = plan.junkPoints[i];
    }

    GameObject& gmObj = w.CreateObject("GameManager");
    auto& g = gmObj.AddComponent<scrGameManager>();
    g.prefabDatabase = &database;
    g.magnet = &mag;
    g.magnetController = &controller;
    g.moneyMultiplierDevice = &device;
    g.waveEffect = &wave.transform();
    g.shredderMachine = shredder.GetComponent<Animator>();
    // Both positions lie on the line from the origin through kCameraStart, at two and three times
    // its distance, so a test can tell the three apart.
    g.camExtendedPosition = {0, 10, -20};
    g.camExtenedPositionArm = {0, 15, -30};

    if (plan.withHud) BuildHud(w, controller);
    // Runs after the references above and the HUD are in place, so a plan can replace any of them;
    // extra comes last and can find everything built before it.
    if (plan.setUp) plan.setUp(g);
    if (plan.extra) plan.extra(w);
  }

  void BuildHud(World& w, scrMagnetController& controller) {
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& h = canvas.AddComponent<scrCanvasManager>();
    Transform& c = canvas.transform();

    h.InGameUI = &Child(w, c, "InGameUI", false);
    h.progressBar = &With<Slider>(w, h.InGameUI->transform(), "ProgressBar");
    Bind(With<Button>(w, h.InGameUI->transform(), "GiveUp"), canvas, "LoseButton");
    GameObject& stickHolder = Child(w, c, "JoystickHolder", false);
    controller.joystick = &With<Joystick>(w, stickHolder.transform(), "Joystick");

    h.OutGameUI = &Child(w, c, "OutGameUI");
    GameObject& playHolder = Child(w, h.OutGameUI->transform(), "PlayHolder");
    Bind(With<Button>(w, playHolder.transform(), "PlayButton"), canvas, "PlayButton");
    // The panel must already be assigned when this runs, since the holder is created under it;
    // that is why permaUpgradeUI is set before permaUpgradeList.
    auto upgradeButton = [&](FakeUpgrade& up, Ref<GameObject>& panel, const char* name) {
      GameObject& holder = Child(w, panel->transform(), name);
      holder.AddComponent<Image>();
      return UpgradeStruct{&up, &With<Text>(w, holder.transform(), "Cost")};
    };
    // Braced lists are evaluated left to right, so PowerButton is created before LengthButton and
    // index 0 is inLevelA.
    h.upgradeList = {upgradeButton(inLevelA, h.OutGameUI, "PowerButton"),
                     upgradeButton(inLevelB, h.OutGameUI, "LengthButton")};
    h.permaUpgradeUI = &Child(w, c, "PermaUpgradeUI", false);
    h.permaUpgradeList = {upgradeButton(perma, h.permaUpgradeUI, "GasTankButton")};
    h.permaUpgradeButton = &Child(w, c, "PermaUpgradeButton");

    h.gasBar = &With<Slider>(w, Child(w, c, "GasHolder").transform(), "GasBar");
    h.moneyDisplayer = &With<Text>(w, Child(w, c, "MoneyHolder").transform(), "Money");

    h.gameOverPanel = &Child(w, c, "GameOverPanel", false);
    Transform& over = h.gameOverPanel->transform();
    h.failAdsButton = &With<Button>(w, over, "FailAdsButton");
    // The button is bound but starts disabled, so a test can press it with effect only after
    // something has made it interactable.
    h.failAdsButton->interactable = false;
    Bind(*h.failAdsButton, canvas, "WatchFailAdButton");
    With<Text>(w, h.failAdsButton->transform(), "Label");
    h.failedGainedMoneyDisplayer = &With<Text>(w, over, "FailedGainedMoney");
    h.tapToRetryLabel = &Child(w, over, "TapToRetry");
    Bind(With<Button>(w, over, "Retry"), canvas, "Restart");

    // The panel is itself the button, and it starts both inactive and not interactable; both have
    // to change before a press can restart.
    h.winPanel = &With<Button>(w, c, "WinPanel", false);
    h.winPanel->interactable = false;
    Bind(*h.winPanel, canvas, "Restart");
    h.tapToNextLabel = &Child(w, h.winPanel->transform(), "TapToNext");
    h.winGainedMoneyDisplayer = &With<Text>(w, h.winPanel->transform(), "WinGainedMoney");

    h.currentLevelDisplayer = &With<Text>(w, c, "LevelLabel");
    h.alertSymbol = &Child(w, c, "Alert");
    h.fpsDisplayer = &With<Text>(w, c, "Fps");
    h.settingsPanel = &Child(w, c, "SettingsPanel", false);
    Transform& settings = h.settingsPanel->transform();
    h.backgroundMusicDisplayer = &With<Image>(w, settings, "MusicIcon");
    h.effectSoundDisplayer = &With<Image>(w, settings, "SoundIcon");
    h.vibrationDisplayer = &With<Image>(w, settings, "VibrationIcon");
    h.settingButton = &Child(w, c, "SettingButton");
    Bind(h.settingButton->AddComponent<Button>(), canvas, "OpenSettings");
    // Only the parent panel is inactive; the slider's own switch is on, so activating the panel is
    // enough to show it.
    h.loadingSlider =
        &With<Slider>(w, Child(w, c, "LoadingPanel", false).transform(), "LoadingSlider");
    h.debugMessageDisplayer = &With<Text>(w, c, "Debug");
    h.fullTextDisplayer = &With<Text>(w, c, "Full");
    h.soundOn = "ui/sound_on";
    h.soundOff = "ui/sound_off";
    h.vibrationOnSprite = "ui/vibration_on";
    h.vibrationOffSprite = "ui/vibration_off";
  }

  // Declared after the upgrades and the database, so it is destroyed before them: the raw pointers
  // that scene objects hold into those stay valid until the world is gone.
  TestWorld tw_;
  std::vector<LevelPlan> plans_;
};

}  // namespace mp::test
