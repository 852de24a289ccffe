#include "engine/sequence/Sequence.h"

#include <algorithm>

namespace mp {
namespace {
constexpr double kTimeEpsilon = 1e-6;
// Made ready when a world starts: the free frames of each size class up to kReservedBytes and
// the places in the running list, so that sequences started in play take nothing from the heap.
constexpr size_t kReservedBytes = 512;
constexpr size_t kReservedFrames = 4;
constexpr size_t kReservedRunning = 16;
}  // namespace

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

Sequences::Sequences(World& world) : world_(world) {
  if (BlockPool* frames = ThreadPool<Sequence>()) frames->Reserve(kReservedBytes, kReservedFrames);
  running_.reserve(kReservedRunning);
}

Sequences::~Sequences() {
  for (auto& r : running_)
    if (r.h) r.h.destroy();
}

SequenceHandle Sequences::Start(Component& owner, Sequence body) {
  // Ownership of the coroutine frame passes here, so each path below must destroy it or list it.
  auto h = body.release();
  if (!h) return {};
  if (!owner.gameObject().activeInHierarchy()) {
    h.destroy();
    world_.log.Write("sequence: \"" + owner.gameObject().name +
                     "\" is hidden; a sequence of its does not start");
    return {};
  }
  uint32_t id = nextId_++;
  // Listed before its first run, so that hiding or stopping it from inside reaches it.
  running_.push_back({id, owner.handle(), h});
  Step(running_.size() - 1);
  Sweep();
  return {id};
}

void Sequences::Step(size_t i) {
  auto h = running_[i].h;
  running_[i].executing = true;
  h.promise().wake = Sequence::Wake::None;
  ++depth_;
  h.resume();
  --depth_;
  Running& r = running_[i];  // the list may have grown meanwhile; places stay
  r.executing = false;
  // A finished body stays suspended at its final point, so its frame still has to be destroyed
  // explicitly.
  if (r.stopped || h.promise().done) {
    r.stopped = true;
    StopEntry(i);
  }
}

void Sequences::StopEntry(size_t i) {
  Running& r = running_[i];
  r.stopped = true;
  if (r.executing || !r.h) return;  // a running body ends at its next wait (Step)
  auto h = r.h;
  // Cleared before the destroy, so a destructor that stops this same sequence finds null and
  // cannot destroy the frame twice.
  r.h = {};
  ++depth_;  // its locals' destructors may start or stop sequences
  h.destroy();
  --depth_;
}

void Sequences::Sweep() {
  if (depth_ > 0) return;
  std::erase_if(running_, [](const Running& r) { return r.stopped && !r.executing; });
}

size_t Sequences::Find(uint32_t id) const {
  for (size_t i = 0; i < running_.size(); ++i)
    if (running_[i].id == id && !running_[i].stopped) return i;
  return kNone;
}

void Sequences::Stop(SequenceHandle s) {
  if (size_t i = Find(s.id); i != kNone) StopEntry(i);
  Sweep();
}

void Sequences::StopAll(const Component& owner) {
  Handle o = owner.handle();
  // The size is read again on each turn, so a sequence that a destructor starts for the same owner
  // is stopped too.
  for (size_t i = 0; i < running_.size(); ++i)
    if (running_[i].owner == o && !running_[i].stopped) StopEntry(i);
  Sweep();
}

bool Sequences::IsRunning(SequenceHandle s) const {
  return s && Find(s.id) != kNone;
}

size_t Sequences::runningCount() const {
  return size_t(
      std::count_if(running_.begin(), running_.end(), [](const Running& r) { return !r.stopped; }));
}

void Sequences::Resume(bool endOfFrame) {
  const int frame = world_.time.frameCount;
  const double now = world_.time.time;
  ++depth_;  // entries keep their places for the whole pass
  // Only the sequences present now; ones started while resuming wait for the next pass.
  const size_t n = running_.size();
  for (size_t i = 0; i < n; ++i) {
    // These references are used only before Step or StopEntry, since either may grow the vector
    // and move its entries.
    const Running& r = running_[i];
    if (r.stopped || r.executing) continue;
    const auto& p = r.h.promise();
    bool due = false;
    switch (p.wake) {
      case Sequence::Wake::Seconds:
        // A zero-second wait begun in frame 10 is therefore not due before frame 11.
        due = !endOfFrame && frame > p.frameArmed && p.due <= now + kTimeEpsilon;
        break;
      case Sequence::Wake::NextFrame:
        due = !endOfFrame && frame > p.frameArmed;
        break;
      case Sequence::Wake::EndOfFrame:
        due = endOfFrame;
        break;
      case Sequence::Wake::None:
        break;
    }
    if (!due) continue;
    if (!dynamic_cast<Component*>(Handles().Get(r.owner)))
      StopEntry(i);
    else
      Step(i);
  }
  --depth_;
  Sweep();
}

void Sequences::OnActivityChanged(Component& c, bool active) {
  // A component switched off while its object stays active keeps its sequences.
  if (!active && !c.gameObject().activeInHierarchy()) StopAll(c);
}

void Sequences::OnScheduledPhase() {
  Resume(false);
}
void Sequences::OnEndOfFrame() {
  Resume(true);
}

Sequences& SequenceSystem() {
  return *World::Current().GetSystem<Sequences>();
}

}  // namespace mp
