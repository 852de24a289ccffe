/*
 * Gives the level props their behaviour: animation triggers and one-shot sounds, a push for
 * touching objects, a steady spin, the mouse cursor and a grid of cubes. The props keep no state
 * in common; each works on its own fields and on the world it lives in. Cursor setup reads the
 * image size from the file before it can place the hotspot, and the grid builder checks its values
 * before it creates anything. The registration at the end ties each type to its name and exposes
 * the grid builder as an operation.
 */
#include "game/props/props.h"

#include <cstdio>
#include <cstring>

#include "engine/core/AssetFiles.h"
#include "engine/data/data.h"
#include "engine/physics/physics.h"
#include "game/junk/scrJunk.h"
#include "game/props/CubeGrid.h"
#include "game/props/MouseManager.h"
#include "game/props/Rotate.h"
#include "game/props/conveyorBand.h"
#include "game/props/scrCubeLevelCreator.h"
#include "game/props/scrPlayer.h"

namespace mp {

// --- scrPlayer

void scrPlayer::VisitFields(FieldVisitor& v) {
  v.FileList("soundEffects", soundEffects, AssetFolder::Sounds);
  v("speaker", speaker);
  v("anim", anim);
}

void scrPlayer::Win() {
  if (anim) anim->SetTrigger("Win");
}

void scrPlayer::Lose() {
  if (anim) anim->SetTrigger("Lose");
}

void scrPlayer::PlaySoundEffect(int _soundId) {
  // The range is checked while the id is still signed, so a negative id never reaches the size_t
  // cast as a huge index.
  if (!speaker || _soundId < 0 || _soundId >= int(soundEffects.size())) return;
  speaker->PlayOneShot(soundEffects[size_t(_soundId)], 1);
}

// --- conveyorBand

void conveyorBand::OnContactStay(const Contact& contact) {
  if (!contact.gameObject || !contact.gameObject->CompareTag("gold")) return;
  // One call moves the object by one fixed step: speed 2 with a step of 0.02 s shifts it 0.04
  // units.
  contact.gameObject->transform().Translate(vec3(1, 0, 0) * world().time.fixedDeltaTime * speed);
}

// --- Rotate

void Rotate::OnUpdate() {
  vec3 degrees = eulerAngles * speed * world().time.deltaTime;
  // The comparison is bitwise, so a mere 0 against -0 costs one extra conversion and nothing else.
  if (!turnKnown_ || std::memcmp(&degrees, &turnDegrees_, sizeof degrees) != 0) {
    turnDegrees_ = degrees;
    turn_ = EulerToQuat(degrees);
    turnKnown_ = true;
  }
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // its parent's.
  transform().SetLocalRotation(transform().localRotation() * turn_);
}

// --- MouseManager

namespace {

// Width and height from a PNG's header (the IHDR chunk), or false when it is not a PNG.
bool PngSize(const std::string& path, int& width, int& height) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char h[24];
  // A file shorter than 24 bytes fails here, before any header byte is looked at.
  bool ok = std::fread(h, 1, sizeof h, f) == sizeof h && h[0] == 0x89 && h[1] == 'P' &&
            h[2] == 'N' && h[3] == 'G' && h[12] == 'I' && h[13] == 'H' && h[14] == 'D' &&
            h[15] == 'R';
  std::fclose(f);
  if (!ok) return false;
  auto be32 = [&](int at) {
    // Big-endian: bytes 0, 0, 1, 0 give 256. A size with the top bit set turns negative and is
    // refused below.
    return int((unsigned(h[at]) << 24) | (unsigned(h[at + 1]) << 16) | (unsigned(h[at + 2]) << 8) |
               unsigned(h[at + 3]));
  };
  width = be32(16);
  height = be32(20);
  return width > 0 && height > 0;
}

}  // namespace

vec2 MouseManager::Hotspot(int width, int height) {
  return vec2(float(width) / 2.5f, float(height / 6));
}

void MouseManager::OnStart() {
  int width = 0, height = 0;
  std::string problem;
  std::filesystem::path file = FindAssetFile(Assets().root() + "/textures", cursorTexture, ".png",
                                             "assets/textures", problem);
  if (file.empty() || !PngSize(file.string(), width, height)) {
    LogLine("MouseManager on \"" + gameObject().name + "\": field \"cursorTexture\": no PNG " +
            "texture \"" + cursorTexture + "\" under textures/; the cursor is left as it is");
    return;
  }
  SetCursor(cursorTexture, Hotspot(width, height), cursorMode);
}

// --- scrCubeLevelCreator

namespace {

// Counts the object itself and all its descendants: a cube with two childless children gives 3.
int64_t ObjectsIn(const Transform& t) {
  int64_t n = 1;
  for (const Transform* child : t.children()) n += ObjectsIn(*child);
  return n;
}

}  // namespace

std::string scrCubeLevelCreator::Refusal() const {
  // Must come first, since the count below dereferences the template.
  if (!cubeTemp) return "field \"cubeTemp\" is not set";
  return cubes::Refusal(offset, cubeSize, ObjectsIn(cubeTemp->transform()));
}

// Cubes from an earlier call stay, so a second call adds another full grid.
int scrCubeLevelCreator::CreateCubes() {
  if (std::string why = Refusal(); !why.empty()) {
    LogLine("scrCubeLevelCreator on \"" + gameObject().name + "\": " + why + "; no cubes created");
    return 0;
  }
  World& w = world();
  const GameObject& source = *cubeTemp;
  vec3 origin = transform().position();
  quat unrotated(1, 0, 0, 0);
  int made = 0;
  cubes::ForEachPlace(offset, cubeSize, [&](int, vec3 at) {
    GameObject& a = w.Instantiate(source, origin + at, unrotated, &transform());
    // Copied from the template under the new cube, after the cube's own children.
    GameObject& b = w.Instantiate(source, &a.transform());
    b.transform().SetLocalPosition(cubes::kStandStillPosition);
    b.transform().SetLocalEulerAngles(cubes::kStandStillRotation);
    // Scale is inherited: a template scale of 2 kept here would show the copy at 4.
    b.transform().SetLocalScale(cubes::kStandStillScale);
    std::vector<Component*> dropped;
    for (auto& c : b.components())
      if (cubes::StandStillDrops(c->typeName())) dropped.push_back(c.get());
    // Destroyed only after the walk, so the component list is not changed while it is being
    // iterated.
    for (Component* c : dropped) w.Destroy(*c);
    b.SetActive(false);
    ++made;
  });
  return made;
}

void RegisterPropsTypes() {
  Types().Add<scrPlayer>("scrPlayer");
  Types().Add<conveyorBand>("conveyorBand");
  Types().Add<Rotate>("Rotate");
  Types().Add<MouseManager>("MouseManager");
  Types()
      .Add<scrCubeLevelCreator>("scrCubeLevelCreator")
      .Operation("CreateCubes", [](scrCubeLevelCreator& c) { c.CreateCubes(); });
}

}  // namespace mp
