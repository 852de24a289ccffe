/*
 * Turns JSON text into a checked list of input events and plays them into a World frame by frame.
 * The parser reads entry by entry and gives up the whole script at the first bad one. During the
 * run BeginFrame releases the keys and buttons it pressed a frame earlier, then applies the events
 * now due in list order, on the world itself or through the hooks. An event whose target is
 * missing is logged and not tried again. FrameTimeAt looks ahead in the same list without marking
 * anything as done.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/data/data.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"

namespace mp::app {

using nlohmann::json;

namespace {

constexpr const char* kKinds = "joystick, key, mouse, click, call, pointer, screenshot, dt, end";

std::string Show(const json& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Reads one event; false with `error` set (without the "event N: " prefix).
bool ReadEvent(const json& j, InputEvent& e, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object like {\"frame\": 30, \"key\": \"e\"}, got " + Show(j);
    return false;
  }
  int kinds = 0;
  bool placed = false;  // "on" or "at" given
  // The library walks an object's keys in sorted order, not as written, so "at" is seen before
  // "pointer". Each branch therefore checks only its own value, and the rules that join several
  // keys wait until the loop is done.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    if (key == "frame") {
      // The upper bound keeps the cast to int from overflowing. A float such as 30.0 is refused,
      // and an unsigned value too large for int64_t turns negative and fails the test from 0.
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 100000000) {
        error = "\"frame\" must be a whole number from 0, got " + Show(v);
        return false;
      }
      e.frame = int(v.get<int64_t>());
    } else if (key == "time") {
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
        error = "\"time\" must be seconds from 0, got " + Show(v);
        return false;
      }
      e.time = v.get<double>();
    } else if (key == "joystick") {
      ++kinds;
      e.kind = InputEvent::Kind::Joystick;
      // Read as doubles and range-checked before narrowing: 1e300 is no float.
      bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                std::fabs(v[0].get<double>()) <= 1 && std::fabs(v[1].get<double>()) <= 1;
      if (ok) e.axes = vec2(float(v[0].get<double>()), float(v[1].get<double>()));
      if (!ok) {
        error = "\"joystick\" must be [horizontal, vertical], each in [-1, 1], got " + Show(v);
        return false;
      }
    } else if (key == "key") {
      ++kinds;
      e.kind = InputEvent::Kind::Key;
      e.code = v.is_string() ? KeyCodeFromName(v.get<std::string>()) : -1;
      if (e.code < 0) {
        error =
            "\"key\" must name a key (a letter, a digit, space, escape, return, left, right, "
            "up, down, f1), got " +
            Show(v);
        return false;
      }
    } else if (key == "mouse") {
      ++kinds;
      e.kind = InputEvent::Kind::Mouse;
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 2) {
        error = "\"mouse\" must be a button 0, 1 or 2, got " + Show(v);
        return false;
      }
      e.code = int(v.get<int64_t>());
    } else if (key == "click") {
      ++kinds;
      e.kind = InputEvent::Kind::Click;
      if (!v.is_string() || v.get<std::string>().empty()) {
        error = "\"click\" must be an object path like \"Canvas/PlayButton\", got " + Show(v);
        return false;
      }
      e.text = v.get<std::string>();
    } else if (key == "call") {
      ++kinds;
      e.kind = InputEvent::Kind::Call;
      std::string s = v.is_string() ? v.get<std::string>() : "";
      size_t dot = s.find('.');
      // Exactly one dot with text on both sides: "A.B" passes, while ".B", "A." and "A.B.C" do
      // not. A value that is no string became "" above and fails here too, for want of a dot.
      if (dot == std::string::npos || dot == 0 || dot + 1 == s.size() ||
          s.find('.', dot + 1) != std::string::npos) {
        error = "\"call\" must be \"Type.Operation\", got " + Show(v);
        return false;
      }
      e.text = s;
    } else if (key == "pointer") {
      ++kinds;
      e.kind = InputEvent::Kind::Pointer;
      std::string s = v.is_string() ? v.get<std::string>() : "";
      if (s == "down")
        e.phase = InputEvent::Phase::Down;
      else if (s == "move")
        e.phase = InputEvent::Phase::Move;
      else if (s == "up")
        e.phase = InputEvent::Phase::Up;
      else {
        error = "\"pointer\" must be \"down\", \"move\" or \"up\", got " + Show(v);
        return false;
      }
    } else if (key == "on") {
      placed = true;
      if (!v.is_string() || v.get<std::string>().empty()) {
        error = "\"on\" must be an object path like \"Canvas/PlayButton\", got " + Show(v);
        return false;
      }
      e.text = v.get<std::string>();
    } else if (key == "at") {
      placed = true;
      bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                std::fabs(v[0].get<double>()) <= 100000 && std::fabs(v[1].get<double>()) <= 100000;
      if (ok) e.axes = vec2(float(v[0].get<double>()), float(v[1].get<double>()));
      if (!ok) {
        error = "\"at\" must be [x, y] in reference pixels, got " + Show(v);
        return false;
      }
    } else if (key == "screenshot") {
      ++kinds;
      e.kind = InputEvent::Kind::Screenshot;
      std::string s = v.is_string() ? v.get<std::string>() : "";
      if (s.size() < 5 || s.substr(s.size() - 4) != ".png") {
        error = "\"screenshot\" must be a file name ending in .png, got " + Show(v);
        return false;
      }
      // A script names files under the folder the run was started in, never elsewhere.
      std::filesystem::path path(s);
      // A backslash is refused outright because only some platforms split a path at it, so
      // elsewhere the search for ".." would miss "..\a.png". Only a whole part equal to ".."
      // counts: "a..b.png" passes, "shots/../a.png" does not.
      bool leaves = path.is_absolute() || s.find('\\') != std::string::npos ||
                    std::any_of(path.begin(), path.end(), [](auto& p) { return p == ".."; });
      if (leaves) {
        error = "\"screenshot\" must stay under the run's folder (no absolute path, no ..), got " +
                Show(v);
        return false;
      }
      e.text = s;
    } else if (key == "dt") {
      ++kinds;
      e.kind = InputEvent::Kind::FrameTime;
      if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > 1) {
        error = "\"dt\" must be seconds per frame in (0, 1], got " + Show(v);
        return false;
      }
      e.seconds = v.get<double>();
    } else if (key == "end") {
      ++kinds;
      e.kind = InputEvent::Kind::End;
      if (v != true) {
        error = "\"end\" must be true, got " + Show(v);
        return false;
      }
    } else {
      error = fmt::format("unknown event kind \"{}\" (kinds: {}; when: frame, time)", key, kKinds);
      return false;
    }
  }
  if (e.frame < 0 && e.time < 0) {
    error = "needs a \"frame\" or a \"time\"";
    return false;
  }
  if (e.frame >= 0 && e.time >= 0) {
    error = "has both a \"frame\" and a \"time\"; give one";
    return false;
  }
  if (kinds != 1) {
    error = kinds == 0 ? fmt::format("names no event (kinds: {})", kKinds)
                       : "names more than one event; write one event per entry";
    return false;
  }
  // A pointer event must be placed and any other kind must not, so the two flags have to be equal.
  // Giving both "on" and "at" passes; ApplyPointer then takes "at" as an offset from the object's
  // centre.
  if (placed != (e.kind == InputEvent::Kind::Pointer)) {
    error = placed ? "\"on\" and \"at\" belong to a \"pointer\" event"
                   : "a \"pointer\" event needs \"on\" (an object path) or \"at\" ([x, y])";
    return false;
  }
  return true;
}

// Searches depth first: an object's own components, then each child's whole subtree in order.
// Inactive objects are not skipped, only destroyed components; null when nothing matches.
Component* FirstOfType(Transform& t, std::string_view type) {
  for (auto& c : t.gameObject().components())
    if (!c->isDestroyed() && c->typeName() == type) return c.get();
  for (Transform* child : t.children())
    if (Component* c = FirstOfType(*child, type)) return c;
  return nullptr;
}

}  // namespace

// KeyName returns the first entry with a matching code, so "return" has to stay ahead of "enter"
// to remain the name given for that key.
constexpr std::pair<std::string_view, Key> kNamedKeys[] = {
    {"space", Key::Space},  {"escape", Key::Escape}, {"return", Key::Return},
    {"enter", Key::Return}, {"left", Key::Left},     {"right", Key::Right},
    {"up", Key::Up},        {"down", Key::Down},     {"f1", Key::F1}};

// A single letter is accepted in either case, so "E" and "e" both give 'e'. Longer names must
// match the table exactly: "Space" gives -1.
int KeyCodeFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    return -1;
  }
  for (auto& [n, k] : kNamedKeys)
    if (n == name) return int(k);
  return -1;
}

std::string KeyName(int code) {
  if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
    return std::string(1, char(code));
  for (auto& [n, k] : kNamedKeys)
    if (int(k) == code) return std::string(n);
  return "";
}

std::optional<std::vector<InputEvent>> LoadInputScript(const std::string& path,
                                                       std::string& error) {
  std::string text;
  if (!ReadDataFile(path, text, error)) return std::nullopt;
  return ParseInputScript(text, error);
}

std::optional<std::vector<InputEvent>> ParseInputScript(std::string_view text, std::string& error) {
  json doc;
  if (!ParseJsonText(text, doc, error)) return std::nullopt;
  if (!doc.is_array()) {
    error = "expected a list of events [ {\"frame\": 30, \"key\": \"e\"}, ... ], got " + Show(doc);
    return std::nullopt;
  }
  std::vector<InputEvent> events;
  for (size_t i = 0; i < doc.size(); ++i) {
    InputEvent e;
    e.index = i;
    e.scripted = true;
    std::string why;
    if (!ReadEvent(doc[i], e, why)) {
      error = fmt::format("event {}: {}", i, why);
      return std::nullopt;
    }
    events.push_back(std::move(e));
  }
  return events;
}

// Starts from the frame time already applied and lets due "dt" events not yet done override it,
// the last in the list winning, as it will when BeginFrame applies them. Empty until a first "dt"
// falls due.
std::optional<float> InputPlayer::FrameTimeAt(const World& world, int frame) const {
  std::optional<float> dt = frameTime_;
  // Must be the same allowance as in BeginFrame, or a "dt" event could be applied in a frame for
  // which this function had not reported it.
  double now = world.time.time + 1e-6;
  for (size_t i = 0; i < events_.size(); ++i) {
    const InputEvent& e = events_[i];
    bool due = e.frame >= 0 ? frame >= e.frame : now >= e.time;
    if (!done_[i] && due && e.kind == InputEvent::Kind::FrameTime) dt = float(e.seconds);
  }
  return dt;
}

void InputPlayer::BeginFrame(World& world, int frame) {
  // Releasing comes before applying, so a key event holds its key for one frame, and a key due
  // again in the next frame is released first and then pressed anew.
  for (int k : heldKeys_) world.input.ReleaseKey(k);
  for (int b : heldButtons_) world.input.ReleaseMouse(b);
  heldKeys_.clear();
  heldButtons_.clear();
  appliedNow_.clear();
  // The game time this frame starts at; a small allowance absorbs float sums of frame times.
  double now = world.time.time + 1e-6;
  for (size_t i = 0; i < events_.size(); ++i) {
    const InputEvent& e = events_[i];
    if (done_[i]) continue;
    // The test is "reached", not "equal": an event for frame 30 still fires if the first call
    // comes at frame 45. With the allowance, one at 1.5 s fires when the clock reads 1.4999995.
    bool due = e.frame >= 0 ? frame >= e.frame : now >= e.time;
    if (!due) continue;
    // Marked before Apply, whatever comes of it, so a failed event is not retried and finished()
    // can still become true.
    done_[i] = true;
    ++applied_;
    appliedNow_.push_back(e);
    Apply(world, e);
  }
}

void InputPlayer::Apply(World& world, const InputEvent& e) {
  auto note = [&](const std::string& text) { Fail(world, e, text); };
  switch (e.kind) {
    case InputEvent::Kind::Joystick: {
      auto sticks = world.FindObjectsOfType<Joystick>(true);
      if (sticks.empty()) note("no Joystick in the scene");
      for (Joystick* j : sticks) j->SetAxes(e.axes.x, e.axes.y);
      break;
    }
    case InputEvent::Kind::Key:
      world.input.PressKey(e.code);
      heldKeys_.push_back(e.code);
      break;
    case InputEvent::Kind::Mouse:
      world.input.PressMouse(e.code);
      heldButtons_.push_back(e.code);
      break;
    case InputEvent::Kind::Click: {
      GameObject* target = world.FindPath(e.text);
      if (!target)
        note(fmt::format("no object \"{}\" to click", e.text));
      else
        UiEvents(world).Click(*target);
      break;
    }
    case InputEvent::Kind::Pointer:
      ApplyPointer(world, e);
      break;
    case InputEvent::Kind::Screenshot:
      // The frame is not drawn yet, so the name is only queued for TakeScreenshots; the hook is
      // tested here, not called.
      if (hooks_.screenshot)
        screenshots_.push_back(e.text);
      else
        note("screenshots need a renderer; use --screenshot or a window run");
      break;
    case InputEvent::Kind::FrameTime:
      frameTime_ = float(e.seconds);
      break;
    case InputEvent::Kind::End:
      ended_ = true;
      break;
    case InputEvent::Kind::Call: {
      // "Door.Open" has its dot at 4, which gives type "Door" and operation "Open". The parser
      // ensures the single dot for scripts; Queue does not check it.
      size_t dot = e.text.find('.');
      std::string type = e.text.substr(0, dot);
      std::string op = e.text.substr(dot + 1);
      Component* target = nullptr;
      for (Transform* root : world.roots())
        if ((target = FirstOfType(*root, type))) break;
      if (!target)
        note(fmt::format("no {} in the scene for {}", type, e.text));
      else if (!World::CallOperation(*target, op))
        note(fmt::format("{} has no operation {}", type, op));
      break;
    }
  }
}

void InputPlayer::Fail(World& world, const InputEvent& e, const std::string& why) {
  world.log.Write(fmt::format("input: event {}: {}", e.index, why));
  if (e.scripted) ++failed_;
}

void InputPlayer::ApplyPointer(World& world, const InputEvent& e) {
  vec2 screen = hooks_.screenSize;
  vec2 toScreen = screen / kReferenceScreen;
  // Reference pixels are scaled per axis. On a 1080 x 1920 frame the factor is 2, so "at" [100,
  // 50] becomes (200, 100), or that far from the object's centre when "on" is given too.
  vec2 pixel = e.axes * toScreen;
  if (!e.text.empty()) {
    GameObject* target = world.FindPath(e.text);
    RectTransform* rect = target ? target->GetComponent<RectTransform>() : nullptr;
    if (!rect) {
      Fail(world, e, fmt::format("no interface object \"{}\" to point at", e.text));
      return;
    }
    Rect r = rect->ScreenRect(screen);
    pixel = r.center() + e.axes * toScreen;
  }
  // With a hook the event is the host's to deliver; writing to the world's input here as well
  // could register the same press twice.
  if (hooks_.pointer) {
    hooks_.pointer(e.phase, pixel);
    return;
  }
  // The position is set first, so it is in place when the button changes. The press below is not
  // put in heldButtons_, so BeginFrame does not release it after one frame and a drag can span
  // several.
  world.input.pointer = pixel;
  if (e.phase == InputEvent::Phase::Down) world.input.PressMouse(0);
  if (e.phase == InputEvent::Phase::Up) world.input.ReleaseMouse(0);
}

}  // namespace mp::app
