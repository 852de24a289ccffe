#include "engine/sequence/Sequence.h"

#include <algorithm>

namespace mp {
namespace {
constexpr double kTimeEpsilon = 1e-6;
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (h_) h_.destroy();
    h_ = other.h_;
    other.h_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

void WaitSeconds::await_suspend(Sequence::handle_type h) const {
  auto& p = h.promise();
  p.wake = Sequence::Wake::Seconds;
  p.due = World::Current().time.time + seconds;
  p.frameArmed = World::Current().time.frameCount;
}

void NextFrame::await_suspend(Sequence::handle_type h) const {
  h.promise().wake = Sequence::Wake::NextFrame;
  h.promise().frameArmed = World::Current().time.frameCount;
}

void EndOfFrame::await_suspend(Sequence::handle_type h) const {
  h.promise().wake = Sequence::Wake::EndOfFrame;
  h.promise().frameArmed = World::Current().time.frameCount;
}

Sequences::~Sequences() {
  for (auto& r : running_) r.h.destroy();
}

SequenceHandle Sequences::Start(Component& owner, Sequence body) {
  auto h = body.release();
  if (!h) return {};
  uint32_t id = nextId_++;
  h.resume();
  if (h.promise().done) {
    h.destroy();
    return {id};  // already finished: the handle reads as not running
  }
  running_.push_back({id, owner.handle(), h});
  return {id};
}

void Sequences::Stop(SequenceHandle s) {
  auto it = std::find_if(running_.begin(), running_.end(),
                         [&](const Running& r) { return r.id == s.id; });
  if (it == running_.end()) return;
  auto h = it->h;
  running_.erase(it);
  h.destroy();
}

void Sequences::StopAll(const Component& owner) {
  Handle o = owner.handle();
  std::vector<Sequence::handle_type> dead;
  std::erase_if(running_, [&](const Running& r) {
    if (r.owner != o) return false;
    dead.push_back(r.h);
    return true;
  });
  for (auto h : dead) h.destroy();
}

bool Sequences::IsRunning(SequenceHandle s) const {
  return s && std::any_of(running_.begin(), running_.end(),
                          [&](const Running& r) { return r.id == s.id; });
}

void Sequences::Resume(bool endOfFrame) {
  const int frame = world_.time.frameCount;
  const double now = world_.time.time;
  // Only the sequences present now; ones started while resuming wait for the next pass.
  std::vector<uint32_t> ids;
  ids.reserve(running_.size());
  for (auto& r : running_) ids.push_back(r.id);
  for (uint32_t id : ids) {
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const Running& r) { return r.id == id; });
    if (it == running_.end()) continue;
    auto& p = it->h.promise();
    bool due = false;
    switch (p.wake) {
      case Sequence::Wake::Seconds: due = !endOfFrame && p.due <= now + kTimeEpsilon; break;
      case Sequence::Wake::NextFrame: due = !endOfFrame && frame > p.frameArmed; break;
      case Sequence::Wake::EndOfFrame: due = endOfFrame; break;
      case Sequence::Wake::None: break;
    }
    if (!due) continue;
    auto* owner = dynamic_cast<Component*>(Handles().Get(it->owner));
    if (!owner) {
      Stop({id});
      continue;
    }
    auto h = it->h;
    p.wake = Sequence::Wake::None;
    h.resume();
    if (h.promise().done) Stop({id});
  }
}

void Sequences::OnActivityChanged(Component& c, bool active) {
  if (!active && !c.gameObject().activeInHierarchy()) StopAll(c);
}

void Sequences::OnScheduledPhase() { Resume(false); }
void Sequences::OnEndOfFrame() { Resume(true); }

Sequences& SequenceSystem() { return *World::Current().GetSystem<Sequences>(); }

}  // namespace mp
