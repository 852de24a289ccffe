// The window host: `magpile play`. Opens a resizable portrait window (SDL2 + GL ES 3.0),
// loads the level and runs the engine's frames on the real frame time, capped at the
// World's target frame rate, drawing each with the renderer; mouse, touch and keys go to the
// World's input. F1 shows the developer overlay. Closing the window runs the quit step.
#pragma once

#include <memory>

#include "app/HostOptions.h"

namespace mp {
class Engine;
}

namespace mp::app {

// The window host for a loop that belongs to someone else (a browser's animation frame):
// Open, then Tick once per frame until it answers false, then Finish (the quit step and the
// probes). Owns the engine, the window, the renderer and the frame driver.
class WindowSession {
 public:
  // Null when the session cannot start; `exitCode` says why (as RunWindow's).
  static std::unique_ptr<WindowSession> Open(const HostOptions& options, int& exitCode);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // One frame; false once the window closed or the run's limit was reached. With `pace` it
  // sleeps out the rest of the frame at the World's target rate.
  bool Tick(bool pace);
  // With HostOptions::soundsLater: the sound files are in place; opens the sound device
  // and plays the looping sounds that waited for them (the music).
  void SoundsArrived();
  // The quit step, then the probes; the exit code.
  int Finish();
  Engine& engine();

 private:
  WindowSession();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Exit codes: 0 closed; 1 the window, the build list or the first scene failed, or a probe
// was not found; 2 bad options.
int RunWindow(const HostOptions& options);

}  // namespace mp::app
