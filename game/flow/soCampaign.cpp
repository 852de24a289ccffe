#include "game/flow/soCampaign.h"

#include <filesystem>

#include "engine/core/World.h"
#include "engine/data/data.h"

namespace mp {

const CampaignLevelStruct* soCampaign::Find(const std::string& scene) const {
  for (const CampaignLevelStruct& level : levels)
    if (level.scene == scene) return &level;
  return nullptr;
}

int soCampaign::NextIndex(int index, int count) const {
  if (index < count - 1) return index + 1;
  return loopStart >= 0 && loopStart < count ? loopStart : 0;
}

std::string soCampaign::NextLine(const World& world) const {
  const std::vector<SceneInfo>& build = world.buildList();
  int count = int(build.size());
  int index = world.activeSceneIndex();
  if (index < 0 || index >= count) return "";
  const CampaignLevelStruct* next = Find(build[size_t(NextIndex(index, count))].name);
  if (!next) return "";
  const CampaignLevelStruct* now = Find(build[size_t(index)].name);
  // A new machine is the news; on the same machine, the place is.
  if (!now || now->machine != next->machine) return "NEXT: " + next->machine + " - " + next->place;
  return "NEXT: " + next->place;
}

const soCampaign* soCampaign::Load() {
  // A build without the file (tests' own assets) names no levels, quietly.
  std::error_code ec;
  if (!std::filesystem::exists(Assets().root() + "/data/campaign.json", ec)) return nullptr;
  return Assets().Get<soCampaign>("data/campaign");
}

}  // namespace mp
