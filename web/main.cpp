// The web build's entry: the window host on the browser's canvas, its frames driven by the
// browser's animation frame (one WindowSession::Tick per callback), the settings store on
// IndexedDB (the page mounts and loads it before main; written back after each batch of
// writes), vibration through the browser's vibration call. The page is web/index.html.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "app/DemoComponents.h"
#include "app/Window.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/data/data.h"
#include "engine/fx/FxSystem.h"
#include "engine/fx/Haptics.h"
#include "engine/store/Store.h"
#include "engine/ui/RectTransform.h"
#include "game/Register.h"

namespace {

// navigator.vibrate where the browser has it; elsewhere the on-screen pulse alone.
class WebHaptics final : public mp::Haptics {
 public:
  std::string name() const override { return available() ? "the browser's vibration" : ""; }
  bool Rumble(int milliseconds) override {
    return EM_ASM_INT({ return navigator.vibrate ? (navigator.vibrate($0) ? 1 : 0) : 0; },
                      milliseconds) != 0;
  }

 private:
  static bool available() {
    return EM_ASM_INT({ return navigator.vibrate ? 1 : 0; }) != 0;
  }
};

// Writes to the store since the last copy to IndexedDB, and the copy's pacing.
struct StoreSync {
  bool dirty = false;
  double lastMs = 0;
};

struct Game {
  std::unique_ptr<mp::app::WindowSession> session;
  StoreSync sync;
  bool ticked = false;
  double lastFrameMs = 0;
  std::vector<double> frameMs;  // the last frames' intervals, for the benchmark
};

// A batch of writes goes to IndexedDB at most every half second; the page copies once more
// when it is hidden or closed.
void SyncStore(StoreSync& sync) {
  double now = emscripten_get_now();
  if (!sync.dirty || now - sync.lastMs < 500) return;
  sync.dirty = false;
  sync.lastMs = now;
  EM_ASM({ Module.syncStore(); });
}

Game g_game;  // lives as long as the page: the browser calls back into it

void OneFrame(void* arg) {
  Game& game = *static_cast<Game*>(arg);
  bool first = !game.ticked;
  game.ticked = true;
  double now = emscripten_get_now();
  if (!first) {
    if (game.frameMs.size() >= 600) game.frameMs.erase(game.frameMs.begin());
    game.frameMs.push_back(now - game.lastFrameMs);
  }
  game.lastFrameMs = now;
  if (!game.session->Tick(false)) {
    emscripten_cancel_main_loop();
    game.session->Finish();
    EM_ASM({ Module.syncStore(); });
    return;
  }
  SyncStore(game.sync);
  if (first) EM_ASM({ Module.firstFrame(); });
}

// The build index from the page address ("?level=4"), else 0 (the game resumes from there).
int LevelFromPage() {
  return EM_ASM_INT({
    var m = /[?&]level=([0-9]+)/.exec(location.search);
    return m ? parseInt(m[1], 10) : 0;
  });
}

}  // namespace

// For the page's scripts and the browser test (Module.ccall): a probe's value as `magpile run
// --dump` prints it ("@Crane/Main.localRotation"), or "" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* magpile_probe(const char* probe) {
  static std::string value;
  std::string error;
  auto read =
      g_game.session ? mp::ReadProbe(g_game.session->engine().world(), probe, error) : std::nullopt;
  value = read ? *read : "";
  return value.c_str();
}

// The `share` quantile (0.5: the median) of the last `count` frame intervals in milliseconds,
// from one animation-frame callback to the next; 0 before there are that many.
extern "C" EMSCRIPTEN_KEEPALIVE double magpile_frame_ms(int count, double share) {
  const std::vector<double>& all = g_game.frameMs;
  if (count <= 0 || size_t(count) > all.size()) return 0;
  std::vector<double> last(all.end() - count, all.end());
  std::sort(last.begin(), last.end());
  return last[std::min(last.size() - 1, size_t(share * double(last.size())))];
}

// The mean of the last `count` frame intervals in milliseconds: their total time over their
// number, the rate the page kept up. The browser draws after the frame's code has run, so a
// single interval can be short while the drawing falls behind and a later one waits for it;
// the mean holds both. 0 before there are that many.
extern "C" EMSCRIPTEN_KEEPALIVE double magpile_frame_mean_ms(int count) {
  const std::vector<double>& all = g_game.frameMs;
  if (count <= 0 || size_t(count) > all.size()) return 0;
  return std::accumulate(all.end() - count, all.end(), 0.0) / count;
}

// The page has put the sound files in place (their package arrived after the first frame):
// the sound device opens and the music starts.
extern "C" EMSCRIPTEN_KEEPALIVE void magpile_sounds_arrived() {
  if (g_game.session) g_game.session->SoundsArrived();
}

// How many times a clip has been started ("music"), by Play or PlayOneShot, since the start.
extern "C" EMSCRIPTEN_KEEPALIVE int magpile_clip_plays(const char* clip) {
  if (!g_game.session) return 0;
  const auto& events = mp::Audio(g_game.session->engine().world()).events();
  return int(std::count_if(events.begin(), events.end(),
                           [&](const mp::AudioSystem::Event& e) { return e.clip == clip; }));
}

// A whole-number value of the settings store (what the game keeps: "lvl0attempt"), or `def`.
extern "C" EMSCRIPTEN_KEEPALIVE int magpile_store_int(const char* key, int def) {
  return g_game.session ? g_game.session->engine().store().GetInt(key, def) : def;
}

// The centre of an interface object on the canvas, in canvas pixels ("x y"), or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* magpile_screen_point(const char* path) {
  static std::string value;
  value.clear();
  if (!g_game.session) return "";
  mp::GameObject* object = g_game.session->engine().world().FindPath(path);
  mp::RectTransform* rect = object ? object->GetComponent<mp::RectTransform>() : nullptr;
  if (!rect) return "";
  int w = 0, h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  mp::vec2 c = rect->ScreenRect(mp::vec2(w, h)).center();
  value = std::to_string(c.x) + " " + std::to_string(c.y);
  return value.c_str();
}

int main() {
  mp::RegisterEngineTypes();
  mp::game::RegisterGameTypes();
  mp::app::RegisterDemoTypes();

  mp::app::HostOptions options;
  options.assetsDir = "/assets";
  options.storePath = mp::Store::DefaultPath();  // under the IndexedDB mount
  options.level = LevelFromPage();
  options.soundsLater = true;  // the page fetches them after the first frame
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  if (cssW >= 1 && cssH >= 1) {
    options.width = int(cssW);
    options.height = int(cssH);
  }
  Game& game = g_game;
  int code = 0;
  game.session = mp::app::WindowSession::Open(options, code);
  if (!game.session) return code;
  mp::World& world = game.session->engine().world();
  mp::Fx(world).SetHaptics(std::make_unique<WebHaptics>());
  game.session->engine().store().SetWriteObserver(
      [](const std::string&, const std::string&, const std::string&) { g_game.sync.dirty = true; });
  EM_ASM({ Module.gameStarted(); });
  emscripten_set_main_loop_arg(OneFrame, &game, 0, 1);
  return 0;
}
