// Shared by the data-layer tests: a temporary assets folder the test writes its files into,
// a headless world bound to it through the process-wide AssetLibrary, and the test types
// (a component with a field of every kind, a part to point at, two data assets).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/data/data.h"
#include "support/TestWorld.h"

namespace mp::test {

enum class RigMode { Idle, Run, Jump };
// The names stand in the order of the enumerators, so index 2 is "Jump" for RigMode::Jump; a new
// mode needs its name at the same position. The array is static because the returned span only
// points at it.
inline std::span<const char* const> EnumNames(RigMode) {
  static const char* const names[] = {"Idle", "Run", "Jump"};
  return names;
}

struct Waypoint {
  vec3 at{0};
  float wait = 0;
  void VisitFields(FieldVisitor& v) {
    v("at", at);
    v("wait", wait);
  }
};

class TestPart : public Behaviour {
 public:
  int id = 0;
  void VisitFields(FieldVisitor& v) override { v("id", id); }
};

class TestSettings : public Asset {
 public:
  // One counter shared by all instances, raised in OnLoaded. SetUp sets it back to zero, so a test
  // sees only its own loads.
  static int& Loads() {
    static int loads = 0;
    return loads;
  }
  float power = 1;
  Ref<TestSettings> next;
  Ref<GameObject> prefab;
  void VisitFields(FieldVisitor& v) override {
    v("power", power);
    v("next", next);
    v("prefab", prefab);
  }
  void OnLoaded() override { ++Loads(); }
};

class TestOther : public Asset {
 public:
  int value = 0;
  void VisitFields(FieldVisitor& v) override { v("value", value); }
};

// One field of every kind the visitor supports.
class TestRig : public Behaviour {
 public:
  bool flag = false;
  int count = 3;
  float speed = 1.5f;
  std::string label = "rig";
  vec2 size{1, 2};
  vec3 offset{0};
  vec4 colour{1, 1, 1, 1};
  RigMode mode = RigMode::Idle;
  Ref<GameObject> target;
  Ref<Transform> pivot;
  Ref<TestPart> part;
  Ref<TestSettings> settings;
  Ref<GameObject> prefab;
  std::vector<int> numbers;
  std::vector<Waypoint> path;
  Waypoint home;
  std::vector<Ref<TestPart>> parts;

  // These two are left out of VisitFields, so they are not data fields; OnCreate sets them. The
  // second records whether the part reference already led to an object at that moment.
  bool created = false;
  bool sawPartOnCreate = false;

  // The names given here are the keys a level file uses and the keys of a field dump, so renaming
  // one changes both.
  void VisitFields(FieldVisitor& v) override {
    v("flag", flag);
    v("count", count);
    v("speed", speed);
    v("label", label);
    v("size", size);
    v("offset", offset);
    v("colour", colour);
    v("mode", mode);
    v("target", target);
    v("pivot", pivot);
    v("part", part);
    v("settings", settings);
    v("prefab", prefab);
    v("numbers", numbers);
    v("path", path);
    v("home", home);
    v("parts", parts);
  }
  void OnCreate() override {
    created = true;
    sawPartOnCreate = part.get() != nullptr;
  }
};

// Runs before each test of the fixture, so the same types are added many times in one process.
inline void RegisterDataTestTypes() {
  Types().Add<TestRig>("TestRig");
  Types().Add<TestPart>("TestPart");
  Types().Add<TestSettings>("TestSettings");
  Types().Add<TestOther>("TestOther");
}

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders within one process.
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("magpile-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run could have this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete when Write returns.
    std::ofstream(p, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTestTypes();
    TestSettings::Loads() = 0;
    Assets().SetRoot(assets.str());
    tw = std::make_unique<TestWorld>(1.0f / 60.0f, assets.str());
  }
  // The library outlives the test, so its root must not go on naming a folder that is about to be
  // removed.
  void TearDown() override { Assets().SetRoot(""); }

  World& world() { return tw->world(); }
  // Builds scene text as if it were levels/test.json.
  bool Load(const std::string& text) {
    return Assets().BuildSceneFromText(world(), text, "levels/test.json");
  }
  GameObject& At(std::string_view path) {
    GameObject* g = world().FindPath(path);
    // GoogleTest's ASSERT macros need a void function, so a missing object is reported by an
    // exception, which fails the test.
    if (!g) throw std::runtime_error("no object " + std::string(path));
    return *g;
  }
  template <class T>
  T& Get(std::string_view path) {
    T* c = At(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component at " + std::string(path));
    return *c;
  }

  // Declared before the world, so it is destroyed after it and the folder exists for as long as
  // the world does.
  TempFolder assets;
  std::unique_ptr<TestWorld> tw;
};

}  // namespace mp::test
