// Level start-up: the game manager's fields, its creation step (which may resume the stored
// level), its first frame and the deferred start that waits for the HUD.
#include "game/flow/scrGameManager.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "game/common/MoneyText.h"
#include "game/common/Numbers.h"
#include "game/common/StoreKeys.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/Analytics.h"
#include "game/junk/scrJunk.h"
#include "game/level/soPrefabDatabase.h"
#include "game/shredder/scrMoneyPoolSystem.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

// A stored upgrade level is replayed one purchase at a time; more than this is bad data.
constexpr int kMostReplayedLevels = 10000;

// Reports an unset field and nothing more: start-up goes on, and the caller skips the step that
// needed it.
void Missing(const char* field) {
  LogLine(std::string("scrGameManager: ") + field + " is not set");
}

Transform* MainCameraTransform(const World& world) {
  Camera* camera = Camera::Main(world);
  return camera ? &camera->transform() : nullptr;
}

}  // namespace

// Clears state that outlives a single level. With isGameStarted false, the next manager to be
// created goes through the stored-level choice in OnCreate again. The speaker reference is dropped
// here, not destroyed.
void scrGameManager::ResetStaticState() {
  manager = nullptr;
  isGameStarted = false;
  backgroundSpeaker = nullptr;
  adTimer = 0;
  canceledAdCount = 0;
  firstLevelAttemptCounter = 0;
  isHaveAdTimer = isHaveAdFrequency = false;
  RESET_INTERSTITIAL_INTERVAL = INTERSTITIALS_ACTIVE = RV_RESET_INT_QUEUE = false;
  isWatchedRW = false;
  INTERSTITIAL_AD_TIME_INTERVAL = 0;
  INTERSTITIAL_AD_INTERVAL_DEPENDENCY.clear();
  INTERSTITIAL_AD_FREQUENCY_INTERVAL = 0;
  INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = 0;
}

void scrGameManager::VisitFields(FieldVisitor& v) {
  v("isDebug", isDebug);
  v("isVideoMode", isVideoMode);
  v("isWreckingBall", isWreckingBall);
  v("isForkLift", isForkLift);
  v("isGoldCoinSpawnOn", isGoldCoinSpawnOn);
  v("moneyExchange", moneyExchange);
  v("startingMoney", startingMoney);

  v("currentMoney", currentMoney);
  v("gainedMoney", gainedMoney);
  v("gainingMoneyMultiplier", gainingMoneyMultiplier);
  v("gainingMoneyMultiplierBonus", gainingMoneyMultiplierBonus);
  v("moneyMultiplier", moneyMultiplier);
  v("moneyTextSpawnRate", moneyTextSpawnRate);
  v("moneyDropletLimit", moneyDropletLimit);
  v("moneyPool", moneyPool);
  v("currentGas", currentGas);
  v("maxFuelLevel", maxFuelLevel);
  v("gasSpendingSpeed", gasSpendingSpeed);
  v("power", power);
  v("magnetScale", magnetScale);
  v("sizeScale", sizeScale);
  v("LengthScale", LengthScale);
  v("shopCards", shopCards);
  v("currentAdReward", currentAdReward);
  v("currentAdPermaReward", currentAdPermaReward);
  v("currentRewardType", currentRewardType);

  v("currentLevelID", currentLevelID);
  v("complatedLevelCount", complatedLevelCount);
  v("pointRequiredForLevel", pointRequiredForLevel);
  v("currentPoint", currentPoint);
  v("currentGameTime", currentGameTime);
  v("currentCondition", currentCondition);
  v("isGameOver", isGameOver);
  v("isInvokeSystemStopped", isInvokeSystemStopped);
  v("shouldOpenLoading", shouldOpenLoading);
  v("isPlayButtonWorking", isPlayButtonWorking);
  v("isUpgradeButtonBusy", isUpgradeButtonBusy);
  v("handleUpgradeButtonDelay", handleUpgradeButtonDelay);
  v("EventList", EventList);
  v("InvokeList", InvokeList);

  v("isCameraFollow", isCameraFollow);
  v("cameraMinPos", cameraMinPos);
  v("camMaxPosition", camMaxPosition);
  v("camExtendedPosition", camExtendedPosition);
  v("camExtenedPositionArm", camExtenedPositionArm);
  v("firstPosition", firstPosition);

  v("endPoint", endPoint);
  v("secondEndPoint", secondEndPoint);
  v("shredderMachine", shredderMachine);
  v("shredderSpeed", shredderSpeed);
  v("shredderEffect", shredderEffect);
  v("rigidbodyEndPower", rigidbodyEndPower);

  v("prefabDatabase", prefabDatabase);
  v("magnet", magnet);
  v("magnetController", magnetController);
  v("moneyMultiplierDevice", moneyMultiplierDevice);
  v("moneyDisplayerDeviceText", moneyDisplayerDeviceText);
  v("coinSpawnPoint", coinSpawnPoint);
  v("waveEffect", waveEffect);
  v("magnetStartingScale", magnetStartingScale);
  v("waveEffectStartingScale", waveEffectStartingScale);
  v("pufEffectPowerUpgrade", pufEffectPowerUpgrade);
  v("pufEffectLengthUpgrade", pufEffectLengthUpgrade);
  v("shredderSpeaker", shredderSpeaker);
  v("magnetHoldSpeaker", magnetHoldSpeaker);
  v("engineSpeaker", engineSpeaker);
  v("uiSoundEffect", uiSoundEffect);
  v("isSoundOn", isSoundOn);
  v("isMusicOn", isMusicOn);
  v("upgradeImageOriginalScale", upgradeImageOriginalScale);
  v("upgradeImageSmallScale", upgradeImageSmallScale);
  v("upgradeImageBigScale", upgradeImageBigScale);
}

// ------------------------------------------------------------------ creation

void scrGameManager::OnCreate() {
  // The tween system is shared between levels, so leftovers are killed before this level starts
  // its own.
  Tweens().KillAll();
  analytics::Initialize();
  manager = this;
  // An earlier manager has already set up the music and made the resume decision, so this scene is
  // simply played.
  if (isGameStarted) {
    StartGameAsync();
    return;
  }
  SetupBackgroundMusic();
  // Set before LoadScene below: the manager of the loaded level then takes the short path above
  // instead of switching again.
  isGameStarted = true;
  // A debug run stays in the scene at hand and ignores the stored level.
  if (isDebug) return;

  // 0 is also the default when nothing is stored, and it means playing here. With 12 scenes, 1 to
  // 11 are loaded, while 12 or -1 is rejected below.
  int last = Settings().GetInt(store_keys::kLastPlayedLevel, 0);
  if (last == 0) {
    StartGameAsync();
    return;
  }
  if (last < 0 || last >= world().sceneCount()) {
    // A stored index that names no level is bad data: play the level at hand.
    LogLine("scrGameManager: stored lastPlayedLevel " + std::to_string(last) +
            " is not a level; playing this one");
    StartGameAsync();
    return;
  }
  // This scene is only a doorway: its first frame and frame steps stay silent, so it neither
  // stores itself as the last played level nor counts an attempt before the switch.
  isLeavingForStoredLevel_ = true;
  world().LoadScene(last);
}

// ------------------------------------------------------------------ first frame

void scrGameManager::OnStart() {
  if (isLeavingForStoredLevel_) return;
  // The order matters: the scene step sets currentLevelID for the store keys of the progress step
  // and isMusicOn for the audio step, and the progress step may set shouldOpenLoading, which
  // DelayedStart reads.
  FirstFrameScene();
  FirstFrameProgress();
  CreateAudioSources();
  ReadyTypedTexts();
  StartSequence(*this, DelayedStart());
}

// Steps 1 to 11: the scene's objects, the settings and the camera.
void scrGameManager::FirstFrameScene() {
  // A forklift level counts as a wrecking-ball level too. This must be settled before the flag is
  // copied to the magnet and its controller; later code tells the two kinds apart by isForkLift.
  if (isForkLift) isWreckingBall = true;
  if (magnetController)
    magnetController->isWreckingBall = isWreckingBall;
  else
    Missing("magnetController");
  if (magnet)
    magnet->isWreckingBall = isWreckingBall;
  else
    Missing("magnet");

  // A missing object and an object without a particle system end alike: one log line, and nullptr
  // in the field.
  auto effectOf = [&](const char* tag) -> ParticleSystem* {
    GameObject* o = world().FindWithTag(tag);
    ParticleSystem* p = o ? o->GetComponent<ParticleSystem>() : nullptr;
    if (!p) LogLine(std::string("scrGameManager: no particle system tagged \"") + tag + "\"");
    return p;
  };
  pufEffectPowerUpgrade = effectOf("particleUpgrade");
  pufEffectLengthUpgrade = effectOf("lengthUpgrade");

  // Nothing stored means on; a stored value other than 1 means off.
  isSoundOn = Settings().GetInt(store_keys::kSoundOn, 1) == 1;
  isMusicOn = Settings().GetInt(store_keys::kMusicOn, 1) == 1;
  currentLevelID = world().activeSceneIndex();

  world().time.targetFrameRate = 300;
  Tweens().SetCapacity(30000);

  if (moneyMultiplierDevice)
    moneyMultiplierDevice->SetActive(false);
  else
    Missing("moneyMultiplierDevice");

  Transform* camera = MainCameraTransform(world());
  if (!camera) LogLine("scrGameManager: no main camera");
  // This and cameraMinPos below both start as the camera's present position, replacing whatever
  // the fields held.
  if (camera) camMaxPosition = camera->position();

  // The joystick starts hidden; FillTank shows it again when the level continues after a refill.
  if (magnetController && magnetController->joystick)
    magnetController->joystick->gameObject().SetActive(false);
  else if (magnetController)
    Missing("magnetController.joystick");

  currentMoney = Settings().GetFloat(store_keys::kMoney, 0);
  // Debug money replaces the amount in memory; the stored amount is not written here.
  if (isDebug) currentMoney = float(startingMoney);

  if (camera) cameraMinPos = camera->position();

  // Recorded before DelayedStart replays the upgrades, so this is the scale the level began with.
  if (magnet) magnetStartingScale = magnet->transform().localScale();
  if (waveEffect)
    waveEffectStartingScale = waveEffect->localScale();
  else
    Missing("waveEffect");
}

// Until the level is won its number is the scene index; after that it is the completed-level
// count. With currentLevelID 4 and complatedLevelCount 9 the result is 4 before the win and 9
// after it. Both fields must be filled before the call.
int scrGameManager::LevelNumber() const {
  bool wonBefore = Settings().GetInt(store_keys::LevelWon(currentLevelID), 0) != 0;
  return wonBefore ? complatedLevelCount : currentLevelID;
}

// Steps 12 to 15: the stored progress and the attempt count.
void scrGameManager::FirstFrameProgress() {
  Store& store = Settings();
  // Written in the first frame, so the next launch can resume this level even if it is left
  // unfinished.
  store.SetInt(store_keys::kLastPlayedLevel, currentLevelID);
  complatedLevelCount = store.GetInt(store_keys::kCompletedLevelCount, 0);

  bool wonBefore = store.GetInt(store_keys::LevelWon(currentLevelID), 0) != 0;
  // LevelNumber reads complatedLevelCount, so this must follow the load above. Attempts at a level
  // won before are counted under the completed count, not under its scene index.
  std::string attemptKey = store_keys::LevelAttempts(LevelNumber());
  int attempts = store.GetInt(attemptKey, 0);
  // The loading screen is asked for on the first attempt at a number and, below, on a level won
  // before. A retry of a level not yet won leaves the flag as it was.
  if (attempts == 0) shouldOpenLoading = true;
  store.SetInt(attemptKey, SaturatingAdd(attempts, 1));
  if (wonBefore) shouldOpenLoading = true;
}

// Step 16: the level's audio sources, copied from the prefab database's templates.
void scrGameManager::CreateAudioSources() {
  soPrefabDatabase* db = prefabDatabase.get();
  // Without the database the copies are skipped, but the UI source further down is still created,
  // with no clip assigned.
  if (!db) Missing("prefabDatabase");
  auto copyOf = [&](const Ref<AudioSource>& templ, const char* name) -> AudioSource* {
    if (!templ) {
      LogLine(std::string("scrGameManager: prefabDatabase.") + name + " is not set");
      return nullptr;
    }
    // The template's whole object is copied, so later changes of volume or clip reach the copy and
    // not the shared template.
    GameObject& copy = world().Instantiate(templ->gameObject());
    return copy.GetComponent<AudioSource>();
  };
  if (db) {
    shredderSpeaker = copyOf(db->shredderSpeaker, "shredderSpeaker");
    magnetHoldSpeaker = copyOf(db->magnetHoldSpeaker, "magnetHoldSpeaker");
    engineSpeaker = copyOf(db->engineSpeaker.speaker, "engineSpeaker.speaker");
    // The engine machine's clips are read now, not in the frame the crane first starts.
    const EngineSpeakerStruct& engine = db->engineSpeaker;
    for (const std::string* c :
         {&engine.engineStartSfx, &engine.engineWorkSfx, &engine.engineStopSfx})
      Audio(world()).Prefetch(*c);
  }
  GameObject& ui = world().CreateObject("uiSoundEffect");
  AudioSource& source = ui.AddComponent<AudioSource>();
  source.playOnAwake = false;
  if (db) source.clip = db->uiSound;
  source.volume = 0.7f;
  uiSoundEffect = &source;
  // Music that is switched off is muted through its volume rather than stopped.
  if (!isMusicOn && backgroundSpeaker) backgroundSpeaker->volume = 0;
}

// ------------------------------------------------------------------ deferred start

Sequence scrGameManager::DelayedStart() {
  while (!scrCanvasManager::manager) co_await EndOfFrame{};
  // Nothing below waits again, so this raw pointer is used within the one frame in which the
  // sequence resumes.
  scrCanvasManager* hud = scrCanvasManager::manager.get();

  // isForkLift is tested first because a forklift level has isWreckingBall set as well.
  if (hud->loadingMachineLabel)
    hud->loadingMachineLabel->SetText(isForkLift       ? "junkyard forklift"
                                      : isWreckingBall ? "wrecking ball"
                                                       : "junkyard crane");
  if (shouldOpenLoading) hud->EnableLoading();
  // Replayed before the magnet's power and the gas bar are set, so both take the values the
  // upgrades leave behind.
  RestoreUpgrades();
  ShowShopCards();
  HandleUpgradeButtons();
  if (!isWreckingBall && magnet) magnet->power = power;
  FixLevelGoal();

  if (hud->gasBar) {
    hud->gasBar->SetMaxValue(maxFuelLevel);
    hud->gasBar->SetValue(currentGas);
  }

  GameObject& pool = world().CreateObject("moneyPool");
  moneyPool = &pool.AddComponent<scrMoneyPoolSystem>();
  moneyPool->Setup(prefabDatabase ? prefabDatabase->coinTemp : Ref<scrMoney>(), moneyDropletLimit);

  // Comes after the upgrades and the gas bar, so the gas set here replaces what they left. The
  // extra money is added in memory, with no store write here. The money label and the gas bar are
  // hidden through their parents, which takes everything under those parents along.
  if (isVideoMode) {
    currentGas = 500;
    currentMoney += 999999;
    auto hide = [](GameObject* o) {
      if (o) o->SetActive(false);
    };
    hide(hud->InGameUI.get());
    hide(hud->OutGameUI.get());
    hide(hud->settingButton.get());
    if (hud->moneyDisplayer && hud->moneyDisplayer->transform().parent())
      hide(&hud->moneyDisplayer->transform().parent()->gameObject());
    if (hud->gasBar && hud->gasBar->transform().parent())
      hide(&hud->gasBar->transform().parent()->gameObject());
  }

  if (!shouldOpenLoading) Trailer();
  if (!isWreckingBall) hud->DisableLoading();
  // The second test keeps forklift levels out of this bonus, since they share the wrecking-ball
  // flag.
  if (isWreckingBall && !isForkLift) GetBonusLengthScale(2);
}

// Permanent upgrades first, then in-level ones, each replayed to its stored level.
void scrGameManager::RestoreUpgrades() {
  // Needs the HUD, which DelayedStart has waited for; the pointer is not tested here.
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  for (auto* list : {&hud->permaUpgradeList, &hud->upgradeList}) {
    for (size_t i = 0; i < list->size(); ++i) {
      // The list may change under a replayed purchase; read each entry afresh.
      Ref<soUpgrade> upgrade = (*list)[i].upgrade;
      if (!upgrade) {
        LogLine("scrGameManager: an upgrade button has no upgrade");
        continue;
      }
      int level = Settings().GetInt(upgrade->upgradeName, 0);
      // A stored -3 is used as 0 and 25000 as 10000, so a bad value cannot stall the start with a
      // huge replay. The store itself keeps its value.
      if (level < 0 || level > kMostReplayedLevels) {
        LogLine("scrGameManager: stored level " + std::to_string(level) + " of upgrade \"" +
                upgrade->upgradeName + "\" is out of range; using " +
                std::to_string(std::clamp(level, 0, kMostReplayedLevels)));
        level = std::clamp(level, 0, kMostReplayedLevels);
      }
      // Effects build up by repetition: level 3 means three calls. The reference is tested before
      // each call, so an upgrade that goes away during the replay ends it.
      for (int n = 0; n < level && upgrade; ++n) upgrade->Upgrade(false, false);
      if (!upgrade) continue;
      // Sets the level outright, so it equals the replayed number whatever the calls above did to
      // it.
      upgrade->currentLevel = level;
      // The index is checked again because the replay may have shortened the list. The label shows
      // the cost at the restored level: baseCost 100 and perLevelCost 50 at level 3 give 250.
      if (i < list->size() && (*list)[i].costDisplayer)
        (*list)[i].costDisplayer->SetText(
            CostText(upgrade->baseCost + upgrade->perLevelCost * float(level)));
    }
  }
}

// The goal is 95% of the points of the junk found at the call: 40 items worth 1 each give about
// 38, so two may be left over. Without junk the goal is 0, and the check at the end of the first
// score's tween in Score is already met by zero points.
void scrGameManager::FixLevelGoal() {
  float sum = 0;
  for (scrJunk* junk : world().FindObjectsOfType<scrJunk>()) sum += junk->myPoint;
  pointRequiredForLevel = 0.95f * sum;
  if (auto* hud = scrCanvasManager::manager.get(); hud && hud->progressBar)
    hud->progressBar->SetMaxValue(pointRequiredForLevel);
}

void scrGameManager::StartGame() {
  StartGameAsync();
}

}  // namespace mp
