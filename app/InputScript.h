// Input scripts for headless runs: a JSON list of events, each at a frame ("frame": 30, the
// first frame is 0) or a game time ("time": 1.5, seconds), that set the joystick axes, press a
// key or a mouse button, click an interface object by its path, or call a registered
// operation ("scrGameManager.OnVideoSuccess"). The parser checks the whole script before the
// run starts; the InputPlayer owns the parsed events and applies them frame by frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace mp::app {

struct InputEvent {
  enum class Kind { Joystick, Key, Mouse, Click, Call };
  size_t index = 0;  // its place in the script, from 0, for messages
  Kind kind = Kind::Key;
  int frame = -1;    // applies at the start of this frame, or
  double time = -1;  // at the start of the first frame whose game time has reached this
  vec2 axes{0};      // Joystick: horizontal, vertical in [-1, 1]
  int code = 0;      // Key: the key code (Input.h); Mouse: the button 0..2
  std::string text;  // Click: the object's path; Call: "Type.Operation"
};

// The events of a script, or nothing with `error` naming the event ("event 3: ...").
std::optional<std::vector<InputEvent>> ParseInputScript(std::string_view json, std::string& error);

// A key's code by its script name: a letter or digit ("e", "7"), "space", "escape",
// "return", "left", "right", "up", "down", "f1"; -1 for an unknown name.
int KeyCodeFromName(std::string_view name);

class InputPlayer {
 public:
  explicit InputPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}

  // Call at the start of each frame, after Input::BeginFrame and before World::Frame:
  // releases what the last frame pressed, then applies every event that is due. Targets
  // that are missing are logged ("input: ...") and skipped.
  void BeginFrame(World& world, int frame);
  // Adds an event after the script's own (the autoplay bot feeds its input this way).
  void Queue(InputEvent e) {
    if (finished()) {  // nothing left to apply: start a fresh list so it stays short
      events_.clear();
      done_.clear();
      applied_ = 0;
    }
    events_.push_back(std::move(e));
    done_.push_back(false);
  }
  bool finished() const { return applied_ == events_.size(); }
  size_t pending() const { return events_.size() - applied_; }

 private:
  void Apply(World& world, const InputEvent& e);

  std::vector<InputEvent> events_;
  std::vector<bool> done_ = std::vector<bool>(events_.size(), false);
  size_t applied_ = 0;
  std::vector<int> heldKeys_;
  std::vector<int> heldButtons_;
};

}  // namespace mp::app
