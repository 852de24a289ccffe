#include "game/forklift/scrForkLiftPalet.h"

#include <algorithm>

#include "game/flow/scrGameManager.h"
#include "game/forklift/JunkLinks.h"

namespace mp {

namespace {

bool Has(const std::vector<Ref<scrJunk>>& list, const scrJunk* junk) {
  return std::any_of(list.begin(), list.end(), [&](const Ref<scrJunk>& r) { return r == junk; });
}

bool GameIsOver() {
  return scrGameManager::manager && scrGameManager::manager->isGameOver;
}

}  // namespace

void scrForkLiftPalet::VisitFields(FieldVisitor& v) {
  v("junkPositionParent", junkPositionParent);
  v("junks", junks);
  v("takedJunk", takedJunk);
}

bool scrForkLiftPalet::IsListed(const scrJunk* junk) const {
  return Has(junks, junk);
}
bool scrForkLiftPalet::IsTaken(const scrJunk* junk) const {
  return Has(takedJunk, junk);
}

scrJunk* scrForkLiftPalet::JunkOf(Collider& other) {
  if (GameIsOver() || !other.gameObject().CompareTag("Junk")) return nullptr;
  // A "Junk" collider without a junk item is a level fault; it is left alone.
  return other.gameObject().GetComponent<scrJunk>();
}

void scrForkLiftPalet::OnTriggerEnter(Collider& other) {
  scrJunk* junk = JunkOf(other);
  if (!junk || forklift::IsHold(*junk) || IsListed(junk) || IsTaken(junk)) return;
  junks.push_back(junk);
}

void scrForkLiftPalet::OnTriggerExit(Collider& other) {
  scrJunk* junk = JunkOf(other);
  // Taken items are never removed, so the taken ones stay the first entries of `junks`.
  if (!junk || forklift::IsHold(*junk) || !IsListed(junk) || IsTaken(junk)) return;
  junks.erase(std::find(junks.begin(), junks.end(), Ref<scrJunk>(junk)));
}

}  // namespace mp
