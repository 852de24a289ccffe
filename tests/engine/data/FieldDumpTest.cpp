/*
 * Checks the ways of reading component fields back as text or JSON. One scene with a value in each
 * field of a TestRig is loaded, then read through DumpFields as a whole, through ReadField by path
 * and through ReadProbe by a probe string on the world. A dump is also loaded again to show that
 * it is valid level data. The last test covers FormatValue alone, without a world.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"

namespace mp::test {
namespace {

using FieldDump = DataTest;
using nlohmann::json;

// 0.1 and 0.3 have no exact binary form, so they show whether floats are dumped in short form. C
// has no position of its own, and the null in "parts" stands for an empty reference.
const char* const kScene = R"({"objects": [
  {"name": "A", "components": [{"type": "TestRig", "flag": true, "count": 4, "speed": 0.1,
    "label": "crane", "size": [0.5, 2], "offset": [1, 2.25, 3], "colour": [1, 0, 0, 1],
    "mode": "Jump", "target": "@B/C", "pivot": "@B", "part": "@B/C",
    "settings": "asset:upgrades/power", "prefab": "template:templates/coin",
    "numbers": [3, 1], "path": [{"at": [0, 1, 0], "wait": 0.3}], "home": {"wait": 1.5},
    "parts": ["@B/C", null]}]},
  {"name": "B", "position": [0, 1, 0], "rotation": [0, 90, 0],
   "children": [{"name": "C", "components": [{"type": "TestPart", "id": 7}]}]}]})";

class FieldDumpWithScene : public DataTest {
 protected:
  void SetUp() override {
    // The base call comes first because it sets the asset root and creates the world. The two
    // files must exist before Load, since the scene refers to both.
    DataTest::SetUp();
    assets.Write("upgrades/power.json", R"({"type": "TestSettings", "power": 2})");
    assets.Write("templates/coin.json", R"({"name": "Coin"})");
    ASSERT_TRUE(Load(kScene));
  }
};

TEST_F(FieldDumpWithScene, DumpsEveryFieldAsALevelFileWritesIt) {
  json dump = DumpFields(Get<TestRig>("A"));
  EXPECT_EQ(dump["flag"], true);
  EXPECT_EQ(dump["count"], 4);
  // The text is compared, not the number: a float 0.1 widened to double would otherwise print as
  // 0.10000000149011612.
  EXPECT_EQ(dump["speed"].dump(), "0.1") << "floats dump in their shortest text";
  EXPECT_EQ(dump["label"], "crane");
  EXPECT_EQ(dump["size"].dump(), "[0.5,2.0]");
  EXPECT_EQ(dump["offset"].dump(), "[1.0,2.25,3.0]");
  EXPECT_EQ(dump["mode"], "Jump");
  EXPECT_EQ(dump["target"], "@B/C");
  EXPECT_EQ(dump["pivot"], "@B");
  EXPECT_EQ(dump["part"], "@B/C");
  EXPECT_EQ(dump["settings"], "asset:upgrades/power");
  EXPECT_EQ(dump["prefab"], "template:templates/coin");
  EXPECT_EQ(dump["numbers"], json::array({3, 1}));
  EXPECT_EQ(dump["path"][0]["wait"].dump(), "0.3");
  EXPECT_EQ(dump["home"]["at"].dump(), "[0.0,0.0,0.0]");
  // An empty reference is dumped as null, so the list keeps its length and positions.
  EXPECT_EQ(dump["parts"], json::array({"@B/C", nullptr}));
}

TEST_F(FieldDumpWithScene, ADumpLoadsBackToTheSameFields) {
  json dump = DumpFields(Get<TestRig>("A"));
  json scene = json::parse(kScene);
  // The dump holds only fields, while a component in a level file must also name its type.
  dump["type"] = "TestRig";
  // The new name keeps the copy apart from the first A, which is still in the world after the
  // second Load and is compared with it below.
  scene["objects"][0]["name"] = "Copy";
  scene["objects"][0]["components"] = json::array({dump});
  ASSERT_TRUE(Load(scene.dump()));
  EXPECT_EQ(DumpFields(Get<TestRig>("Copy")), DumpFields(Get<TestRig>("A")));
}

TEST_F(FieldDumpWithScene, ReadsOneFieldByPath) {
  TestRig& rig = Get<TestRig>("A");
  EXPECT_EQ(ReadField(rig, "count"), json(4));
  EXPECT_EQ(ReadField(rig, "path[0].wait")->dump(), "0.3");
  EXPECT_EQ(ReadField(rig, "offset[1]")->dump(), "2.25");
  EXPECT_EQ(ReadField(rig, "home.wait")->dump(), "1.5");
  // A missing field, an index past the end, a step into a plain number and an index that is not a
  // number all give an empty result.
  EXPECT_FALSE(ReadField(rig, "nope"));
  EXPECT_FALSE(ReadField(rig, "path[3]"));
  EXPECT_FALSE(ReadField(rig, "count.x"));
  EXPECT_FALSE(ReadField(rig, "path[x]"));
}

TEST_F(FieldDumpWithScene, ProbesReadFieldsObjectsAndStaticValues) {
  // Rows with a value expect exactly that text; the others expect no value and an error holding
  // the given piece. "@B/C.position" reads [0, 1, 0] although C sets no position, so the probe
  // gives the world position, inherited from B.
  struct Case {
    const char* probe;
    const char* value;  // nullptr: an error naming the problem
    const char* error;
  } cases[] = {
      {"TestRig.speed", "0.1", ""},
      {"TestRig.offset", "[1, 2.25, 3]", ""},
      {"TestRig.label", "crane", ""},
      {"TestRig.numbers", "[3, 1]", ""},
      {"TestRig.parts", "[\"@B/C\", null]", ""},
      {"TestRig.home", "{at: [0, 0, 0], wait: 1.5}", ""},
      {"TestPart.id", "7", ""},
      {"@B.position", "[0, 1, 0]", ""},
      {"@B/C.name", "C", ""},
      {"@B/C.position", "[0, 1, 0]", ""},
      {"Test.static", "42", ""},
      {"TestRig.nope", nullptr, "TestRig has no field \"nope\""},
      {"Nobody.speed", nullptr, "no component type or static probe named \"Nobody.speed\""},
      {"TestSettings.power", nullptr, "no TestSettings in the scene"},
      {"@Z.position", nullptr, "no object \"Z\" in the scene"},
      {"@B.colour", nullptr, "objects have no property \"colour\""},
      {"speed", nullptr, "expected \"Type.field\""},
  };
  // Registered under a name with a dot, so it is asked for in the same form as "Type.field".
  RegisterStaticProbe("Test.static", [] { return std::string("42"); });
  for (const Case& c : cases) {
    std::string error;
    auto value = ReadProbe(world(), c.probe, error);
    if (c.value) {
      EXPECT_EQ(value, std::optional<std::string>(c.value)) << c.probe << ": " << error;
    } else {
      EXPECT_FALSE(value) << c.probe;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.probe << ": " << error;
    }
  }
}

TEST(FormatValue, WritesNumbersShortAndContainersFlat) {
  EXPECT_EQ(FormatValue(json(0.1f)), "0.1") << "a float widened to double still prints short";
  EXPECT_EQ(FormatValue(json(90.0)), "90");
  EXPECT_EQ(FormatValue(json(-3)), "-3");
  EXPECT_EQ(FormatValue(json(true)), "true");
  EXPECT_EQ(FormatValue(json("text")), "text");
  EXPECT_EQ(FormatValue(json(nullptr)), "null");
  // A string stands bare on its own but is quoted inside a list, and whole numbers lose their ".0"
  // there too.
  EXPECT_EQ(FormatValue(json::array({1.5, 2.0, json::array({"a"})})), "[1.5, 2, [\"a\"]]");
}

}  // namespace
}  // namespace mp::test
