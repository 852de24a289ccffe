// Input scripts for headless and window runs: a JSON list of events, each at a frame ("frame":
// 30, the first frame is 0) or a game time ("time": 1.5, seconds), that set the joystick axes,
// press a key or a mouse button, click an interface object by its path, call a registered
// operation ("scrGameManager.OnVideoSuccess"), move the pointer ("pointer": "down" / "move" /
// "up", "on" an interface object's centre and/or "at" reference pixels of a 540 x 960 screen),
// save a screenshot of the frame ("screenshot": "shots/menu.png", under the folder the run
// was started in), set a headless run's frame time from this frame on ("dt": 0.0167, seconds)
// or end the run before this frame ("end": true). The parser checks the whole
// script before the run starts; the InputPlayer owns the parsed events and applies them frame
// by frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ReferenceScreen.h"
#include "engine/core/World.h"

namespace mp::app {

struct InputEvent {
  enum class Kind { Joystick, Key, Mouse, Click, Call, Pointer, Screenshot, FrameTime, End };
  enum class Phase { Down, Move, Up };
  size_t index = 0;  // its place in the script, from 0, for messages
  Kind kind = Kind::Key;
  int frame = -1;    // applies at the start of this frame, or
  double time = -1;  // at the start of the first frame whose game time has reached this
  vec2 axes{0};      // Joystick: horizontal, vertical in [-1, 1]; Pointer: "at" (see above)
  int code = 0;      // Key: the key code (Input.h); Mouse: the button 0..2
  Phase phase = Phase::Down;  // Pointer
  double seconds = 0;         // FrameTime: seconds per frame, in (0, 1]
  std::string text;           // Click, Pointer "on": the object's path; Call: "Type.Operation";
                              // Screenshot: the PNG file
  bool scripted = false;      // read from a script (not queued by the autoplay bot)
};

// The events of a script, or nothing with `error` naming the event ("event 3: ...").
std::optional<std::vector<InputEvent>> ParseInputScript(std::string_view json, std::string& error);
// The events of the script file at `path`, read as a data file is (regular files only, at most
// 16 MiB); nothing, with `error` saying why, when it cannot be read or parsed.
std::optional<std::vector<InputEvent>> LoadInputScript(const std::string& path, std::string& error);

// A key's code by its script name: a letter or digit ("e", "7"), "space", "escape",
// "return", "left", "right", "up", "down", "f1"; -1 for an unknown name.
int KeyCodeFromName(std::string_view name);
// The script name of a key code ("e", "space", "left"), or "" for a code without one.
std::string KeyName(int code);

// Where pointer and screenshot events go. A window host turns the pointer into the platform's
// own events so they take the player's path; without hooks the pointer goes straight to the
// World's input (mouse button 0) and screenshots are refused with a log line.
struct InputHooks {
  vec2 screenSize = kReferenceScreen;                    // pixels of the drawn frame
  std::function<void(InputEvent::Phase, vec2)> pointer;  // a pixel of the drawn frame
  std::function<void(const std::string&)> screenshot;    // after this frame is drawn
};

class InputPlayer {
 public:
  explicit InputPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}

  void SetHooks(InputHooks hooks) { hooks_ = std::move(hooks); }
  // The screenshots asked for by the events of the frame just begun, taken by the host after
  // it has drawn that frame.
  std::vector<std::string> TakeScreenshots() { return std::exchange(screenshots_, {}); }

  // Call at the start of each frame, after Input::BeginFrame and before World::Frame:
  // releases what the last frame pressed, then applies every event that is due. Targets
  // that are missing are logged ("input: ...") and skipped; a script's are counted in
  // failedCount().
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
  // True once an "end" event fell due: the host runs no more frames.
  bool ended() const { return ended_; }
  // The frame time the "dt" events set for frame `frame` (those due by its start included),
  // for hosts on a fixed frame time, which need it before the frame's BeginFrame.
  std::optional<float> FrameTimeAt(const World& world, int frame) const;
  // The events applied by the last BeginFrame, in order (a recorder copies them).
  const std::vector<InputEvent>& applied() const { return appliedNow_; }
  // Script events that could not be carried out (a missing object, operation or joystick).
  int failedCount() const { return failed_; }
  size_t pending() const { return events_.size() - applied_; }

 private:
  void Apply(World& world, const InputEvent& e);
  void ApplyPointer(World& world, const InputEvent& e);
  void Fail(World& world, const InputEvent& e, const std::string& why);

  std::vector<InputEvent> events_;
  std::vector<bool> done_ = std::vector<bool>(events_.size(), false);
  size_t applied_ = 0;
  std::vector<int> heldKeys_;
  std::vector<int> heldButtons_;
  InputHooks hooks_;
  std::vector<std::string> screenshots_;
  std::vector<InputEvent> appliedNow_;
  std::optional<float> frameTime_;
  bool ended_ = false;
  int failed_ = 0;
};

}  // namespace mp::app
