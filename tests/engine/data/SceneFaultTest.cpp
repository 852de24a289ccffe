/*
 * Feeds faulty scenes, templates, data assets and build lists to the loader and pins the messages
 * it reports, together with what a refused load leaves behind. The table in Cases() drives the
 * parameterized test: a row gives extra files and either a full scene or a name for which
 * RigFieldsFor supplies fields, and Holds then compares the expected text with both the returned
 * faults and the world's log. The other tests cover what a row cannot express, such as several
 * faults in one file, symbolic links, whole folders, systematic damage and deep nesting. Files
 * must be written before the check or load that reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "DataFixture.h"
#include "app/DemoComponents.h"
#include "game/Register.h"

namespace mp::test {
namespace {

// One row of the fault table. A row fills either message or parts: Holds ignores parts once
// message is set, and a row with both empty would match any text at all.
struct FaultCase {
  // Becomes the suffix of the test's name, so it must be unique and hold just letters, digits and
  // underscores. It is also the key into RigFieldsFor when scene is empty.
  const char* name;
  // An empty string asks the test to build the scene from kRig; it must not be null, because its
  // first character is read.
  const char* scene;                         // levels/test.json
  std::map<std::string, std::string> files;  // other files of the assets folder
  std::string message;                       // the whole message, or
  // The default lets a row with a whole message stop after that message.
  std::vector<std::string> parts = {};       // pieces that one message must hold
};

// The component sits on the child B, so faults must report the nested path A/B, and "@A" names a
// parent that has no TestPart. The %s is a marker for Rig, not a printf format.
const char* const kRig = R"({"objects": [{"name": "A", "children": [{"name": "B",
  "components": [{"type": "TestRig", %s}]}]}]})";

// Puts fields in place of the marker by plain text replacement, so a percent sign in them does no
// harm. The marker follows a comma, so fields must be at least one JSON member without a trailing
// comma: "count": 2.5 gives {"type": "TestRig", "count": 2.5}.
std::string Rig(const std::string& fields) {
  std::string s = kRig;
  s.replace(s.find("%s"), 2, fields);
  return s;
}

// The common start of the rig messages, up to the quoted field name that each row appends. It is
// defined ahead of the suite's instantiation, so it is initialized before Cases() can use it.
const std::string kRigAt = "levels/test.json: object \"A/B\", component TestRig, field ";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds the table. A row whose scene is "" needs an entry of the same name in RigFieldsFor. Rows
// use parts where the message goes on with text that the test leaves open, such as the parser's
// own wording or the rest of a field list.
std::vector<FaultCase> Cases() {
  // The expected path is that of the file holding the faulty text, not of the scene that pulled it
  // in: in TemplateCycle the scene names templates/a, a names b, and b names a again, so the
  // message starts with templates/b.json. List elements and struct members extend the field name,
  // as in numbers[1] and home.wiat, and an object without a name is shown by its index among its
  // siblings, as in A/#0.
  return {
      {"UnknownComponentType",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       {},
       "levels/test.json: object \"A/B\", component Nope: unknown component type"},
      {"UnknownField", "", {}, "", {kRigAt + "\"colour_\": no such field (fields: flag, count"}},
      {"WrongType", "", {}, kRigAt + "\"speed\": expected a number, got \"five\"", {}},
      {"FractionalInt", "", {}, kRigAt + "\"count\": expected a whole number, got 2.5", {}},
      {"FloatOutOfRange", "", {}, kRigAt + "\"speed\": number 1e+39 is out of range", {}},
      {"BoolAsNumber", "", {}, kRigAt + "\"flag\": expected true or false, got 1", {}},
      {"HugeNumberIsNotJson", "", {}, "", {"levels/test.json: not JSON:", "number overflow"}},
      {"BadListElement", "", {}, kRigAt + "\"numbers[1]\": expected a whole number, got \"x\"", {}},
      {"UnknownFieldInStruct",
       "",
       {},
       kRigAt + "\"home.wiat\": no such field (fields: at, wait)",
       {}},
      {"UnknownEnumName", "", {}, "", {kRigAt + "\"mode\": expected one of Idle, Run, Jump"}},
      {"VectorOfWrongLength", "", {}, "", {kRigAt + "\"offset\": expected 3 numbers [x, y, z]"}},
      {"BadColour", "", {}, "", {kRigAt + "\"colour\": expected a colour"}},
      {"NotAReference", "", {}, "", {kRigAt + "\"target\": expected a reference"}},
      {"UnresolvedReference",
       "",
       {},
       kRigAt + "\"target\": no object \"@A/Missing\" (\"A\" has no child \"Missing\")",
       {}},
      {"UnresolvedRoot", "", {}, "", {kRigAt + "\"target\": no object \"@Nowhere\""}},
      {"WrongTypeReference", "", {}, kRigAt + "\"part\": object \"A\" has no TestPart", {}},
      {"AmbiguousReference",
       R"({"objects": [{"name": "A", "components": [{"type": "TestRig", "target": "@B/C"}]},
           {"name": "B", "children": [{"name": "C"}, {"name": "C"}]}]})",
       {},
       "",
       {"object \"A\", component TestRig, field \"target\": object path \"@B/C\" is ambiguous"}},
      {"AssetOfWrongType",
       "",
       {{"upgrades/other.json", R"({"type": "TestOther"})"}},
       kRigAt + "\"settings\": asset \"upgrades/other\" is a TestOther, not a TestSettings",
       {}},
      {"MissingAsset", "", {}, kRigAt + "\"settings\": no file upgrades/nope.json", {}},
      {"AssetPathLeavesAssets",
       "",
       {},
       kRigAt + "\"settings\": path \"../secret\" leaves assets/",
       {}},
      {"AbsoluteTemplatePath",
       R"({"objects": [{"name": "X", "template": "/etc/passwd"}]})",
       {},
       "levels/test.json: object \"X\", field \"template\": path \"/etc/passwd\" leaves assets/"},
      {"TemplatePathLeavesAssets",
       R"({"objects": [{"name": "X", "template": "templates/../../outside"}]})",
       {},
       "",
       {"object \"X\", field \"template\": path \"templates/../../outside\" leaves assets/"}},
      {"MissingTemplate",
       R"({"objects": [{"name": "X", "template": "templates/nope"}]})",
       {},
       "levels/test.json: object \"X\", field \"template\": no file templates/nope.json"},
      {"TemplateCycle",
       R"({"objects": [{"name": "X", "template": "templates/a"}]})",
       {{"templates/a.json",
         R"({"name": "A", "children": [{"name": "Inner", "template": "templates/b"}]})"},
        {"templates/b.json",
         R"({"name": "B", "children": [{"name": "Inner", "template": "templates/a"}]})"}},
       "templates/b.json: object \"B/Inner\", field \"template\": template cycle: templates/a -> "
       "templates/b -> templates/a"},
      {"FaultInsideATemplate",
       R"({"objects": [{"name": "X", "template": "templates/bad"}]})",
       {{"templates/bad.json",
         R"({"name": "Bad", "children": [{"name": "Arm", "components": [{"type": "TestRig", "count": "two"}]}]})"}},
       "templates/bad.json: object \"Bad/Arm\", component TestRig, field \"count\": expected a "
       "whole number, got \"two\""},
      {"TemplateThatIsNotJson",
       R"({"objects": [{"name": "X", "template": "templates/broken"}]})",
       {{"templates/broken.json", "{\"name\": "}},
       "",
       {"templates/broken.json: not JSON:"}},
      {"TemplateReferenceOfWrongType",
       "",
       {{"templates/plain.json", R"({"name": "Plain"})"}},
       kRigAt + "\"part\": template \"templates/plain\" has no TestPart",
       {}},
      {"DataAssetNamingSceneObjects",
       "",
       {{"upgrades/bad.json", R"({"type": "TestSettings", "next": "@A"})"}},
       "upgrades/bad.json: asset TestSettings, field \"next\": a data asset cannot refer to scene "
       "objects (\"@A\")"},
      {"UnknownDataAssetField",
       "",
       {{"upgrades/bad.json", R"({"type": "TestSettings", "powr": 2})"}},
       "",
       {"upgrades/bad.json: asset TestSettings, field \"powr\": no such field"}},
      {"DataAssetTypeUsedAsComponent",
       R"({"objects": [{"name": "A", "components": [{"type": "TestSettings"}]}]})",
       {},
       "",
       {"object \"A\", component TestSettings: is a data asset type"}},
      {"UnknownObjectKey",
       R"({"objects": [{"name": "A", "colour": 1}]})",
       {},
       "",
       {"levels/test.json: object \"A\", field \"colour\": unknown key"}},
      {"ObjectWithoutName",
       R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
       {},
       "levels/test.json: object \"A/#0\", field \"name\": missing: every object needs a name"},
      {"UnknownSetting",
       R"({"settings": {"gravity": -9.8}, "objects": []})",
       {},
       "",
       {"levels/test.json: settings, field \"gravity\": unknown setting"}},
      {"BadFixedStep",
       R"({"settings": {"fixedStep": 0}, "objects": []})",
       {},
       "",
       {"levels/test.json: settings, field \"fixedStep\""}},
      // A step this short would run millions of physics steps a frame, or never end one.
      {"FixedStepTooShort",
       R"({"settings": {"fixedStep": 1e-30}, "objects": []})",
       {},
       "",
       {"levels/test.json: settings, field \"fixedStep\": expected seconds per physics step "
        "from 0.001 to 0.1, got 1e-30"}},
      {"FixedStepJustTooShort",
       R"({"settings": {"fixedStep": 0.0009}, "objects": []})",
       {},
       "",
       {"field \"fixedStep\": expected seconds per physics step from 0.001 to 0.1, got 0.0009"}},
      {"FixedStepTooLong",
       R"({"settings": {"fixedStep": 0.2}, "objects": []})",
       {},
       "",
       {"field \"fixedStep\": expected seconds per physics step from 0.001 to 0.1, got 0.2"}},
      {"UnknownLayer",
       R"({"objects": [{"name": "A", "layer": "Lava"}]})",
       {},
       "",
       {"object \"A\", field \"layer\": unknown layer \"Lava\""}},
      {"SurvivingChild",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "dontDestroyOnLoad": true}]}]})",
       {},
       "",
       {"object \"A/B\", field \"dontDestroyOnLoad\": only a root object"}},
      {"SceneIsNotAnObject", "[]", {}, "", {"levels/test.json: expected a scene"}},
      {"HandlerNamesAnOperationItsTargetLacks",
       R"({"objects": [{"name": "A", "components": [{"type": "Button",
          "onClick": [{"target": "@A", "operation": "Click"}, {"target": "@A", "operation": "Clik"}]}]}]})",
       {},
       "levels/test.json: object \"A\", component Button, field \"onClick[1].operation\": no "
       "operation \"Clik\" on any component of @A"},
      {"HandlerOnItsOwnObjectLacksTheOperation",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Slider",
          "onValueChanged": [{"operation": "Release"}]}]}]}]})",
       {},
       "levels/test.json: object \"A/B\", component Slider, field \"onValueChanged[0].operation\": "
       "no operation \"Release\" on its own object \"A/B\""},
      {"HandlerWithoutAnOperationName",
       R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": "@A"}]}]}]})",
       {},
       "",
       {"field \"onClick[0].operation\": a handler needs an operation name"}},
  };
}

// The field text that each of the TestRig cases above puts into the rig on A/B.
std::string RigFieldsFor(const std::string& name) {
  // The two large speeds fail at different stages. 1e39 fits a double but not a float, whose
  // largest value is about 3.4e38, so the text parses and the field is refused; 1e999 overflows a
  // double as well, so the parser rejects the whole file and the message names no object.
  static const std::map<std::string, std::string> fields = {
      {"UnknownField", R"("colour_": 1)"},
      {"WrongType", R"("speed": "five")"},
      {"FractionalInt", R"("count": 2.5)"},
      {"FloatOutOfRange", R"("speed": 1e39)"},
      {"BoolAsNumber", R"("flag": 1)"},
      {"HugeNumberIsNotJson", R"("speed": 1e999)"},
      {"BadListElement", R"("numbers": [1, "x"])"},
      {"UnknownFieldInStruct", R"("home": {"at": [1, 2, 3], "wiat": 1})"},
      {"UnknownEnumName", R"("mode": "Fly")"},
      {"VectorOfWrongLength", R"("offset": [1, 2])"},
      {"BadColour", R"("colour": "#12345")"},
      {"NotAReference", R"("target": "A")"},
      {"UnresolvedReference", R"("target": "@A/Missing")"},
      {"UnresolvedRoot", R"("target": "@Nowhere")"},
      {"WrongTypeReference", R"("part": "@A")"},
      {"AssetOfWrongType", R"("settings": "asset:upgrades/other")"},
      {"MissingAsset", R"("settings": "asset:upgrades/nope")"},
      {"AssetPathLeavesAssets", R"("settings": "asset:../secret")"},
      {"TemplateReferenceOfWrongType", R"("part": "template:templates/plain")"},
      {"DataAssetNamingSceneObjects", R"("settings": "asset:upgrades/bad")"},
      {"UnknownDataAssetField", R"("settings": "asset:upgrades/bad")"},
  };
  // at() throws for a name without an entry, so a row added to the table without its fields fails
  // instead of quietly testing an empty rig.
  return fields.at(name);
}

// Tells whether one message satisfies a row. A whole message must be equal to the last character;
// parts may occur anywhere in the text and in any order, but all of them within this one message.
bool Holds(const std::string& message, const FaultCase& c) {
  if (!c.message.empty()) return message == c.message;
  // Pieces spread over two different messages do not count, since the caller tests each message on
  // its own.
  for (const std::string& p : c.parts)
    if (message.find(p) == std::string::npos) return false;
  // Reached with an empty parts list too, which is why a row must fill one of the two fields.
  return true;
}

// DataTest is already a test fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SceneFault : public DataTest, public ::testing::WithParamInterface<FaultCase> {};

// Sends the same text through the check and then through a real load, so that the two cannot drift
// apart in what they report.
TEST_P(SceneFault, IsRefusedWithOneMessageNamingFileObjectAndField) {
  const FaultCase& c = GetParam();
  // The extra files must be on disk first, because the check follows references from the scene
  // into them.
  for (auto& [path, text] : c.files) assets.Write(path, text);
  // Looks at the first character: a terminator means an empty scene, and the rig is then built
  // from the row's name.
  std::string scene = *c.scene ? c.scene : Rig(RigFieldsFor(c.name));

  std::vector<std::string> faults = Assets().CheckSceneText(scene, "levels/test.json");
  int matching = 0;
  // A bool adds 0 or 1. Asking for a total of exactly one catches a fault reported twice as well
  // as one not reported; other faults in the list are not counted but appear in the failure text.
  for (const std::string& f : faults) matching += Holds(f, c);
  EXPECT_EQ(matching, 1) << "faults:\n" << ::testing::PrintToString(faults);

  // The load must refuse the text and also leave no root behind, so objects that precede the fault
  // may not stay in the world.
  EXPECT_FALSE(Load(scene));
  EXPECT_TRUE(world().roots().empty()) << "a refused scene builds nothing";
  int logged = 0;
  // For rows with a whole message the log line must equal it, so a prefix on logged faults would
  // break them. The count covers the check and the load together: between them they may log the
  // fault just once.
  for (const std::string& line : world().log.lines()) logged += Holds(line, c);
  EXPECT_EQ(logged, 1) << "log:\n" << ::testing::PrintToString(world().log.lines());
}

// The last argument names each instance after its row, giving SceneFault tests that end in
// /WrongType instead of a bare index, so one case can be selected with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, SceneFault, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

using SceneFaults = DataTest;

// The accepted counterpart of the handler rows in the table. The first handler finds Release on
// the Joystick of another object; the second has no target, so Click is looked up on Play itself,
// where the Button provides it.
TEST_F(SceneFaults, HandlersNamingRegisteredOperationsLoad) {
  const char* scene = R"({"objects": [
    {"name": "Stick", "components": [{"type": "Joystick"}]},
    {"name": "Play", "components": [{"type": "Button", "onClick": [
      {"target": "@Stick", "operation": "Release"}, {"operation": "Click"}]}]}]})";
  EXPECT_THAT(Assets().CheckSceneText(scene, "levels/ok.json"), ::testing::IsEmpty());
  EXPECT_TRUE(Load(scene));
}

// Pins that reading goes on after a fault. A has a text for a number, a fraction for a whole
// number and a path to a missing child; B has an unknown type; Later has two rotation numbers.
// That makes five, the count in the summary line below.
TEST_F(SceneFaults, CheckListsEveryFaultOfAFileAndLoadLogsThemAll) {
  const char* scene = R"({"objects": [
    {"name": "A", "components": [{"type": "TestRig", "speed": "fast", "count": 1.5,
                                  "target": "@Later/Nope"}]},
    {"name": "B", "components": [{"type": "Missing"}]},
    {"name": "Later", "rotation": [0, 0]}]})";
  std::vector<std::string> faults = Assets().CheckSceneText(scene, "levels/many.json");
  // This matcher accepts no extra elements, so a follow-up fault caused by one of the five would
  // fail the test. It ignores order, which leaves the loader free to resolve references after it
  // has read plain fields.
  EXPECT_THAT(faults, ::testing::UnorderedElementsAre(
                          ::testing::HasSubstr("object \"A\", component TestRig, field \"speed\""),
                          ::testing::HasSubstr("object \"A\", component TestRig, field \"count\""),
                          ::testing::HasSubstr("object \"A\", component TestRig, field \"target\""),
                          ::testing::HasSubstr("object \"B\", component Missing"),
                          ::testing::HasSubstr("object \"Later\", field \"rotation\"")));
  // Calls the builder directly to pass the file name, since the summary line in the log has to
  // carry it.
  EXPECT_FALSE(Assets().BuildSceneFromText(world(), scene, "levels/many.json"));
  // Each fault from the check must turn up in the log with the same text, which ties the two paths
  // together for a file with several faults.
  for (const std::string& f : faults) EXPECT_TRUE(world().log.Contains(f)) << f;
  EXPECT_TRUE(world().log.Contains("scene: levels/many.json refused (5 faults)"));
}

// Takes the route through the build list: the installed builder is called by LoadSceneNow with an
// index, instead of text being handed to the loader.
TEST_F(SceneFaults, ARefusedSceneInTheBuildLeavesAnEmptyWorld) {
  assets.Write("levels/bad.json",
               R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  assets.Write("build.json", R"({"scenes": ["levels/bad.json"]})");
  // Installing succeeds although the listed scene is faulty, so the scene's content is judged when
  // it is loaded, not when the list is read.
  ASSERT_TRUE(InstallSceneBuilder(world()));
  EXPECT_FALSE(world().LoadSceneNow(0));
  EXPECT_TRUE(world().roots().empty());
  tw->Frames(3);  // and the world keeps running
  EXPECT_TRUE(world().log.Contains("levels/bad.json: object \"A\", component Nope"));
}

// Neither path contains "..", so comparing the text alone would let both through; the link has to
// be resolved to see where it leads.
TEST_F(SceneFaults, ASymbolicLinkOutOfAssetsIsRefused) {
  // A folder of its own with a real target in it. If the target did not exist, the faults could
  // come from a missing file and would say nothing about leaving assets/.
  TempFolder outside;
  outside.Write("secret.json", R"({"name": "Secret"})");
  // Creating a link does not create its parent folder, so templates/ has to exist first.
  std::filesystem::create_directories(assets.path() / "templates");
  std::filesystem::create_symlink(outside.path() / "secret.json",
                                  assets.path() / "templates/secret.json");
  // Here the link is a folder in the middle of the path and secret.json itself is an ordinary
  // file, so testing just the last part of the path for a link would miss it.
  std::filesystem::create_directory_symlink(outside.path(), assets.path() / "linked");
  const char* scene = R"({"objects": [{"name": "X", "template": "templates/secret"},
                                      {"name": "Y", "template": "linked/secret"}]})";
  std::vector<std::string> faults = Assets().CheckSceneText(scene, "levels/test.json");
  EXPECT_THAT(faults, ::testing::UnorderedElementsAre(
                          "levels/test.json: object \"X\", field \"template\": path "
                          "\"templates/secret\" leaves assets/",
                          "levels/test.json: object \"Y\", field \"template\": path "
                          "\"linked/secret\" leaves assets/"));
  EXPECT_FALSE(Load(scene));
}

// Texture and sound names are checked as other references are: a name, or a symbolic link it
// reaches, that leaves its folder is a fault. A missing file is none: it draws white or plays
// nothing, with a log line where it is used.
TEST_F(SceneFaults, TextureAndSoundNamesThatLeaveTheirFolderAreFaults) {
  namespace fs = std::filesystem;
  // The targets exist, which separates a link that leads out from a missing file. Their contents
  // are no real image or sound, because this test is about names.
  TempFolder outside;
  outside.Write("secret.png", "png");
  outside.Write("secret.wav", "wav");
  assets.Write("textures/real.png", "png");
  // Writing real.png has already made textures/, but nothing has been written to sounds/, so the
  // link below needs the folder made here.
  fs::create_directories(assets.path() / "sounds");
  fs::create_symlink(outside.path() / "secret.png", assets.path() / "textures/evil.png");
  fs::create_symlink(outside.path() / "secret.wav", assets.path() / "sounds/evil.wav");
  // A relative link is resolved from its own folder, so this one stays inside textures/ and must
  // pass. It shows that links as such are not refused.
  fs::create_symlink("real.png", assets.path() / "textures/alias.png");
  const char* scene = R"({"objects": [
      {"name": "A", "components": [{"type": "Image", "sprite": "../../etc/passwd"}]},
      {"name": "B", "components": [{"type": "Image", "sprite": "evil"}]},
      {"name": "C", "components": [{"type": "MeshRenderer", "material": {"texture": "/etc/x"}}]},
      {"name": "D", "components": [{"type": "AudioSource", "clip": "evil"}]},
      {"name": "E", "components": [{"type": "AudioSource", "clip": "sub/../../x.wav"}]},
      {"name": "F", "components": [{"type": "Image", "sprite": "alias"},
                                   {"type": "AudioSource", "clip": "missing"}]}]})";
  // A to E give one fault each. F gives none: its alias stays inside the folder, and its missing
  // clip is allowed.
  std::vector<std::string> faults = Assets().CheckSceneText(scene, "levels/test.json");
  EXPECT_THAT(faults, ::testing::UnorderedElementsAre(
                          "levels/test.json: object \"A\", component Image, field \"sprite\": "
                          "\"../../etc/passwd\" is not a plain file name inside assets/textures",
                          "levels/test.json: object \"B\", component Image, field \"sprite\": "
                          "evil.png is a link that leads out of assets/textures",
                          "levels/test.json: object \"C\", component MeshRenderer, field "
                          "\"material.texture\": \"/etc/x\" is not a plain file name inside "
                          "assets/textures",
                          "levels/test.json: object \"D\", component AudioSource, field \"clip\": "
                          "evil.wav is a link that leads out of assets/sounds",
                          "levels/test.json: object \"E\", component AudioSource, field \"clip\": "
                          "\"sub/../../x.wav\" is not a plain file name inside assets/sounds"));
  // The same scene loads although the check lists five faults, so for these names an empty fault
  // list and a successful load do not go together as they do elsewhere in these tests.
  EXPECT_TRUE(Load(scene)) << "loading leaves the names to the texture cache and the audio";
}

// Runs each faulty list through ReadBuildList and ends with the case where the list itself is
// absent.
TEST_F(SceneFaults, BadBuildListsAreRefused) {
  // A build list and a piece of the message it must cause.
  struct Case {
    const char* build;
    const char* fault;
  } cases[] = {
      {R"({"scenes": ["levels/none.json"]})",
       "build.json: field \"scenes[0]\": no file levels/none.json"},
      {R"({"scenes": ["../x.json"]})",
       "build.json: field \"scenes[0]\": path \"../x.json\" leaves assets/"},
      {R"({"scenes": ["levels/a.txt"]})",
       "build.json: field \"scenes[0]\": expected a .json scene file"},
      {R"({"scenes": ["levels/a.json", "other/a.json"]})",
       "build.json: field \"scenes[1]\": two scenes are named \"a\""},
      {R"({"levels": []})", "build.json: field \"levels\": unknown key"},
      {R"([1])", "build.json: expected {\"scenes\""},
  };
  // Both files exist, so the row listing them can fail just on their names: a scene is named by
  // its file name without folder or extension, and both come out as "a".
  assets.Write("levels/a.json", R"({"objects": []})");
  assets.Write("other/a.json", R"({"objects": []})");
  for (const Case& c : cases) {
    // Overwrites the same file on each pass, so ReadBuildList has to read it again on each call; a
    // remembered list would break the later rows.
    assets.Write("build.json", c.build);
    std::vector<std::string> faults;
    // A single fault empties the whole result. In the row with two scenes named "a" the first
    // entry is good, yet it is not returned either.
    EXPECT_TRUE(Assets().ReadBuildList(faults).empty()) << c.build;
    EXPECT_THAT(faults, ::testing::Contains(::testing::HasSubstr(c.fault))) << c.build;
  }
  // With the list gone, installing must fail and say so in the log.
  std::filesystem::remove(assets.path() / "build.json");
  EXPECT_FALSE(InstallSceneBuilder(world()));
  EXPECT_TRUE(world().log.Contains("build.json: no file build.json"));
}

// Uses no fixture, so it registers the test types and makes its folder itself. Each file shows a
// different way of being reached: listed in build.json, merely present in a folder, or named by
// another file.
TEST(CheckAssetFolder, ListsTheFaultsOfEveryKindOfFile) {
  RegisterDataTestTypes();
  TempFolder dir;
  // The missing level is a fault of build.json, the file that names it, and is reported once
  // there.
  dir.Write("build.json", R"({"scenes": ["levels/good.json", "levels/missing.json"]})");
  // Refers to an asset and a template that are both correct, so it must add no fault of its own.
  dir.Write("levels/good.json", R"({"objects": [{"name": "A",
    "components": [{"type": "TestRig", "settings": "asset:upgrades/power",
                    "prefab": "template:templates/coin"}]}]})");
  // Absent from build.json but still checked, so a level under construction shows its faults
  // before it is listed.
  dir.Write("levels/unlisted.json", R"({"objects": [{"name": "U", "colour": 1}]})");
  dir.Write("templates/coin.json", R"({"name": "Coin", "components": [{"type": "TestPart"}]})");
  dir.Write("templates/broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
  dir.Write("upgrades/power.json", R"({"type": "TestSettings", "power": 2})");
  dir.Write("upgrades/bad.json", R"({"type": "TestSettings", "power": "lots"})");
  dir.Write("samples/s.json", R"({"objects": [{"name": "S", "template": "templates/nope"}]})");
  dir.Write("fonts/metrics.json", R"({"ascent": 12})");  // not an asset: not checked
  // Lies directly in the root folder, outside the named subfolders, and is checked all the same.
  dir.Write("notes.json", "not json");

  // Ten files are written and nine are counted: fonts/metrics.json is skipped, and
  // levels/missing.json does not exist, so it adds nothing to the number.
  CheckReport report = CheckAssetFolder(dir.str());
  EXPECT_THAT(
      report.faults,
      ::testing::UnorderedElementsAre(
          "build.json: field \"scenes[1]\": no file levels/missing.json",
          "levels/unlisted.json: object \"U\", field \"colour\": unknown key (objects have "
          "name, tag, layer, active, position, rotation, scale, components, children, "
          "template, dontDestroyOnLoad)",
          "templates/broken.json: object \"Broken\", component Nope: unknown component type",
          "upgrades/bad.json: asset TestSettings, field \"power\": expected a number, got "
          "\"lots\"",
          "samples/s.json: object \"S\", field \"template\": no file templates/nope.json",
          ::testing::StartsWith("notes.json: not JSON: ")));
  // build.json, the two level files, two templates, two assets, the sample and notes.json.
  EXPECT_EQ(report.files, 9);
}

// Runs the folder check on the project's real assets, so a typing error in one of them fails here
// and not at run time.
TEST(CheckAssetFolder, TheShippedAssetsHaveNoFaults) {
  // Engine, game and demo types must all be registered before the check, or files that use them
  // would be reported for unknown component types.
  RegisterEngineTypes();
  game::RegisterGameTypes();
  app::RegisterDemoTypes();
  CheckReport report = CheckAssetFolder(MAGPILE_ASSETS_DIR);
  EXPECT_TRUE(report.faults.empty()) << ::testing::PrintToString(report.faults);
  // Guards against passing for the wrong reason: an empty folder would have no faults either. It
  // is a lower bound, so adding assets does not break it.
  EXPECT_GE(report.files, 4);
}

}  // namespace
}  // namespace mp::test

namespace mp::test {
namespace {

using nlohmann::json;

// Every value of a document, for replacing one at a time.
void CollectValues(json& j, std::vector<json*>& out) {
  // Adds a value before its children, so index 0 is the whole document. {"a": [1, 2]} gives four
  // entries: the object, the array, 1 and 2. The pointers lead into j and hold until the document
  // is changed around them.
  out.push_back(&j);
  // True for arrays and objects; numbers, texts, booleans and null end the recursion.
  if (j.is_structured())
    for (json& child : j) CollectValues(child, out);
}

// Replaces each value of a document in turn with each of 15 others and asks the same of all
// variants: the load succeeds exactly when the check finds no fault, and a refused load leaves no
// objects.
TEST_F(SceneFaults, DamagedFilesAreRefusedWithoutCrashingOrBuildingHalfAScene) {
  // The template refers to its own child and the scene overrides one of its fields, so the damage
  // also reaches the code that merges copies.
  assets.Write("templates/rig.json", R"({"name": "Rig", "components": [{"type": "TestRig",
    "pivot": "@Rig/Arm", "numbers": [1, 2]}], "children": [{"name": "Arm",
    "components": [{"type": "TestPart", "id": 1}]}]})");
  assets.Write("upgrades/power.json", R"({"type": "TestSettings", "power": 2})");
  // Mixes settings, scene references, an asset, a template, a list of structs, an enum and a
  // colour, so that a replacement lands in many different readers.
  const json original = json::parse(R"({"settings": {"fixedStep": 0.02}, "objects": [
    {"name": "A", "tag": "T", "layer": 1, "position": [1, 2, 3], "components": [{"type": "TestRig",
      "speed": 2, "mode": "Run", "target": "@B", "part": "@B/Rig/Arm",
      "settings": "asset:upgrades/power", "prefab": "template:templates/rig",
      "path": [{"at": [1, 2, 3], "wait": 1}], "home": {"wait": 2}, "colour": "#102030"}]},
    {"name": "B", "children": [{"template": "templates/rig", "position": [0, 1, 0],
      "components": [{"type": "TestRig", "count": 5}]}]}]})");
  // Covers each JSON kind plus strings that look like references, paths or colours but lead
  // nowhere or out of the folder. 1e300 is a valid double that no float can hold.
  const json replacements[] = {nullptr,
                               1.5,
                               -1,
                               7,
                               "x",
                               "@Nope",
                               "asset:../x",
                               "template:/etc",
                               true,
                               json::array(),
                               json::array({1, 2}),
                               json::object(),
                               1e300,
                               "#zz",
                               "templates/rig"};
  // Counts the values on a throwaway copy. Equal documents are walked in the same order, so index
  // i means the same value in each later copy.
  std::vector<json*> probe;
  json copy = original;
  CollectValues(copy, probe);
  size_t count = probe.size();
  int refused = 0;
  for (size_t i = 0; i < count; ++i) {
    for (const json& r : replacements) {
      // Starts from the intact document, so exactly one value differs per variant. The pointers
      // are collected anew because those of an earlier copy point into that copy.
      json doc = original;
      std::vector<json*> values;
      CollectValues(doc, values);
      *values[i] = r;
      // A fresh world per variant keeps objects of an earlier successful load from being mistaken
      // for leftovers of a refused one.
      tw = std::make_unique<TestWorld>(1.0f / 60.0f, assets.str());
      bool built = Load(doc.dump());
      // Run on the same text as the load, so the comparison below holds check and load to one
      // verdict.
      std::vector<std::string> faults = Assets().CheckSceneText(doc.dump(), "levels/test.json");
      EXPECT_EQ(built, faults.empty()) << doc.dump();
      if (!built) {
        ++refused;
        EXPECT_TRUE(world().roots().empty()) << doc.dump();
      }
      // Also runs the variants that were accepted, since a value that loads could still do harm in
      // an update.
      tw->Frames(2);
    }
  }
  // There are 15 variants for each value, so this asks for a little over one refusal per value on
  // average. It keeps the loop from passing if nothing were refused.
  EXPECT_GT(refused, int(count));  // most damage is caught; some is harmless (a new name)
}

// Covers two ways of nesting without end: very deep text, and templates that contain each other.
TEST_F(SceneFaults, DeepNestingIsAFaultNotAStackOverflow) {
  std::string scene = R"({"objects": [)";
  // Each pass opens an object and its children list, and the next loop closes both, so the text is
  // valid JSON 500 levels deep and is refused for the limit of 64, not for its syntax.
  for (int i = 0; i < 500; ++i) scene += R"({"name": "n", "children": [)";
  for (int i = 0; i < 500; ++i) scene += "]}";
  scene += "]}";
  EXPECT_FALSE(Load(scene));
  EXPECT_TRUE(world().log.Contains("objects nested deeper than 64"));

  // Each file is shallow on its own; expanding them would go on forever. The message lists the
  // chain up to the repeated name, so the cycle is recognized as such and not reported as deep
  // nesting.
  assets.Write("templates/deep.json",
               R"({"name": "D", "children": [{"template": "templates/deep2"}]})");
  assets.Write("templates/deep2.json",
               R"({"name": "E", "children": [{"template": "templates/deep"}]})");
  EXPECT_FALSE(Load(R"({"objects": [{"template": "templates/deep"}]})"));
  EXPECT_TRUE(
      world().log.Contains("template cycle: templates/deep -> templates/deep2 -> templates/deep"));
}

}  // namespace
}  // namespace mp::test
