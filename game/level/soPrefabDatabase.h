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
#include "game/ui/LevelAudio.h"

namespace mp {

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
