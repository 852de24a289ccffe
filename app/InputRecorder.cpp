/*
 * Turns each frame's input into JSON events held in memory and writes them out as a script. Record
 * compares with the frame time, pointer and stick it saw last, so unchanged values add no entry;
 * it must be called in frame order.
 */
#include "app/InputRecorder.h"

#include <fstream>

namespace mp::app {

using json = nlohmann::ordered_json;

void InputRecorder::Add(int frame, json event) {
  json entry = {{"frame", frame}};
  entry.update(event);
  events_.push_back(std::move(entry));
}

void InputRecorder::Pointer(int frame, const char* phase, vec2 at) {
  Add(frame, {{"pointer", phase}, {"at", {at.x, at.y}}});
  pointer_ = at;
}

void InputRecorder::Record(const RecordedFrame& f) {
  // dt_ starts empty, so the first frame writes its time.
  if (dt_ != f.dt) Add(f.frame, {{"dt", f.dt}});
  dt_ = f.dt;
  if (f.applied)
    for (const InputEvent& e : *f.applied) {
      if (e.kind == InputEvent::Kind::Joystick) Add(f.frame, {{"joystick", {e.axes.x, e.axes.y}}});
      if (e.kind == InputEvent::Kind::Click) Add(f.frame, {{"click", e.text}});
      if (e.kind == InputEvent::Kind::Call) Add(f.frame, {{"call", e.text}});
    }
  // The keys push the sticks while held, and back to 0 once when let go (HostInput).
  if (f.keyboardStick && (*f.keyboardStick != vec2(0) || stick_ != vec2(0)))
    Add(f.frame, {{"joystick", {f.keyboardStick->x, f.keyboardStick->y}}});
  if (f.keyboardStick) stick_ = *f.keyboardStick;

  // Unlike applied, input must not be null.
  const Input& in = *f.input;
  for (int code : in.keysDown)
    if (std::string name = KeyName(code); !name.empty()) Add(f.frame, {{"key", name}});
  // Button 0 is left out because it is written as pointer events below.
  for (int b = 1; b < 3; ++b)
    if (in.mouseDown[b]) Add(f.frame, {{"mouse", b}});
  // Scales to reference pixels: x 1000 on a 1080 wide screen becomes 500.
  vec2 at = in.pointer * (vec2(540, 960) / f.screenSize);
  bool down = in.mouseDown[0], up = in.mouseUp[0];
  if (down && up && in.mouseHeld[0]) {  // let go and pressed again within the frame
    Pointer(f.frame, "up", at);
    Pointer(f.frame, "down", at);
  } else if (down && up) {  // a press shorter than a frame
    Pointer(f.frame, "down", at);
    Pointer(f.frame, "up", at);
  } else if (down || up) {
    Pointer(f.frame, down ? "down" : "up", at);
  } else if (at != pointer_) {
    Pointer(f.frame, "move", at);
  }
}

std::string InputRecorder::Script(int frames) const {
  std::string text = "[\n";
  // Each event can end in a comma because the end entry follows, even when there are no events.
  for (const json& e : events_) text += "  " + e.dump() + ",\n";
  text += "  " + json{{"frame", frames}, {"end", true}}.dump() + "\n]\n";
  return text;
}

bool InputRecorder::Save(const std::string& path, int frames, std::string& error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Script(frames);
  // Closing flushes the buffer, so a failed write shows in the test below.
  out.close();
  if (!out) error = "cannot write " + path;
  return bool(out);
}

}  // namespace mp::app
