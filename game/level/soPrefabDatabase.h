// soPrefabDatabase: the data asset of templates and clips a level's game manager uses: the
// coin template, the music, the audio source templates of the shredder, the magnet and the
// crane's engine with its three clips, the interface click and the video-mode upgrade.
// Shared by every level for the life of the process; clips are names under assets/sounds/.
#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Fields.h"
#include "game/economy/soUpgrade.h"
#include "game/shredder/scrMoney.h"

namespace mp {

// The crane engine's source template and the clips of its start / work / stop machine.
struct EngineSpeakerStruct {
  Ref<AudioSource> speaker;    // template of the engine's source
  std::string engineStartSfx;  // played once when the crane starts working
  std::string engineWorkSfx;   // looped while it works
  std::string engineStopSfx;   // played once when it stops

  void VisitFields(FieldVisitor& v) {
    v("speaker", speaker);
    v.FileField("engineStartSfx", engineStartSfx, AssetFolder::Sounds);
    v.FileField("engineWorkSfx", engineWorkSfx, AssetFolder::Sounds);
    v.FileField("engineStopSfx", engineStopSfx, AssetFolder::Sounds);
  }
};

class soPrefabDatabase : public Asset {
 public:
  Ref<scrMoney> coinTemp;              // template copied into the coin pool
  std::string backgroundVoice;         // the music clip
  Ref<AudioSource> shredderSpeaker;    // template of the shredder's source
  Ref<AudioSource> magnetHoldSpeaker;  // template of the magnet-hold source
  EngineSpeakerStruct engineSpeaker;
  std::string uiSound;          // clip of the interface click
  Ref<soUpgrade> videoUpgrade;  // bought on each primary click in video mode

  void VisitFields(FieldVisitor& v) override {
    v("coinTemp", coinTemp);
    v.FileField("backgroundVoice", backgroundVoice, AssetFolder::Sounds);
    v("shredderSpeaker", shredderSpeaker);
    v("magnetHoldSpeaker", magnetHoldSpeaker);
    v("engineSpeaker", engineSpeaker);
    v.FileField("uiSound", uiSound, AssetFolder::Sounds);
    v("videoUpgrade", videoUpgrade);
  }
};

}  // namespace mp
