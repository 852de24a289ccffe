// Physics layer cost: 500 junk bodies (boxes and spheres) dropped on a floor and stepped
// 1,000 times through the engine (World::Frame, one fixed step per frame), beside a bare
// Bullet world holding the same bodies set up the same way, in the same run. The two are
// stepped turn about and timed step by step, so a busy machine slows both alike. Both run
// the very same simulation (same rest heights). Prints both costs per step and their ratio
// (the goal: the engine layer at most 1.3 times the bare world).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace {

constexpr int kBodies = 500;
constexpr int kSteps = 1000;
constexpr int kRounds = 3;
constexpr float kStep = 0.02f;
constexpr float kAngularDrag = 0.05f;

using Clock = std::chrono::steady_clock;

// Junk i: a box (even i) or a sphere (odd i) in a loose 10 x 10 grid, five layers high.
struct Junk {
  mp::vec3 position;
  bool box;
};

std::vector<Junk> Layout() {
  std::vector<Junk> out;
  for (int i = 0; i < kBodies; ++i) {
    int layer = i / 100, cell = i % 100;
    float x = float(cell % 10) * 1.6f - 7.2f + 0.1f * float(layer);
    float z = float(cell / 10) * 1.6f - 7.2f;
    out.push_back({mp::vec3(x, 1 + float(layer) * 1.3f, z), i % 2 == 0});
  }
  return out;
}

// The engine layer: a World with a PhysicsWorld, junk as GameObjects with colliders and bodies.
class EngineScene {
 public:
  explicit EngineScene(const std::vector<Junk>& junk) {
    mp::RegisterPhysicsTypes();
    world_.time.fixedDeltaTime = kStep;
    world_.AddSystem(std::make_unique<mp::PhysicsWorld>(world_));
    mp::GameObject& floor = world_.CreateObject("Floor");
    floor.transform().SetPosition(mp::vec3(0, -0.5f, 0));
    floor.AddComponent<mp::BoxCollider>().size = mp::vec3(100, 1, 100);
    for (const Junk& j : junk) {
      mp::GameObject& go = world_.CreateObject(j.box ? "Crate" : "Ball");
      go.transform().SetPosition(j.position);
      if (j.box)
        go.AddComponent<mp::BoxCollider>();
      else
        go.AddComponent<mp::SphereCollider>();
      auto& rb = go.AddComponent<mp::Rigidbody>();
      rb.angularDrag = kAngularDrag;
      bodies_.push_back(&rb);
    }
  }
  void Step() { world_.Frame(kStep); }
  float MeanHeight() const {
    float sum = 0;
    for (mp::Rigidbody* rb : bodies_) sum += rb->transform().position().y;
    return sum / float(bodies_.size());
  }
  int Asleep() const {
    return int(std::count_if(bodies_.begin(), bodies_.end(),
                             [](mp::Rigidbody* rb) { return rb->isSleeping(); }));
  }

 private:
  mp::World world_;
  std::vector<mp::Rigidbody*> bodies_;
};

// The same bodies straight in Bullet, set up as the engine sets them up.
class BareScene {
 public:
  explicit BareScene(const std::vector<Junk>& junk) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    floor_.setCollisionShape(&floorShape_);
    floor_.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    floor_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    floor_.forceActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(&floor_, 2, 1);
    world_.updateSingleAabb(&floor_);  // with the contact margin, as the engine places it
    float perStep = 1.0f / (1.0f + kAngularDrag * kStep);
    float angularDamping = 1.0f - std::pow(perStep, 1.0f / kStep);
    for (const Junk& j : junk) {
      btCollisionShape* shape = j.box ? static_cast<btCollisionShape*>(&boxShape_) : &sphereShape_;
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
      info.m_startWorldTransform.setOrigin(btVector3(j.position.x, j.position.y, j.position.z));
      auto body = std::make_unique<btRigidBody>(info);
      body->setDamping(0, angularDamping);
      world_.addRigidBody(body.get(), 1, 3);
      bodies_.push_back(std::move(body));
    }
  }
  ~BareScene() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(&floor_);
  }
  void Step() { world_.stepSimulation(kStep, 0); }
  float MeanHeight() const {
    float sum = 0;
    for (auto& b : bodies_) sum += b->getWorldTransform().getOrigin().y();
    return sum / float(bodies_.size());
  }
  int Asleep() const {
    return int(std::count_if(bodies_.begin(), bodies_.end(),
                             [](auto& b) { return b->getActivationState() == ISLAND_SLEEPING; }));
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btBoxShape floorShape_{btVector3(50, 0.5f, 50)};
  btCollisionObject floor_;
  btBoxShape boxShape_{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape sphereShape_{0.5f};
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

template <class Scene>
double Timed(Scene& scene) {
  auto start = Clock::now();
  scene.Step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  std::vector<Junk> junk = Layout();
  double engineBest = 1e30, bareBest = 1e30;
  float engineY = 0, bareY = 0;
  int engineAsleep = 0, bareAsleep = 0;
  for (int round = 0; round < kRounds; ++round) {
    EngineScene engine(junk);
    BareScene bare(junk);
    double engineTime = 0, bareTime = 0;
    for (int i = 0; i < kSteps; ++i) {
      if (i % 2) {  // take turns going first
        engineTime += Timed(engine);
        bareTime += Timed(bare);
      } else {
        bareTime += Timed(bare);
        engineTime += Timed(engine);
      }
    }
    engineBest = std::min(engineBest, engineTime);
    bareBest = std::min(bareBest, bareTime);
    engineY = engine.MeanHeight();
    bareY = bare.MeanHeight();
    engineAsleep = engine.Asleep();
    bareAsleep = bare.Asleep();
  }
  double enginePerStep = engineBest / kSteps * 1e6, barePerStep = bareBest / kSteps * 1e6;
  std::printf("physics: %d bodies, %d steps of %.2f s, best of %d rounds\n", kBodies, kSteps,
              double(kStep), kRounds);
  std::printf("bare Bullet   %8.1f us/step   (mean rest height %.3f m, %d asleep)\n", barePerStep,
              double(bareY), bareAsleep);
  std::printf("engine layer  %8.1f us/step   (mean rest height %.3f m, %d asleep)\n", enginePerStep,
              double(engineY), engineAsleep);
  std::printf("ratio         %8.2f x   (goal <= 1.30)\n", enginePerStep / barePerStep);
  std::printf(
      "row|physics, %d junk bodies on a floor|%.0f us/step (%.2fx)|bare Bullet %.0f "
      "us/step|<= 1.3x bare Bullet: %s\n",
      kBodies, enginePerStep, enginePerStep / barePerStep, barePerStep,
      enginePerStep / barePerStep <= 1.3 ? "met" : "MISSED");
  return 0;
}
