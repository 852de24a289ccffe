// Every shipped level builds the same world whichever way its templates come: read from their
// files for each instance, copied from the library's parsed templates on a first (cold) load,
// and again on a load over the level itself (warm, a retry), field for field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Loader.h"
#include "game/Register.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"
#include "support/TestWorld.h"
#include "support/WorldDump.h"

namespace mp::test {
namespace {

const std::string kAssets =
    (std::filesystem::path(MAGPILE_FIXTURES_DIR).parent_path().parent_path() / "assets").string();

// The first few differences of two dumps, as JSON patch steps with the objects they are in.
std::string Differences(const nlohmann::json& a, const nlohmann::json& b) {
  nlohmann::json patch = nlohmann::json::diff(a, b);
  std::string out;
  for (size_t i = 0; i < patch.size() && i < 5; ++i) {
    std::string path = patch[i]["path"];
    size_t index = std::stoul(path.substr(1, path.find('/', 1)));
    out += patch[i].dump() + (index < a.size() ? " in " + a[index]["path"].dump() : "") + "\n";
  }
  return out;
}

class ShippedLevelLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    game::RegisterGameTypes();
  }
  void TearDown() override {
    tw_.reset();
    Assets().impl().keepParsedTemplates = true;
    Assets().SetRoot("");
  }
  // A fresh engine and library, as the game starts.
  void Start() {
    tw_.reset();
    scrGameManager::ResetStaticState();
    scrCanvasManager::manager = nullptr;
    Assets().SetRoot(kAssets);
    tw_ = std::make_unique<TestWorld>(1.0f / 60.0f, kAssets);
    ASSERT_TRUE(InstallSceneBuilder(tw_->world()));
  }
  // The objects after a load, their roots in name order: an object kept from the last load
  // (the music's speaker) stays first among the roots.
  nlohmann::json Loaded(int index) {
    EXPECT_TRUE(tw_->world().LoadSceneNow(index));
    std::vector<Transform*> roots = tw_->world().roots();
    std::stable_sort(roots.begin(), roots.end(), [](Transform* a, Transform* b) {
      return a->gameObject().name < b->gameObject().name;
    });
    nlohmann::json dump = nlohmann::json::array();
    for (Transform* root : roots) DumpObject(root->gameObject(), "", dump);
    return dump;
  }
  std::unique_ptr<TestWorld> tw_;
};

TEST_F(ShippedLevelLoad, KeptTemplatesBuildTheSameWorldColdAndWarm) {
  Start();
  const int levels = tw_->world().sceneCount();
  ASSERT_GT(levels, 0);
  for (int i = 0; i < levels; ++i) {
    Start();
    Assets().impl().keepParsedTemplates = false;
    nlohmann::json read = Loaded(i);
    Start();
    Assets().impl().keepParsedTemplates = true;
    nlohmann::json cold = Loaded(i);
    nlohmann::json warm = Loaded(i);
    ASSERT_GT(read.size(), 100u);
    EXPECT_EQ(Differences(read, cold), "") << "level " << i << ", cold";
    EXPECT_EQ(Differences(read, warm), "") << "level " << i << ", warm";
  }
}

}  // namespace
}  // namespace mp::test
