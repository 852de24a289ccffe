// Malformed data files of every kind a level author (or a damaged download) can produce:
// missing and unknown fields, wrong types, unresolved and cyclic references, template cycles,
// non-finite numbers, huge arrays and files, paths leaving assets/. Each is refused with one
// message naming its file, object and field, and the scene that uses it builds nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "DataFixture.h"

namespace mp::test {
namespace {

// One row of the table: the input files and the message they must lead to. An empty scene marks a
// case about build.json, which the test reads as a build list instead of building a scene.
struct BadCase {
  const char* name;
  std::string scene;                         // levels/test.json
  std::map<std::string, std::string> files;  // other files of the assets folder
  // All pieces must be found in the same message; pieces spread over two messages do not count.
  std::vector<std::string> parts;            // pieces that one message must hold
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Failures then print the short name instead of the whole row, whose scene text can run to
// hundreds of thousands of characters.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

// A scene whose object A/B has a TestRig with `fields`.
std::string RigScene(const std::string& fields) {
  // The text is pasted after a comma, so it must hold at least one field: an empty string would
  // leave a trailing comma and turn the case into a parse error. It is not escaped or checked,
  // which lets a case put malformed JSON such as NaN here.
  return R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestRig", )" +
         fields + "}]}]}]}";
}
// A scene with one object X copied from `templateName`.
std::string UsesTemplate(const std::string& templateName) {
  // The name lands inside a JSON string as it is, so a caller must write it already escaped: two
  // backslashes in the raw literal become one after parsing.
  return R"({"objects": [{"name": "X", "template": ")" + templateName + R"("}]})";
}
// A scene whose rig refers to the data asset upgrades/bad.
const std::string kUsesAsset = RigScene(R"("settings": "asset:upgrades/bad")");

// Start of the messages about a field of the rig made by RigScene. The cases append the quoted
// field name, so this text has to follow any change to the object names in RigScene.
const std::string kRig = "levels/test.json: object \"A/B\", component TestRig, field ";

// The separator goes before each copy except the first, so Repeat("0", 3) gives "0,0,0" with no
// trailing comma, and n = 0 gives an empty string.
std::string Repeat(const std::string& s, size_t n, const std::string& between = ",") {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? between : "") + s;
  return out;
}

// `n` keys that TestRig does not declare, each a fault of its own.
std::string ManyUnknownFields(int n) {
  // The number makes the keys distinct, because repeated keys in one JSON object would collapse
  // into a single field and so into a single fault. The result is valid JSON, so the faults come
  // from the field check and not from the parser.
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + fmt::format("\"k{}\": 1", i);
  return s;
}

// Ten copies of the next template down, five levels deep: 10^5 objects from a few lines.
std::map<std::string, std::string> MultiplyingTemplates() {
  // Files t0 to t4 each hold ten children copied from the next file, and t5 ends the chain.
  // Expanding t0 gives 1 + 10 + 100 + 1000 + 10000 + 100000 = 111111 objects, well past the limit
  // of 50000, though no single file lists more than ten.
  std::map<std::string, std::string> files;
  for (int level = 0; level < 5; ++level) {
    std::string child =
        R"({"name": "c", "template": "templates/t)" + std::to_string(level + 1) + R"("})";
    files["templates/t" + std::to_string(level) + ".json"] =
        R"({"name": "T", "children": [)" + Repeat(child, 10) + "]}";
  }
  files["templates/t5.json"] = R"({"name": "Leaf"})";
  return files;
}

// Builds the rows afresh on each call. Expected pieces are matched as plain substrings, so many
// rows stop before the end of the message to stay independent of its tail. A row's name becomes
// part of the test's name and must be unique. Raw literals keep the JSON readable, while the
// expected pieces need their quotes and backslashes escaped.
std::vector<BadCase> Cases() {
  // Sizes and numbers are picked to reach one particular check. The long lists are one element
  // over their limit: 100001 against 100000, and 50001 objects against 50000, where "#50000" is
  // the zero-based index of the first one too many. 1e999 overflows a double, so the parser
  // refuses it, while 3.5e38 fits a double but not a float and is only caught when the field is
  // read. 4294967296 is 2 to the power 32, beyond a 32-bit int. The template with 5000 unclosed
  // brackets must be reported for its depth, not for the missing ends.
  return {
      // --- missing fields
      {"AssetWithoutType",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"power": 2})"}},
       {"upgrades/bad.json: needs a \"type\" naming a data asset type"}},
      {"ComponentWithoutType",
       R"({"objects": [{"name": "A", "components": [{"speed": 1}]}]})",
       {},
       {"levels/test.json: object \"A\", field \"components[0]\": needs a \"type\""}},
      {"TemplateObjectWithoutName",
       UsesTemplate("templates/anon"),
       {{"templates/anon.json", R"({"children": []})"}},
       {"templates/anon.json: object \"#0\", field \"name\": missing"}},
      {"BuildListWithoutScenes", "", {{"build.json", "{}"}}, {"build.json: field \"scenes\""}},
      // --- unknown fields
      {"UnknownFieldOfADataAsset",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"type": "TestSettings", "powerr": 2})"}},
       {"upgrades/bad.json: asset TestSettings, field \"powerr\": no such field (fields: power"}},
      {"UnknownKeyOfATemplateObject",
       UsesTemplate("templates/odd"),
       {{"templates/odd.json", R"({"name": "Odd", "colour": 1})"}},
       {"templates/odd.json: object \"Odd\", field \"colour\": unknown key"}},
      {"UnknownSceneKey",
       R"({"objects": [], "object": []})",
       {},
       {"levels/test.json: field \"object\": unknown key"}},
      {"UnknownFieldOfAListElement",
       RigScene(R"("path": [{"at": [0, 0, 0]}, {"wiat": 2}])"),
       {},
       {kRig + "\"path[1].wiat\": no such field (fields: at, wait)"}},
      // --- wrong types
      {"ObjectsNotAList",
       R"({"objects": {"name": "A"}})",
       {},
       {"levels/test.json: field \"objects\": expected a list of objects"}},
      {"ChildrenNotAList",
       R"({"objects": [{"name": "A", "children": "B"}]})",
       {},
       {"levels/test.json: object \"A\", field \"children\": expected a list"}},
      {"ComponentsNotAList",
       R"({"objects": [{"name": "A", "components": {"type": "TestPart"}}]})",
       {},
       {"levels/test.json: object \"A\", field \"components\": expected a list"}},
      {"EnabledNotABool",
       R"({"objects": [{"name": "A", "components": [{"type": "TestPart", "enabled": "yes"}]}]})",
       {},
       {"levels/test.json: object \"A\", component TestPart, field \"enabled\": expected true or "
        "false"}},
      {"TemplateNameNotAString",
       R"({"objects": [{"name": "X", "template": 7}]})",
       {},
       {"levels/test.json: object \"X\", field \"template\": expected a template name"}},
      {"DataAssetFieldOfWrongType",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"type": "TestSettings", "power": [2]})"}},
       {"upgrades/bad.json: asset TestSettings, field \"power\": expected a number, got [2]"}},
      {"StructGivenAList",
       RigScene(R"("home": [1, 2])"),
       {},
       {kRig + "\"home\": expected an object { ... }, got [1,2]"}},
      {"ListGivenAnObject",
       RigScene(R"("numbers": {"0": 1})"),
       {},
       {kRig + "\"numbers\": expected a list [ ... ]"}},
      {"DataAssetIsAList",
       kUsesAsset,
       {{"upgrades/bad.json", R"([1, 2])"}},
       {"upgrades/bad.json: expected a data asset {\"type\": ...}, got [1,2]"}},
      {"TemplateIsAString",
       UsesTemplate("templates/str"),
       {{"templates/str.json", R"("crane")"}},
       {"templates/str.json: object \"#0\": expected an object {\"name\": ...}, got \"crane\""}},
      // --- unresolved references
      {"DataAssetNamingAMissingAsset",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"type": "TestSettings", "next": "asset:upgrades/gone"})"}},
       {"upgrades/bad.json: asset TestSettings, field \"next\": no file upgrades/gone.json"}},
      {"DataAssetNamingAMissingTemplate",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"type": "TestSettings", "prefab": "template:templates/gone"})"}},
       {"upgrades/bad.json: asset TestSettings, field \"prefab\": no file templates/gone.json"}},
      {"TemplatePathInsideATemplate",
       UsesTemplate("templates/outer"),
       {{"templates/outer.json",
         R"({"name": "Outer", "components": [{"type": "TestRig", "pivot": "@Outer/Nope"}]})"}},
       {"templates/outer.json: object \"Outer\", component TestRig, field \"pivot\": no object "
        "\"@Outer/Nope\""}},
      {"ReferenceInAListElement",
       RigScene(R"("parts": ["@A", "@A/Gone"])"),
       {},
       {kRig + "\"parts[1]\": no object \"@A/Gone\""}},
      {"EmptyPathPart",
       RigScene(R"("target": "@A//B")"),
       {},
       {kRig + "\"target\": bad object path"}},
      // --- template cycles
      {"TemplateCopyingItself",
       UsesTemplate("templates/self"),
       {{"templates/self.json",
         R"({"name": "Self", "children": [{"name": "Again", "template": "templates/self"}]})"}},
       {"templates/self.json: object \"Self/Again\", field \"template\": template cycle: "
        "templates/self -> templates/self"}},
      {"ThreeTemplateCycle",
       UsesTemplate("templates/a"),
       {{"templates/a.json", R"({"name": "A", "children": [{"template": "templates/b"}]})"},
        {"templates/b.json", R"({"name": "B", "children": [{"template": "templates/c"}]})"},
        {"templates/c.json", R"({"name": "C", "children": [{"template": "templates/a"}]})"}},
       {"field \"template\": template cycle: templates/a -> templates/b -> templates/c -> "
        "templates/a"}},
      // --- non-finite and out-of-range numbers
      {"OverflowingNumberInAField",
       RigScene(R"("speed": 1e999)"),
       {},
       {"levels/test.json: not JSON: number overflow parsing '1e999'",
        "(at objects[0].children[0].components[0].speed)"}},
      {"NaNLiteral",
       RigScene(R"("speed": NaN)"),
       {},
       {"levels/test.json: not JSON: parse error",
        "(at objects[0].children[0].components[0].speed)"}},
      {"InfinityInAPosition",
       R"({"objects": [{"name": "A", "position": [0, -Infinity, 0]}]})",
       {},
       {"levels/test.json: not JSON: parse error", "(at objects[0].position[1])"}},
      {"OverflowingNumberInADataAsset",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"type": "TestSettings", "power": -1e400})"}},
       {"upgrades/bad.json: not JSON: number overflow parsing '-1e400' (at power)"}},
      {"BeyondFloatRangeInAVector",
       RigScene(R"("offset": [0, 3.5e38, 0])"),
       {},
       {kRig + "\"offset\": expected 3 numbers [x, y, z]", "is out of range"}},
      {"BeyondFloatRangeInAScale",
       R"({"objects": [{"name": "A", "scale": [1, 1, -1e39]}]})",
       {},
       {"levels/test.json: object \"A\", field \"scale\": expected 3 numbers", "out of range"}},
      {"BeyondIntRange",
       RigScene(R"("count": 4294967296)"),
       {},
       {kRig + "\"count\": whole number 4294967296 is out of range"}},
      {"FixedStepOverflow",
       R"({"settings": {"fixedStep": 1e39}, "objects": []})",
       {},
       {"levels/test.json: settings, field \"fixedStep\": number 1e+39 is out of range"}},
      // --- huge inputs
      {"HugeListField",
       RigScene(R"("numbers": [)" + Repeat("0", 100001) + "]"),
       {},
       {kRig + "\"numbers\": a list of 100001 elements is longer than the 100000 a list may hold"}},
      {"HugeListOfReferences",
       RigScene(R"("parts": [)" + Repeat("\"@A\"", 100001) + "]"),
       {},
       {kRig + "\"parts\": a list of 100001 elements is longer"}},
      {"HugeObjectList",
       R"({"objects": [)" + Repeat(R"({"name": "o"})", 50001) + "]}",
       {},
       {"levels/test.json: object \"#50000\": more than 50000 objects (templates expanded)"}},
      {"TemplatesMultiplyingPastTheObjectLimit",
       UsesTemplate("templates/t0"),
       MultiplyingTemplates(),
       {"more than 50000 objects (templates expanded)"}},
      {"DeepBrackets",
       RigScene(R"("numbers": )" + std::string(3000, '[') + std::string(3000, ']')),
       {},
       {"levels/test.json: nested deeper than 2048 levels of brackets at line 1, column"}},
      {"DeepBracketsInATemplate",
       UsesTemplate("templates/deep"),
       {{"templates/deep.json", R"({"name": "D", "tag": )" + std::string(5000, '[') + "}"}},
       {"templates/deep.json: nested deeper than 2048 levels"}},
      {"ManyFaultsAreCut",
       RigScene(ManyUnknownFields(300)),
       {},
       {"levels/test.json: more faults follow; the first 100 are listed"}},
      // --- paths that leave assets/
      {"AssetPathWithParent",
       RigScene(R"("settings": "asset:upgrades/../../secret")"),
       {},
       {kRig + "\"settings\": path \"upgrades/../../secret\" leaves assets/"}},
      {"AbsoluteAssetPath",
       RigScene(R"("settings": "asset:/etc/passwd")"),
       {},
       {kRig + "\"settings\": path \"/etc/passwd\" leaves assets/"}},
      {"BackslashTemplatePath",
       UsesTemplate(R"(..\\..\\secret)"),
       {},
       {"levels/test.json: object \"X\", field \"template\": path \"..\\..\\secret\" leaves "
        "assets/"}},
      {"DriveLetterTemplatePath",
       UsesTemplate("C:/secret"),
       {},
       {"levels/test.json: object \"X\", field \"template\": path \"C:/secret\" leaves assets/"}},
      {"TemplateReferenceLeavingFromADataAsset",
       kUsesAsset,
       {{"upgrades/bad.json", R"({"type": "TestSettings", "prefab": "template:../../outside"})"}},
       {"upgrades/bad.json: asset TestSettings, field \"prefab\": path \"../../outside\" leaves "
        "assets/"}},
      {"ControlCharacterInAPath",
       RigScene(R"("settings": "asset:upgrades/a\nb")"),
       {},
       {kRig + "\"settings\": bad name"}},
      {"NulInAPath",
       RigScene(R"("settings": "asset:upgrades/a\u0000b")"),
       {},
       {kRig + "\"settings\": bad name"}},
  };
}

// Looks for each piece on its own, so their order within the message does not matter. A row
// without pieces would match every message.
bool Holds(const std::string& message, const BadCase& c) {
  for (const std::string& p : c.parts)
    if (message.find(p) == std::string::npos) return false;
  return true;
}

// Joins the data fixture with the table, so each row gets its own temporary folder and a new
// world, and nothing a bad case leaves there reaches the next one.
class BadInput : public DataTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, IsRefusedWithOneMessageNamingFileObjectAndField) {
  const BadCase& c = GetParam();
  // SetUp has already pointed the library at this folder, so the files only have to exist before
  // the first read below.
  for (auto& [path, text] : c.files) assets.Write(path, text);
  // There is no scene to check or build here, so this branch returns before the scene steps.
  if (c.scene.empty()) {  // a build list
    std::vector<std::string> faults;
    EXPECT_TRUE(Assets().ReadBuildList(faults).empty());
    // Counts the matches instead of testing for one, so the same fault reported twice also fails.
    // Other, different faults may stand beside it.
    EXPECT_EQ(std::count_if(faults.begin(), faults.end(),
                            [&](const std::string& f) { return Holds(f, c); }),
              1)
        << ::testing::PrintToString(faults);
    return;
  }
  // The first pass only checks the text and returns the faults as a list. The second pass below
  // builds the same text and must put the same message in the world's log.
  std::vector<std::string> faults = Assets().CheckSceneText(c.scene, "levels/test.json");
  EXPECT_EQ(std::count_if(faults.begin(), faults.end(),
                          [&](const std::string& f) { return Holds(f, c); }),
            1)
      << "faults:\n"
      << ::testing::PrintToString(faults);
  EXPECT_LE(faults.size(), 101u) << "a file lists at most 100 faults and one line about the rest";

  Assets().SetRoot(assets.str());  // what the check cached is read again by the build
  // Load passes the text under the name levels/test.json, the same name as in the check above, so
  // the pieces of the row fit the log lines too.
  EXPECT_FALSE(Load(c.scene));
  EXPECT_TRUE(world().roots().empty()) << "a refused scene builds nothing";
  const auto& lines = world().log.lines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return Holds(l, c); }),
      1)
      << "log:\n"
      << ::testing::PrintToString(lines);
  tw->Frames(2);  // and the world runs on
}

// The last argument names each test after its row instead of its index. GoogleTest accepts only
// letters, digits and underscores in such names, so a row's name must not contain spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

using BadInputs = DataTest;

// References may go round in circles (an upgrade naming the next, which names the first); only
// copying a template into itself has no end.
TEST_F(BadInputs, CyclicReferencesBetweenAssetsAndTemplatesAreFine) {
  // The two assets name each other, so loading one must cope with meeting it again while following
  // "next".
  assets.Write("upgrades/a.json",
               R"({"type": "TestSettings", "power": 1, "next": "asset:upgrades/b"})");
  assets.Write("upgrades/b.json",
               R"({"type": "TestSettings", "power": 2, "next": "asset:upgrades/a"})");
  // The template's prefab field refers to the template itself. That is a reference, not a
  // "template" key that asks for a copy, so nothing is expanded without end.
  assets.Write("templates/loop.json", R"({"name": "Loop", "components": [{"type": "TestRig",
    "prefab": "template:templates/loop", "target": "@Loop"}]})");
  std::string scene =
      RigScene(R"("settings": "asset:upgrades/a", "prefab": "template:templates/loop")");
  EXPECT_THAT(Assets().CheckSceneText(scene, "levels/test.json"), ::testing::IsEmpty());
  ASSERT_TRUE(Load(scene));
  auto& rig = Get<TestRig>("A/B");
  ASSERT_TRUE(rig.settings.get());
  // Two steps along the circle lead back to the very same object, which shows that an asset is
  // shared between its references and not loaded again for each.
  EXPECT_EQ(rig.settings->next->next.get(), rig.settings.get());
  ASSERT_TRUE(rig.prefab.get());
  // The same holds for the template: the rig inside it points at the object that the scene's rig
  // also holds.
  EXPECT_EQ(rig.prefab->GetComponent<TestRig>()->prefab.get(), rig.prefab.get());
}

TEST_F(BadInputs, AFileTooBigForDataIsRefusedUnread) {
  // 17 << 20 is 17825792 characters of filler, over the 16 MiB limit of 16777216 bytes. The JSON
  // around it is well formed, so size is the only ground for refusal.
  std::string big = R"({"name": "Big", "tag": ")" + std::string(17 << 20, 'x') + "\"}";
  assets.Write("templates/big.json", big);
  std::vector<std::string> faults =
      Assets().CheckSceneText(UsesTemplate("templates/big"), "levels/test.json");
  // The message gives the exact byte count, so it is taken from the text that was written.
  EXPECT_THAT(faults, ::testing::Contains(::testing::StartsWith(
                          "templates/big.json: " + std::to_string(big.size()) +
                          " bytes is more than the 16 MiB a data file may hold")));
  EXPECT_FALSE(Load(UsesTemplate("templates/big")));
  // Text handed over directly, without a file behind it, falls under the same limit, and the
  // message uses the name given here.
  EXPECT_FALSE(Assets().BuildSceneFromText(world(), big, "levels/big.json"));
  EXPECT_TRUE(world().log.Contains("levels/big.json: " + std::to_string(big.size()) + " bytes"));
}

TEST_F(BadInputs, ParseErrorsNameTheLineAndThePlace) {
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"A\",\n   \"position\": [1, 2,, 3]}]}",
       "parse error at line 3, column 22"},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestRig", "label": "open)",
       "(at objects[0].components[0].label)"},
      {R"({"objects": [{"name": "A"} {"name": "B"}]})", "(at objects[1])"},
      {"[1, 2,, 3]", "(at [2])"},
      {"", "parse error at line 1, column 1"},
      {"\xff\xfe{}", "parse error"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults = Assets().CheckSceneText(c.text, "levels/test.json");
    // Parsing stops at the first error, so there is one message and no follow-up faults about
    // fields. The assertion ends the test on a mismatch, because the next lines read faults[0].
    ASSERT_EQ(faults.size(), 1u) << c.text;
    EXPECT_THAT(faults[0], ::testing::StartsWith("levels/test.json: not JSON: ")) << c.text;
    EXPECT_THAT(faults[0], ::testing::HasSubstr(c.where)) << c.text;
  }
}

}  // namespace
}  // namespace mp::test
