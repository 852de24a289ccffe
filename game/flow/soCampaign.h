// soCampaign: the data asset naming the campaign's levels for the player: for each scene of
// the build (by its file stem), the place and the machine worked there, and the build index
// the game loops back to after the last level. Read by the menu's campaign strip and the win
// panel's "next" line; it changes no rule. Shared for the life of the process
// (assets/data/campaign.json).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"

namespace mp {

class World;

struct CampaignLevelStruct {
  std::string scene;    // the build list's scene name ("loop_tyre_rows")
  std::string place;    // shown to the player ("TYRE ROWS")
  std::string machine;  // "CRANE", "WRECKING BALL" or "FORKLIFT"

  void VisitFields(FieldVisitor& v) {
    v("scene", scene);
    v("place", place);
    v("machine", machine);
  }
};

class soCampaign : public Asset {
 public:
  std::vector<CampaignLevelStruct> levels;
  int loopStart = 3;  // build index played after the last level

  void VisitFields(FieldVisitor& v) override {
    v("levels", levels);
    v("loopStart", loopStart);
  }

  // The entry of a scene by name, or nullptr.
  const CampaignLevelStruct* Find(const std::string& scene) const;
  // The build index played after `index` in a build of `count` scenes (the loop after the
  // last one; a build too short for the loop starts over from 0).
  int NextIndex(int index, int count) const;
  // "NEXT: WRECKING BALL - WRECKING LANE" for the level after the current one of `world`;
  // empty when the build or the campaign does not know it.
  std::string NextLine(const World& world) const;

  // The shipped campaign (data/campaign), or nullptr when it is missing or refused.
  static const soCampaign* Load();
};

}  // namespace mp
