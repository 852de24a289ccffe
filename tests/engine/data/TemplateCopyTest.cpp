// Templates are read into objects once per library and copied for each instance: a scene built
// from the copies equals, field for field, the scene built by reading every template from its
// file, on the first load and on the loads after it; references inside each copy point into
// that copy, and overrides of one copy leave the others alone.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "engine/data/Loader.h"
#include "support/WorldDump.h"

namespace mp::test {
namespace {

using nlohmann::json;

// A crate with a lid it points at; a stack of two crates (the top one overridden) that points
// into its own crates and names the crate template; a scene of two stacks, the second
// overridden, and an object pointing into both.
const char* const kCrate = R"({"name": "Crate", "tag": "Junk", "layer": 3,
  "components": [{"type": "TestRig", "label": "crate", "target": "@Crate/Lid",
    "part": "@Crate/Lid", "parts": ["@Crate/Lid", null], "path": [{"at": [1, 2, 3], "wait": 0.5}],
    "numbers": [4, 5]}],
  "children": [{"name": "Lid", "position": [0, 1, 0], "rotation": [0, 45, 0], "active": false,
    "components": [{"type": "TestPart", "id": 3, "enabled": false}]}]})";
const char* const kStack = R"({"name": "Stack",
  "components": [{"type": "TestRig", "pivot": "@Stack/Top/Lid", "prefab": "template:templates/crate"}],
  "children": [{"template": "templates/crate", "name": "Bottom"},
    {"template": "templates/crate", "name": "Top", "position": [0, 2, 0],
     "components": [{"type": "TestRig", "target": "@Stack/Bottom", "count": 9}]}]})";
const char* const kScene = R"({"objects": [
  {"template": "templates/stack", "name": "S1"},
  {"template": "templates/stack", "name": "S2", "scale": [2, 2, 2],
   "components": [{"type": "TestRig", "pivot": null, "label": "second"}]},
  {"name": "Other", "components": [{"type": "TestRig", "target": "@S2/Top/Lid",
    "part": "@S1/Bottom/Lid"}]}]})";

class TemplateCopy : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    assets.Write("templates/crate.json", kCrate);
    assets.Write("templates/stack.json", kStack);
  }
  void TearDown() override {
    Assets().impl().keepParsedTemplates = true;
    DataTest::TearDown();
  }
  // The scene built into a fresh world, dumped.
  json LoadedFresh() {
    tw = std::make_unique<TestWorld>(1.0f / 60.0f, assets.str());
    EXPECT_TRUE(Load(kScene));
    return DumpWorld(world());
  }
};

TEST_F(TemplateCopy, CopiesEqualTemplatesReadFromTheirFiles) {
  Assets().impl().keepParsedTemplates = false;
  json read = LoadedFresh();
  EXPECT_TRUE(Assets().impl().parsedTemplates.empty());
  Assets().impl().keepParsedTemplates = true;
  json first = LoadedFresh();
  EXPECT_EQ(Assets().impl().parsedTemplates.size(), 2u);
  json again = LoadedFresh();
  EXPECT_EQ(first, read);
  EXPECT_EQ(again, read);
}

TEST_F(TemplateCopy, ReferencesPointIntoTheirOwnCopy) {
  LoadedFresh();
  json dump = LoadedFresh();  // from the kept templates
  EXPECT_EQ(Get<TestRig>("S1/Bottom").target.get(), &At("S1/Bottom/Lid"));
  EXPECT_EQ(Get<TestRig>("S2/Bottom").part.get(), &Get<TestPart>("S2/Bottom/Lid"));
  EXPECT_EQ(Get<TestRig>("S2/Top").parts[0].get(), &Get<TestPart>("S2/Top/Lid"));
  EXPECT_EQ(Get<TestRig>("S1/Top").target.get(), &At("S1/Bottom"));
  EXPECT_EQ(Get<TestRig>("S1").pivot.get(), &At("S1/Top/Lid").transform());
  EXPECT_EQ(Get<TestRig>("S2").pivot.get(), nullptr) << "overridden with null";
  EXPECT_EQ(Get<TestRig>("S2").label, "second");
  EXPECT_EQ(Get<TestRig>("S1").label, "rig") << "the override is the second copy's only";
  EXPECT_EQ(Get<TestRig>("S1/Top").count, 9);
  EXPECT_EQ(Get<TestRig>("S1/Bottom").count, 3);
  EXPECT_EQ(Get<TestRig>("Other").target.get(), &At("S2/Top/Lid"));
  EXPECT_EQ(Get<TestRig>("Other").part.get(), &Get<TestPart>("S1/Bottom/Lid"));
  EXPECT_FALSE(Get<TestPart>("S1/Top/Lid").enabled());
  EXPECT_FALSE(At("S2/Bottom/Lid").activeSelf());
  EXPECT_EQ(Get<TestRig>("S1/Bottom").path.at(0).wait, 0.5f);
  EXPECT_NE(Get<TestRig>("S1").prefab.get(), nullptr);
  EXPECT_TRUE(Get<TestRig>("S2/Top").created) << "creation hooks ran on the copies";
}

TEST_F(TemplateCopy, AFaultyTemplateIsReadFromItsFileEachTimeWithItsMessage) {
  assets.Write("templates/crate.json", R"({"name": "Crate", "components": [{"type": "TestRig",
    "count": "many"}]})");
  for (int load = 0; load < 2; ++load) {
    tw = std::make_unique<TestWorld>(1.0f / 60.0f, assets.str());
    EXPECT_FALSE(Load(kScene));
    EXPECT_TRUE(world().log.Contains(
        "templates/crate.json: object \"Crate\", component TestRig, field \"count\": expected a "
        "whole number, got \"many\""))
        << "load " << load;
  }
}

}  // namespace
}  // namespace mp::test
