// CraneLevel: a LevelWorld level with a working crane: main, sub, arm and hand transforms, the
// magnet at the hand's tip with a trigger volume and one magnet point, and helpers to add junk
// and plain obstacles. Tests tune the controller and magnet before or after Start().
#pragma once

#include <string>

#include "engine/physics/physics.h"
#include "game/junk/scrJunk.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "support/LevelWorld.h"

namespace mp::test {

class CraneLevel {
 public:
  explicit CraneLevel(float frameTime = 1.0f / 60.0f) : lw_(2, frameTime) {
    lw_.plan(0).junkPoints = {};
    lw_.plan(0).extra = [this](World& w) { BuildCrane(w); };
  }

  LevelWorld& lw() { return lw_; }
  World& world() { return lw_.world(); }
  scrGameManager& gm() { return lw_.gm(); }
  // Launches the level and waits out its loading bar, whose end resets the crane's reach.
  void Start() {
    lw_.Start();
    lw_.Step(3);
  }
  void Frame() { lw_.Frame(); }
  void Frames(int n) { lw_.Frames(n); }
  void Step(float seconds) { lw_.Step(seconds); }

  scrMagnetController& controller() { return *gm().magnetController; }
  scrMagnet& magnet() { return *gm().magnet; }
  Transform& point() { return *magnet().mainPoints[0]; }
  Joystick& stick() { return *controller().joystick; }

  // A junk item with a 1 m box collider at `at` (world), optionally with a rigid body.
  scrJunk& Junk(const std::string& name, vec3 at, float weight = 1, bool body = false) {
    GameObject& o = world().CreateObject(name);
    o.tag = "Junk";
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>();
    if (body) o.AddComponent<Rigidbody>().useGravity = false;
    auto& j = o.AddComponent<scrJunk>();
    j.myWeight = weight;
    return j;
  }
  // An untagged static box at `at`.
  GameObject& Obstacle(const std::string& name, vec3 at, vec3 size = vec3(1)) {
    GameObject& o = world().CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().size = size;
    return o;
  }
  // Catches `j` on the magnet point at once, as the physics step does.
  void Catch(scrJunk& j) {
    j.transform().SetPosition(point().position());
    magnet().junks.push_back(&j);
  }

  std::function<void(World&)> extra;  // more of the scene, built with the rest

 private:
  void BuildCrane(World& w) {
    GameObject& crane = *w.FindPath("Crane");
    auto& c = *crane.GetComponent<scrMagnetController>();
    Transform& main = w.CreateObject("Main", &crane.transform()).transform();
    Transform& sub = w.CreateObject("Sub", &main).transform();
    sub.SetLocalPosition({0, 5, 0});
    Transform& arm = w.CreateObject("Arm", &sub).transform();
    Transform& hand = w.CreateObject("Hand", &arm).transform();
    GameObject& magnetObj = *w.FindPath("Crane/Magnet");
    magnetObj.transform().SetParent(&hand, false);
    magnetObj.transform().SetLocalScale(vec3(1));
    magnetObj.transform().SetLocalPosition({0, 0, 10});
    auto& trigger = magnetObj.AddComponent<SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = 4;
    GameObject& p = w.CreateObject("MagnetPoint", &magnetObj.transform());
    p.transform().SetLocalPosition({0, -1, 0});
    auto& m = *magnetObj.GetComponent<scrMagnet>();
    m.mainPoints = {&p.transform()};

    c.mainTransformSpeed = 10;
    c.subTransformSpeed = 10;
    c.mainTransformLimits = {-90, 0};
    c.subTransformLimits = {-30, 30};
    c.sphereCastRadius = 0.5f;
    c.mainTransform = &main;
    c.subTransform = &sub;
    c.armTransform = &arm;
    c.handTransform = &hand;

    GameObject& second = w.CreateObject("SecondEndPoint");
    second.transform().SetPosition({0, 3, 0});
    GameObject& end = w.CreateObject("EndPoint");
    end.transform().SetPosition({0, -2, 0});
    GameObject& effect = w.CreateObject("ShredderEffect");
    effect.SetActive(false);
    scrGameManager& g = *w.FindPath("GameManager")->GetComponent<scrGameManager>();
    g.secondEndPoint = &second.transform();
    g.endPoint = &end.transform();
    g.shredderEffect = &effect;

    // A scrap counter that never spends, so drops can be weighed.
    GameObject& belt = w.CreateObject("ScrapBelt");
    belt.AddComponent<scrScrapBarCreator>().scrapCost = 1e9f;
    if (extra) extra(w);
  }

  LevelWorld lw_;
};

}  // namespace mp::test
