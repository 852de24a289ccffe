// ForkliftWorld: a LevelWorld forklift level built from code: a vehicle with a character
// controller, forks, a pallet with its trigger and places, shredder points, a scrap belt, a
// "Drop" zone collider and junk items far from everything. Tests feed the pallet through its
// trigger hooks and drive through the forklift's own joystick.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/ui/Joystick.h"
#include "game/junk/scrJunk.h"
#include "game/forklift/scrForkLiftPalet.h"
#include "game/forklift/scrForklift.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "support/LevelWorld.h"

namespace mp::test {

struct ForkliftPlan {
  float power = 20;  // the game manager's power: the base of the capacity
  int limitPenalty = 0;
  int junkLimit = 10;
  int places = 6;
  std::vector<float> weights{1, 1, 1, 1, 1, 1};  // one junk item each
  float points = 10;                             // per item
  bool mainPoints = true;
};

class ForkliftWorld {
 public:
  explicit ForkliftWorld(ForkliftPlan plan = {}) : plan_(std::move(plan)), lw_(1) {
    scrScrapBarCreator::manager = nullptr;
    lw_.plan(0).junkPoints = {};
    lw_.plan(0).setUp = [this](scrGameManager& g) {
      g.isForkLift = true;
      g.power = plan_.power;
    };
    lw_.plan(0).extra = [this](World& w) { Build(w); };
    lw_.Start();
    // The level's power stays at the plan's: no upgrades are stored in these tests.
    lw_.gm().power = plan_.power;
  }

  LevelWorld& lw() { return lw_; }
  World& world() { return lw_.world(); }
  scrGameManager& gm() { return lw_.gm(); }
  scrForklift& fork() { return *world().FindPath("Forklift")->GetComponent<scrForklift>(); }
  scrForkLiftPalet& palet() {
    return *world().FindPath("Forklift/Lift/Palet")->GetComponent<scrForkLiftPalet>();
  }
  Joystick& stick() { return *world().FindPath("StickHolder/Stick")->GetComponent<Joystick>(); }
  Transform& lift() { return world().FindPath("Forklift/Lift")->transform(); }
  scrJunk& junk(int i) { return *items_.at(size_t(i)); }
  Collider& junkCollider(int i) { return *junk(i).gameObject().GetComponent<Collider>(); }
  // The item's object, wherever it is parented now (it survives losing its scrJunk).
  GameObject* item(int i) { return objects_.at(size_t(i)).get(); }
  std::string fullText() { return lw_.hud().fullTextDisplayer->text; }

  void Play() {
    lw_.hud().PlayButton();
    lw_.Frame();
  }
  void Enter(int i) { palet().OnTriggerEnter(junkCollider(i)); }
  void Exit(int i) { palet().OnTriggerExit(junkCollider(i)); }
  void DriveIntoDropZone() {
    fork().OnTriggerEnter(*world().FindPath("DropZone")->GetComponent<Collider>());
  }
  int Carried() { return int(fork().carried().size()); }

 private:
  void Build(World& w) {
    GameObject& holder = w.CreateObject("StickHolder");
    w.CreateObject("Stick", &holder.transform()).AddComponent<Joystick>();

    GameObject& vehicle = w.CreateObject("Forklift");
    vehicle.AddComponent<CharacterController>();
    GameObject& lift = w.CreateObject("Lift", &vehicle.transform());
    lift.transform().SetLocalPosition({0, 0.5f, 1});
    GameObject& palet = w.CreateObject("Palet", &lift.transform());
    auto& box = palet.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {2, 0.5f, 2};
    GameObject& places = w.CreateObject("Places", &palet.transform());
    for (int i = 0; i < plan_.places; ++i)
      w.CreateObject("Place" + std::to_string(i), &places.transform())
          .transform()
          .SetLocalPosition({float(i) * 0.5f - 1, 0.5f, 0});
    palet.AddComponent<scrForkLiftPalet>().junkPositionParent = &places.transform();

    auto& f = vehicle.AddComponent<scrForklift>();
    f.lift = &lift.transform();
    f.controller = w.FindPath("StickHolder/Stick")->GetComponent<Joystick>();
    if (plan_.mainPoints)
      for (int i = 0; i < 2; ++i) {
        GameObject& p = w.CreateObject("ShredderPoint" + std::to_string(i));
        p.transform().SetPosition({40.0f + float(i), -2, 0});
        f.mainPoints.push_back(&p.transform());
      }
    f.limitPenalty = plan_.limitPenalty;
    f.junkLimit = plan_.junkLimit;
    f.junkMoveSpeed = 5;
    f.leftRot = {0, -90, 0};
    f.rightRot = {0, 90, 0};
    f.rotationSpeed = 2;
    f.liftLimits = {0, 2};
    f.liftSpeed = 1;
    f.moveSpeed = 3;

    GameObject& zone = w.CreateObject("DropZone");
    zone.tag = "Drop";
    zone.transform().SetPosition({40, 0, 0});
    auto& zoneBox = zone.AddComponent<BoxCollider>();
    zoneBox.isTrigger = true;
    zoneBox.size = {2, 4, 4};

    w.CreateObject("ScrapBelt").AddComponent<scrScrapBarCreator>();

    for (size_t i = 0; i < plan_.weights.size(); ++i) {
      GameObject& j = w.CreateObject("Item" + std::to_string(i));
      j.tag = "Junk";
      j.transform().SetPosition({-30.0f - 3.0f * float(i), 0.5f, 20});
      j.AddComponent<BoxCollider>();
      auto& junk = j.AddComponent<scrJunk>();
      junk.myWeight = plan_.weights[i];
      junk.myPoint = plan_.points;
      items_.push_back(&junk);
      objects_.push_back(&j);
    }
  }

  ForkliftPlan plan_;
  std::vector<Ref<scrJunk>> items_;
  std::vector<Ref<GameObject>> objects_;
  LevelWorld lw_;
};

}  // namespace mp::test
