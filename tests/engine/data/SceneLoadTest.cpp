/*
 * Loads valid scenes, templates and data assets and checks the objects that come out, from plain
 * fields up to references between files. A typical test writes asset files, loads a scene text
 * into the fixture's world and then looks up objects by path to compare their fields. Together the
 * tests pin the rules that scene files rely on: references are in place before creation hooks run,
 * a template copy takes overrides but points into itself, and prototypes and data assets are
 * shared, not duplicated. The last test builds its own world on the project's real assets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "app/DemoComponents.h"
#include "engine/data/data.h"

namespace mp::test {
namespace {

// Compares each component within 0.0001, because angles and positions that pass through a rotation
// pick up rounding errors and would fail an exact comparison.
void ExpectNear(vec3 a, vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using SceneLoad = DataTest;

// Checks the parts of an object that are not components, on a three-level hierarchy.
TEST_F(SceneLoad, BuildsHierarchyTransformsTagsLayersAndActiveFlags) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Crane", "tag": "Player", "layer": "IgnoreRaycast",
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "children": [
       {"name": "Main", "layer": 5,
        "children": [{"name": "Magnet", "active": false, "position": [0, -1, 0]}]},
       {"name": "Cab"}]},
    {"name": "Music", "dontDestroyOnLoad": true}]})"));
  // Stops here if the count is wrong, since the lookups below depend on the hierarchy.
  ASSERT_EQ(world().roots().size(), 2u);
  GameObject& crane = At("Crane");
  EXPECT_EQ(crane.tag, "Player");
  // The file gives the name IgnoreRaycast and the object holds its number, 2; the child Main gives
  // the number 5 directly. Both forms are accepted.
  EXPECT_EQ(crane.layer, 2);
  EXPECT_EQ(At("Crane/Main").layer, 5);
  // Main has no tag in the file and gets the default, so a tag is not inherited from the parent.
  EXPECT_EQ(At("Crane/Main").tag, "Untagged");
  // Siblings keep the order of the file, which matters to code that reaches children by index.
  EXPECT_EQ(crane.transform().GetChild(0)->gameObject().name, "Main");
  EXPECT_EQ(crane.transform().GetChild(1)->gameObject().name, "Cab");
  ExpectNear(crane.transform().localEulerAngles(), {0, 90, 0});
  ExpectNear(crane.transform().localScale(), {2, 2, 2});

  GameObject& magnet = At("Crane/Main/Magnet");
  // The flag switches off the Magnet alone; its parent stays active.
  EXPECT_FALSE(magnet.activeSelf());
  EXPECT_FALSE(magnet.activeInHierarchy());
  EXPECT_TRUE(At("Crane/Main").activeInHierarchy());
  // Rotating about Y and scaling by 2 leaves (0, -1, 0) under (1, 2, 3) at (1, 0, 3).
  ExpectNear(magnet.transform().position(), {1, 0, 3});
  EXPECT_TRUE(At("Music").dontDestroyOnLoad);
  EXPECT_FALSE(crane.dontDestroyOnLoad);
}

// Full sets a wide range of field kinds, ByIndex uses the second notation for an enum and a
// colour, and Plain sets nothing.
TEST_F(SceneLoad, ReadsEveryKindOfFieldAndKeepsDefaultsForAbsentOnes) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Full", "components": [{"type": "TestRig",
      "flag": true, "count": -7, "speed": 0.25, "label": "crane", "size": [3, 4],
      "offset": [1, 2, 3], "colour": "#FF800080", "mode": "Run",
      "numbers": [1, 2, 3], "path": [{"at": [1, 0, 0], "wait": 0.5}, {"wait": 2}],
      "home": {"at": [0, 5, 0]}}]},
    {"name": "ByIndex", "components": [{"type": "TestRig", "mode": 2, "colour": [0, 0.5, 1, 1],
      "enabled": false}]},
    {"name": "Plain", "components": [{"type": "TestRig"}]}]})"));
  TestRig& full = Get<TestRig>("Full");
  EXPECT_TRUE(full.flag);
  EXPECT_EQ(full.count, -7);
  EXPECT_FLOAT_EQ(full.speed, 0.25f);
  EXPECT_EQ(full.label, "crane");
  EXPECT_EQ(full.size, vec2(3, 4));
  EXPECT_EQ(full.offset, vec3(1, 2, 3));
  // The digits are read in pairs as red, green, blue and alpha: FF is 255 and becomes 1, 80 is 128
  // and becomes 128/255, about 0.502, and 00 stays 0.
  EXPECT_FLOAT_EQ(full.colour.r, 1);
  EXPECT_FLOAT_EQ(full.colour.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(full.colour.b, 0);
  EXPECT_FLOAT_EQ(full.colour.a, 128 / 255.0f);
  EXPECT_EQ(full.mode, RigMode::Run);
  EXPECT_EQ(full.numbers, (std::vector<int>{1, 2, 3}));
  // The second element gives just a wait, so its position has to come from the struct's own
  // default and not from the element before it.
  ASSERT_EQ(full.path.size(), 2u);
  EXPECT_EQ(full.path[0].at, vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(full.path[0].wait, 0.5f);
  EXPECT_EQ(full.path[1].at, vec3(0));  // absent inside a struct: the default
  EXPECT_FLOAT_EQ(full.path[1].wait, 2);
  EXPECT_EQ(full.home.at, vec3(0, 5, 0));

  TestRig& byIndex = Get<TestRig>("ByIndex");
  // The number is a zero-based index into Idle, Run, Jump, so 2 means Jump.
  EXPECT_EQ(byIndex.mode, RigMode::Jump);
  // Colours written as a list are taken as they are, without division by 255.
  EXPECT_EQ(byIndex.colour, vec4(0, 0.5f, 1, 1));
  EXPECT_FALSE(byIndex.enabled());

  TestRig& plain = Get<TestRig>("Plain");
  // A freshly constructed component supplies the expected values, so the test keeps holding when a
  // default is changed in the type.
  TestRig defaults;
  EXPECT_EQ(plain.count, defaults.count);
  EXPECT_EQ(plain.speed, defaults.speed);
  EXPECT_EQ(plain.label, defaults.label);
  EXPECT_EQ(plain.size, defaults.size);
  EXPECT_TRUE(plain.enabled());
}

// A stands before the objects it names, so its references cannot be resolved while it is being
// read; they have to wait until B and C exist.
TEST_F(SceneLoad, ResolvesForwardReferencesBeforeCreationHooksRun) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "A", "components": [{"type": "TestRig",
      "target": "@B/C", "pivot": "@B/C", "part": "@B/C", "parts": ["@B", "@B/C", null],
      "prefab": null}]},
    {"name": "B", "components": [{"type": "TestPart", "id": 1}],
     "children": [{"name": "C", "components": [{"type": "TestPart", "id": 2}]}]}]})"));
  TestRig& rig = Get<TestRig>("A");
  GameObject& c = At("B/C");
  // The same path "@B/C" gives the object, its transform or its TestPart, depending on the type of
  // the field that receives it.
  EXPECT_EQ(rig.target.get(), &c);
  EXPECT_EQ(rig.pivot.get(), &c.transform());
  EXPECT_EQ(rig.part.get(), c.GetComponent<TestPart>());
  // The null entry keeps its place as an empty reference, so the indices of a list match the file.
  ASSERT_EQ(rig.parts.size(), 3u);
  EXPECT_EQ(rig.parts[0]->id, 1);
  EXPECT_EQ(rig.parts[1]->id, 2);
  EXPECT_FALSE(rig.parts[2]);
  EXPECT_FALSE(rig.prefab);
  // Checking created first makes sure the hook ran at all; otherwise a false sawPartOnCreate would
  // not tell why.
  EXPECT_TRUE(rig.created);
  EXPECT_TRUE(rig.sawPartOnCreate) << "references must be written before OnCreate";
}

// Makes three copies of one template: A overrides a field, B changes references and structure, and
// the last takes it as it is.
TEST_F(SceneLoad, TemplateCopiesTakeOverridesAndKeepTheirOwnReferences) {
  assets.Write("templates/rig.json", R"({"name": "Rig", "tag": "Machine",
    "components": [{"type": "TestRig", "count": 7, "label": "from template",
                    "pivot": "@Rig/Arm", "target": "@Rig", "part": "@Rig/Arm"}],
    "children": [{"name": "Arm", "position": [0, 1, 0],
                  "components": [{"type": "TestPart", "id": 1}]}]})");
  ASSERT_TRUE(Load(R"({"objects": [
    {"template": "templates/rig", "name": "A", "position": [5, 0, 0],
     "components": [{"type": "TestRig", "count": 9}]},
    {"template": "templates/rig", "name": "B", "tag": "Spare",
     "components": [{"type": "TestRig", "pivot": null}, {"type": "TestPart", "id": 5}],
     "children": [{"name": "Extra"}]},
    {"template": "templates/rig"}]})"));
  TestRig& a = Get<TestRig>("A");
  // The scene's TestRig entry is merged into the template's component of the same type: count
  // becomes 9 while label, which the entry leaves out, stays.
  EXPECT_EQ(a.count, 9);
  EXPECT_EQ(a.label, "from template");
  EXPECT_EQ(At("A").tag, "Machine");
  EXPECT_EQ(At("A").transform().position(), vec3(5, 0, 0));
  EXPECT_EQ(a.pivot.get(), &At("A/Arm").transform()) << "a copy's references point into itself";
  // "@Rig" in the template means the copy's own root even though this copy is called A, so
  // renaming a copy does not break its inner references.
  EXPECT_EQ(a.target.get(), &At("A"));
  EXPECT_EQ(a.part->id, 1);

  TestRig& b = Get<TestRig>("B");
  EXPECT_EQ(b.count, 7);
  EXPECT_FALSE(b.pivot) << "an override of null replaces the template's reference";
  EXPECT_EQ(b.target.get(), &At("B"));
  EXPECT_EQ(At("B").tag, "Spare");
  // Children from the scene are added after those of the template: Arm keeps index 0 and Extra
  // gets index 1.
  ASSERT_EQ(At("B").transform().childCount(), 2);
  EXPECT_EQ(At("B").transform().GetChild(1)->gameObject().name, "Extra");
  ASSERT_NE(At("B").GetComponent<TestPart>(), nullptr) << "a component the template lacks is added";
  EXPECT_EQ(At("B").GetComponent<TestPart>()->id, 5);

  // A copy without a name keeps the template's.
  EXPECT_EQ(Get<TestRig>("Rig").pivot.get(), &At("Rig/Arm").transform());
}

// The template's list has three entries and the override one. Writing element by element would
// leave two old ones behind, so the size is checked before the value.
TEST_F(SceneLoad, OverridingAListOfReferencesReplacesTheTemplatesList) {
  assets.Write("templates/holder.json", R"({"name": "Holder",
    "components": [{"type": "TestRig", "parts": ["@Holder/P", "@Holder/P", "@Holder/P"]}],
    "children": [{"name": "P", "components": [{"type": "TestPart", "id": 3}]}]})");
  ASSERT_TRUE(Load(R"({"objects": [
    {"template": "templates/holder", "name": "H",
     "components": [{"type": "TestRig", "parts": ["@Other"]}]},
    {"name": "Other", "components": [{"type": "TestPart", "id": 8}]}]})"));
  TestRig& rig = Get<TestRig>("H");
  ASSERT_EQ(rig.parts.size(), 1u);
  EXPECT_EQ(rig.parts[0]->id, 8);
}

// A reference to a template gives a prototype that stands outside the world and serves as the
// source for Instantiate.
TEST_F(SceneLoad, TemplateReferencesShareOnePrototypeThatIsNeverLiveOrFound) {
  assets.Write("templates/rig.json", R"({"name": "Rig",
    "components": [{"type": "TestRig", "count": 4, "pivot": "@Rig/Arm"}],
    "children": [{"name": "Arm"}]})");
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "A", "components": [{"type": "TestRig", "prefab": "template:templates/rig"}]},
    {"name": "B", "components": [{"type": "TestRig", "prefab": "template:templates/rig"}]}]})"));
  GameObject* proto = Get<TestRig>("A").prefab.get();
  ASSERT_NE(proto, nullptr);
  // Both components and a later LoadTemplate call get the same pointer, so the file yields one
  // prototype however often it is named.
  EXPECT_EQ(Get<TestRig>("B").prefab.get(), proto);
  EXPECT_EQ(Assets().LoadTemplate("templates/rig"), proto);
  EXPECT_EQ(Assets().TemplateName(*proto), "templates/rig");
  // Just A and B are roots, Find does not see the prototype, and its creation hook has not run.
  EXPECT_EQ(world().roots().size(), 2u);
  EXPECT_EQ(world().Find("Rig"), nullptr);
  EXPECT_FALSE(proto->GetComponent<TestRig>()->created);

  tw->Frames(2);
  // Instantiating is what brings a copy to life: its hook runs, count is taken over, and pivot is
  // redirected to the Arm of the copy instead of the prototype's.
  GameObject& copy = world().Instantiate(*proto, vec3(0, 3, 0), quat(1, 0, 0, 0));
  TestRig* rig = copy.GetComponent<TestRig>();
  ASSERT_NE(rig, nullptr);
  EXPECT_TRUE(rig->created);
  EXPECT_EQ(rig->count, 4);
  EXPECT_EQ(rig->pivot.get(), copy.transform().Find("Arm"));
}

// One asset leads to a second asset and to a template, and two scenes with the same content use it
// in turn.
TEST_F(SceneLoad, DataAssetsAreLoadedOnceAndSharedAcrossSceneLoads) {
  assets.Write("templates/rig.json", R"({"name": "Rig"})");
  assets.Write("upgrades/power.json", R"({"type": "TestSettings", "power": 2.5,
    "next": "asset:upgrades/base", "prefab": "template:templates/rig"})");
  assets.Write("upgrades/base.json", R"({"type": "TestSettings", "power": 1})");
  const char* scene = R"({"objects": [{"name": "User",
    "components": [{"type": "TestRig", "settings": "asset:upgrades/power"}]}]})";
  assets.Write("levels/first.json", scene);
  assets.Write("levels/second.json", scene);
  assets.Write("build.json", R"({"scenes": ["levels/first.json", "levels/second.json"]})");
  ASSERT_TRUE(InstallSceneBuilder(world()));
  ASSERT_EQ(world().sceneCount(), 2);
  // The scene's name is its file name without folder and extension, which is what LoadScene is
  // given below.
  EXPECT_EQ(world().buildList()[1].name, "second");

  ASSERT_TRUE(world().LoadSceneNow(0));
  TestSettings* first = Get<TestRig>("User").settings.get();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->power, 2.5f);
  EXPECT_EQ(first->assetName, "upgrades/power");
  EXPECT_FLOAT_EQ(first->next->power, 1);
  ASSERT_TRUE(first->prefab);
  EXPECT_EQ(first->prefab->name, "Rig");

  // Loading by name is followed by a frame before the result is read, unlike LoadSceneNow, after
  // which the objects are looked up at once.
  world().LoadScene("second");
  tw->Frame();
  EXPECT_EQ(world().activeSceneName(), "second");
  // The first scene's User has been replaced, yet the new one gets the same pointer, so an asset's
  // lifetime is not tied to the scene that first used it.
  EXPECT_EQ(Get<TestRig>("User").settings.get(), first);
  EXPECT_EQ(Assets().Get<TestSettings>("upgrades/power"), first);
  EXPECT_EQ(TestSettings::Loads(), 2) << "power and base, each once";
  EXPECT_EQ(Assets().Get<TestOther>("upgrades/power"), nullptr) << "a type mismatch reads as null";
}

// References may form circles, while templates that contain each other are refused: a reference
// just points to something, whereas a nested template has to be expanded in place.
TEST_F(SceneLoad, AssetsAndTemplatesMayNameEachOtherAndThemselves) {
  assets.Write("upgrades/a.json",
               R"({"type": "TestSettings", "power": 1, "next": "asset:upgrades/b"})");
  assets.Write("upgrades/b.json",
               R"({"type": "TestSettings", "power": 2, "next": "asset:upgrades/a"})");
  assets.Write("templates/spawner.json", R"({"name": "Spawner",
    "components": [{"type": "TestRig", "prefab": "template:templates/spawner",
                    "settings": "asset:upgrades/a"}]})");
  const char* scene = R"({"objects": [{"name": "S",
    "components": [{"type": "TestRig", "prefab": "template:templates/spawner"}]}]})";
  EXPECT_THAT(Assets().CheckSceneText(scene, "levels/test.json"), ::testing::IsEmpty());
  ASSERT_TRUE(Load(scene));
  GameObject* proto = Get<TestRig>("S").prefab.get();
  ASSERT_NE(proto, nullptr);
  // The prototype's own prefab field leads back to that same prototype, so loading did not start a
  // second one.
  EXPECT_EQ(proto->GetComponent<TestRig>()->prefab.get(), proto);
  TestSettings* a = Assets().Get<TestSettings>("upgrades/a");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->next);
  EXPECT_FLOAT_EQ(a->next->power, 2);
  // Following a to b and on arrives at a again, by pointer and not merely by equal values.
  EXPECT_EQ(a->next->next.get(), a);
}

// The order of the two loads matters: 0.05 has to be in force first, so that the second shows it
// does not carry over into a scene that sets nothing.
TEST_F(SceneLoad, SceneSettingsSetTheFixedStep) {
  ASSERT_TRUE(Load(R"({"settings": {"fixedStep": 0.05}, "objects": []})"));
  EXPECT_FLOAT_EQ(world().time.fixedDeltaTime, 0.05f);
  ASSERT_TRUE(Load(R"({"objects": []})"));
  EXPECT_FLOAT_EQ(world().time.fixedDeltaTime, 0.02f)
      << "a scene without settings gets the default";
}

// Values pass through two files: count starts at 1 in the base and is raised to 2 by the variant,
// while label is not mentioned there and comes through from the base.
TEST_F(SceneLoad, TemplateVariantsBuildOnTheirBase) {
  assets.Write("templates/base.json", R"({"name": "Base",
    "components": [{"type": "TestRig", "count": 1, "label": "base"}]})");
  assets.Write("templates/variant.json", R"({"template": "templates/base", "name": "Variant",
    "components": [{"type": "TestRig", "count": 2}]})");
  ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/variant"}]})"));
  TestRig& rig = Get<TestRig>("Variant");
  EXPECT_EQ(rig.count, 2);
  EXPECT_EQ(rig.label, "base");
}

// Works on a real sample file, without the fixture, so it registers the types and sets the asset
// root itself.
TEST(SceneLoadSample, TheDataSampleLoadsWithItsTemplateAndForwardReference) {
  app::RegisterDemoTypes();
  // The root belongs to the shared object behind Assets(), not to the world below, so it has to be
  // set before BuildScene and is set again at the end of the block.
  Assets().SetRoot(MAGPILE_ASSETS_DIR);
  {
    TestWorld tw(1.0f / 60.0f, MAGPILE_ASSETS_DIR);
    ASSERT_TRUE(Assets().BuildScene(tw.world(), "samples/data_scene.json"));
    GameObject* watcher = tw.world().FindPath("Watcher");
    GameObject* arm = tw.world().FindPath("Rig/Copy/Arm");
    // Both pointers are followed below, so the test has to stop if either path is not found.
    ASSERT_TRUE(watcher && arm);
    // Compares addresses, so the reference must lead to the very Arm found under Copy and not to
    // one of the same name elsewhere.
    EXPECT_EQ(watcher->GetComponent<app::DemoSpinner>()->partner.get(), &arm->transform());
    GameObject* copy = tw.world().FindPath("Rig/Copy");
    EXPECT_EQ(copy->tag, "Sample");
    EXPECT_FLOAT_EQ(copy->GetComponent<app::DemoSpinner>()->speed, 30);
    EXPECT_EQ(tw.world().FindPath("Rig/Copy/Extra")->layer, 2);
    EXPECT_FLOAT_EQ(tw.world().time.fixedDeltaTime, 0.05f);
    Assets().SetRoot("");
  }
}

}  // namespace
}  // namespace mp::test
