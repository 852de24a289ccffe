// soPrefabDatabase: the data asset of templates and clips a level's game manager uses
// (audio source templates, the interface click, the coin, the video-mode upgrade). Shared by
// every level for the life of the process. Stand-in: only the fields level start-up and the
// frame step read; the audio work adds the music and engine clips.
#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Fields.h"
#include "game/economy/soUpgrade.h"
#include "game/shredder/scrMoney.h"

namespace mp {

struct EngineSpeakerStruct {
  Ref<AudioSource> speaker;  // template of the crane engine's source

  void VisitFields(FieldVisitor& v) { v("speaker", speaker); }
};

class soPrefabDatabase : public Asset {
 public:
  Ref<scrMoney> coinTemp;              // template copied into the coin pool
  Ref<AudioSource> shredderSpeaker;    // template of the shredder's source
  Ref<AudioSource> magnetHoldSpeaker;  // template of the magnet-hold source
  EngineSpeakerStruct engineSpeaker;
  std::string uiSound;          // clip of the interface click, under assets/sounds/
  Ref<soUpgrade> videoUpgrade;  // bought on each primary click in video mode

  void VisitFields(FieldVisitor& v) override {
    v("coinTemp", coinTemp);
    v("shredderSpeaker", shredderSpeaker);
    v("magnetHoldSpeaker", magnetHoldSpeaker);
    v("engineSpeaker", engineSpeaker);
    v("uiSound", uiSound);
    v("videoUpgrade", videoUpgrade);
  }
};

}  // namespace mp
