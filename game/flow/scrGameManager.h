// scrGameManager: the hub of a level, one per level scene. It publishes itself as the static
// `manager` and holds the level's tuning (editor fields) and running state; level files,
// probes, input-script calls and the store name its fields, operations and statics. Its
// logic lives in plain classes of the subsystems it forwards to: the timeline runner and the
// camera rig (game/flow), the economy ledger (game/economy), the level audio and the upgrade
// shop (game/ui), the ad pacer (game/ads). The operations that join several subsystems
// (start-up, frame step, play, level end, upgrade effects) are in game/level. This header
// sees only game/common and game/flow, so every subsystem may include it. It lives as long
// as its scene; the static fields live as long as the process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/core.h"
#include "engine/fx/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "game/common/RewardTypeEnum.h"
#include "game/common/TaskCompletion.h"
#include "game/flow/EventStruct.h"
#include "game/flow/InvokeStruct.h"

namespace mp {

class scrCanvasManager;
class scrMagnet;
class scrMagnetController;
class scrMoneyPoolSystem;
class soPrefabDatabase;
class soUpgrade;

class scrGameManager : public Behaviour {
 public:
  // --- static fields: one value per process, surviving level loads
  inline static Ref<scrGameManager> manager;         // the current level's instance
  inline static bool isGameStarted = false;          // set by the process's first level start
  inline static Ref<AudioSource> backgroundSpeaker;  // the music; survives level loads
  inline static float adTimer = 0;                   // seconds; advanced every frame
  inline static int canceledAdCount = 0;
  inline static int firstLevelAttemptCounter = 0;
  inline static bool isHaveAdTimer = false;
  inline static bool isHaveAdFrequency = false;
  inline static bool RESET_INTERSTITIAL_INTERVAL = false;
  inline static bool INTERSTITIALS_ACTIVE = false;
  inline static bool RV_RESET_INT_QUEUE = false;
  inline static bool isWatchedRW = false;
  inline static float INTERSTITIAL_AD_TIME_INTERVAL = 0;  // seconds
  inline static std::string INTERSTITIAL_AD_INTERVAL_DEPENDENCY;
  inline static int INTERSTITIAL_AD_FREQUENCY_INTERVAL = 0;
  inline static int INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = 0;
  // Back to the values of a fresh process (the host before its first level; tests).
  static void ResetStaticState();

  // --- level kind and special modes (editor)
  bool isDebug = false;
  bool isVideoMode = false;
  bool isWreckingBall = false;
  bool isForkLift = false;
  bool isGoldCoinSpawnOn = false;
  bool moneyExchange = false;
  int startingMoney = 0;  // the money at level start in debug mode

  // --- economy, gas and magnet tuning
  float currentMoney = 0;               // from stored "Money" on the first frame
  float gainedMoney = 0;                // money earned by scores since the level started
  float gainingMoneyMultiplier = 10;    // editor; money per point = 0.5 x this x the two below
  int gainingMoneyMultiplierBonus = 2;  // factor, from the store
  float moneyMultiplier = 1;            // factor, raised by the income upgrade (shown "2X")
  float moneyTextSpawnRate = 0;         // editor; a count of scores since the last debug line
  int moneyDropletLimit = 50;           // coins in the coin pool
  Ref<scrMoneyPoolSystem> moneyPool;
  float currentGas = 10;          // gas, the gas bar's unit
  float maxFuelLevel = 30;        // gas, the tank
  float gasSpendingSpeed = 0.4f;  // gas per second of work
  float power = 10;               // the magnet's pull, in junk weight; the forklift's load limit
  float magnetScale = 1;          // factor on the magnet's width, 0..2.5
  float sizeScale = 4;            // editor; factor, 0..4
  float LengthScale = 0;          // editor; factor, 0..2 (the forklift lifts 16 m x this)
  // editor: upgradeName of each in-level shop card that works on this level's machine;
  // empty shows every card
  std::vector<std::string> shopCards;
  Ref<soUpgrade> currentAdReward;
  Ref<soUpgrade> currentAdPermaReward;
  RewardTypeEnum currentRewardType = RewardTypeEnum::Null;
  SequenceHandle failAdCoroutine;
  std::shared_ptr<TaskCompletion> remoteConfigTaskCompletion;

  // --- level progress and flow
  int currentLevelID = 0;           // build index, set on the first frame
  int complatedLevelCount = 0;      // levels won, from the store
  float pointRequiredForLevel = 0;  // 95% of all junk points, set by the deferred start
  float currentPoint = 0;           // points scored this level
  float currentGameTime = 0;        // seconds of frame time since the first frame
  TriggerCondition currentCondition = TriggerCondition::onEnd;
  bool isGameOver = false;
  bool isInvokeSystemStopped = false;
  bool shouldOpenLoading = false;
  bool isPlayButtonWorking = false;
  bool isUpgradeButtonBusy = false;
  float handleUpgradeButtonDelay = 0.1f;  // seconds to the next shop refresh
  std::vector<EventStruct> EventList;     // editor
  std::vector<InvokeStruct> InvokeList;   // editor

  // --- camera (world positions, m)
  bool isCameraFollow = true;
  vec3 cameraMinPos{0};
  vec3 camMaxPosition{0};
  vec3 camExtendedPosition{0};    // editor
  vec3 camExtenedPositionArm{0};  // editor
  vec3 firstPosition{0};

  // --- shredder and drop (editor)
  Ref<Transform> endPoint;
  Ref<Transform> secondEndPoint;
  Ref<Animator> shredderMachine;
  float shredderSpeed = 1;  // factor on the shredder animation's speed
  Ref<GameObject> shredderEffect;
  float rigidbodyEndPower = 10;  // N, pushing a dropped load down

  // --- scene references and presentation
  Ref<soPrefabDatabase> prefabDatabase;       // editor
  Ref<scrMagnet> magnet;                      // editor
  Ref<scrMagnetController> magnetController;  // editor
  Ref<GameObject> moneyMultiplierDevice;      // editor
  Ref<Text> moneyDisplayerDeviceText;         // editor
  Ref<Transform> coinSpawnPoint;              // editor
  Ref<Transform> waveEffect;                  // editor
  vec3 magnetStartingScale{1};
  vec3 waveEffectStartingScale{1};
  Ref<ParticleSystem> pufEffectPowerUpgrade;
  Ref<ParticleSystem> pufEffectLengthUpgrade;
  Ref<AudioSource> shredderSpeaker;
  Ref<AudioSource> magnetHoldSpeaker;
  Ref<AudioSource> engineSpeaker;
  Ref<AudioSource> uiSoundEffect;
  bool isSoundOn = true;
  bool isMusicOn = true;
  vec3 upgradeImageOriginalScale{1.18f, 1.2f, 1};
  vec3 upgradeImageSmallScale{1.062f, 1.08f, 1};
  vec3 upgradeImageBigScale{1.298f, 1.32f, 1};
  static constexpr const char* upgradeImageDisabledColourString = "#DEDEDE";
  static constexpr const char* upgradeImageDefaultColourString = "#FFFFFF";

  void VisitFields(FieldVisitor& v) override;

  // --- engine hooks
  void OnCreate() override;
  void OnStart() override;   // the first frame
  void OnUpdate() override;  // the frame step and the timeline
  void OnQuit() override;

  // --- start-up
  bool ISGameOver() const { return isGameOver; }
  void StartGame();
  Sequence DelayedStart();

  // --- timeline actions
  void EnableDisableObject(GameObject* _subject, bool _val);
  void AnimationSetBool(Animator* _anim, const std::string& _valName, bool _val);
  void AnimationSetInt(Animator* _anim, const std::string& _valName, int _val);
  void AnimationSetFloat(Animator* _anim, const std::string& _valName, float _val);
  void AnimationTrigger(Animator* _anim, const std::string& _valName);
  void ChangeString(Text* _text, const std::string& _val, float _actionSpeed);
  Sequence ChangeStringEnumarator(Ref<Text> _text, std::string _val, float _actionSpeed);
  // Readies the storage the timeline's typed texts need (their labels, their copies), so
  // that typing them in play takes nothing from the heap. Run by the first frame.
  void ReadyTypedTexts();
  void MoveToPosition(GameObject* _subject, vec3 _destination);
  void ChangeRotation(GameObject* _subject, quat _rotation);

  // --- play sequence and camera
  void PlayButton();
  void PlayButtonVideoMode();
  void Trailer();
  void CameraReturnFirstPos();
  void SetupCamera(float _val);
  void ExtentCameraForArm(float _val);
  void ExtentCameraForHand(float _val);

  // --- level end
  void Win();
  void Lose();
  void LoseButton();
  void DelayedGameOverScreen();
  void DelayTapToRetry();
  void Restart();
  void TriggerEvents();

  // --- ad pacing (game/ads: AdPacer)
  SequenceHandle StartGameAsync();
  void ShowInterstitialAd();
  void OnInterstitialClose();
  void OnInterstitialFail() {}
  void OnVideoSuccess();
  void OnVideoFail() {}
  void OnVideoCancel() {}
  void ShowForcedAdLoop() {}
  void OnRemoteConfigLoadingSucceeded(const std::map<std::string, std::string>& remoteConfig);
  void OnRemoteConfigLoadingFailed();
  bool TryGetIntValue(const std::string& _key, int& _result);

  // --- rewarded offers (game/ads: AdPacer)
  void WatchFailAdButton();
  Sequence FailAdCor(std::string _adName);
  bool IsRewardedAdAvalible(const std::string& _adName);
  void GetRewardedAdBonus();
  void GetAdReward();
  void GetAdPermaReward();

  // --- points, money and gas (game/economy: EconomyLedger; shown by game/level)
  void GetPoint(float _point, float _money);
  void GetPointFromDemolish(float _point, float _money);
  void CreateMoney();
  void DisplayMoney();
  bool IsHaveMoney(float _val) const;
  void SpendMoney(float _cost);
  void SpendGas();
  void SpendGasOnMagnet(float _gasCost);
  void FillTank();
  bool IsFuelMax() const;
  std::string GetColouredString(const std::string& _val, vec4 _color) const;

  // --- upgrade effects (bodies in game/level)
  void GetMoneyMultiplier(float _value);
  void GetBonusGas(float _bonus);
  void GetGasTank(float _bonus);
  void GetBonusSizeScale(float _newScale, float _rayScale);
  float GetMagnetScale() const { return magnetScale; }
  void GetBonusLengthScale(float _newScale);
  float GetLengthScale() const { return LengthScale; }
  void GetBonusPower(float _power, float _penalty);
  float GetPower() const { return power; }

  // --- upgrade shop buttons (game/ui: UpgradeShop)
  void HandleUpgradeButtons();
  // Shows the in-level cards named in shopCards (all when it is empty), the rest hidden.
  void ShowShopCards();
  void GetUpgradeFromButton(soUpgrade* _upgrade);
  void GetPermaUpgradeFromButton(soUpgrade* _upgrade);

  // --- audio (game/ui: LevelAudio)
  void SetupBackgroundMusic();
  void ToggleMusic(bool _val);
  void ToggleSoundEffects(bool _val);
  void PlayUISound();
  void PlayShredderSfx();
  void PlayMagnetHoldSfx();
  void HandleEngineSpeaker(int _val);  // 0 start, 1 work, 2 stop
  void PlayEngineStart();
  void PlayEngineWork();
  void PlayEngineStop();

  // --- the crane's parts the HUD and the upgrades reach (bodies in game/crane)
  Joystick* CraneJoystick() const;            // the magnet controller's stick, or nullptr
  void SetMagnetVibration(bool on);           // the magnet's buzz on picks
  void RaiseItemWeightLimit(float increase);  // the magnet's hold limit, in weight units

  // True once a due WaitFor entry's condition holds or its time-out has run out (the
  // timeline runner asks; the answer reads the crane and the stick).
  bool IsWaitOver(const InvokeStruct& entry) const;

  // The level number M of the stored attempt and reward keys: the completed-level count
  // for a level won before, else the build index.
  int LevelNumber() const;

 private:
  void FirstFrameScene();
  void FirstFrameProgress();
  void CreateAudioSources();
  void RestoreUpgrades();
  void FixLevelGoal();
  void ScanTimeline();  // one pass of TimelineRunner
  void StartPlay(bool showJoystickParent);
  void StopEngineSound();
  void HideJoystickAndStopCrane();
  void EndLevelAsLost(bool delayScreen);
  void CountGainedMoney(Ref<Text> label, std::function<void()> done);
  void Score(float _point, float _money);
  // True when `total` + `amount` (of points, money or gas) is a finite float; otherwise logs
  // that the credit is refused, and the caller leaves the total as it was.
  bool IsFiniteCredit(float total, float amount, const char* what);

  bool isLeavingForStoredLevel_ = false;  // creation asked for the stored level instead
  float gameOverMoneyCounter_ = 0;        // the end panel's counted money
};

}  // namespace mp
