// The input recorder behind `--record FILE.json`: fed once per frame with the input the host
// sampled for it (just before World::Frame), it writes the session as an input script that
// `magpile run --input FILE.json` replays headless to the same end state. Each frame becomes
// its frame time ("dt", written when it changes), the pointer ("pointer" down / move / up
// "at" reference pixels), the keys and mouse buttons that went down, the keyboard's stick
// ("joystick") and the clicks, calls and stick moves a script or the bot applied; the last
// entry ends the run ("end"). The replay is exact for the 540 x 960 reference screen and the
// same settings store and seed. The recorder owns the events until it writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "engine/core/Input.h"

namespace mp::app {

struct RecordedFrame {
  int frame = 0;
  float dt = 0;                              // the seconds World::Frame is given
  const Input* input = nullptr;              // the World's input, sampled for this frame
  vec2 screenSize{540, 960};                 // pixels of the drawn frame
  const std::vector<InputEvent>* applied{};  // what the input player applied, or nullptr
  std::optional<vec2> keyboardStick;         // the keys' stick axes in window runs
};

class InputRecorder {
 public:
  void Record(const RecordedFrame& f);
  // The script so far, one event a line, ending before frame `frames`.
  std::string Script(int frames) const;
  // Writes Script(frames) to `path`; false with `error` set when the file cannot be written.
  bool Save(const std::string& path, int frames, std::string& error) const;

 private:
  void Add(int frame, nlohmann::ordered_json event);
  void Pointer(int frame, const char* phase, vec2 at);

  std::vector<nlohmann::ordered_json> events_;
  std::optional<float> dt_;  // the frame time last written
  vec2 pointer_{0};          // reference pixels, as last written
  vec2 stick_{0};            // the keyboard's stick as last written
};

}  // namespace mp::app
