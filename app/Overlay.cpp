/*
 * Draws the ImGui developer panels over the game's frame and lets them edit the live world. Create
 * must succeed first, since it sets up the context that the rest relies on. ProcessEvent feeds
 * input to ImGui, and Draw builds the panels anew on each call. A click in the scene tree stores a
 * handle; the inspector resolves it again every time it is drawn and walks the object's components
 * with a field visitor whose widgets write into them.
 */
#include "app/Overlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace mp::app {
namespace {

// Draws each field as an editable widget; edits write straight into the component.
class InspectorVisitor final : public FieldVisitor {
 public:
  void Field(std::string_view name, bool& v) override { ImGui::Checkbox(Label(name), &v); }
  void Field(std::string_view name, int& v) override { ImGui::DragInt(Label(name), &v); }
  void Field(std::string_view name, float& v) override {
    ImGui::DragFloat(Label(name), &v, 0.01f, 0, 0, "%.3f");
  }
  void Field(std::string_view name, std::string& v) override { ImGui::InputText(Label(name), &v); }
  void Field(std::string_view name, vec2& v) override {
    ImGui::DragFloat2(Label(name), &v.x, 0.01f, 0, 0, "%.3f");
  }
  void Field(std::string_view name, vec3& v) override {
    ImGui::DragFloat3(Label(name), &v.x, 0.01f, 0, 0, "%.3f");
  }
  void Field(std::string_view name, vec4& v) override {
    ImGui::ColorEdit4(Label(name), &v.x, ImGuiColorEditFlags_Float);
  }
  // Shows the target without letting it be changed. "none" stands for a handle that Get resolves
  // to null.
  void RefField(std::string_view name, Handle& h, const RefKind& kind) override {
    Object* o = Handles().Get(h);
    std::string shown = "none";
    if (auto* g = dynamic_cast<GameObject*>(o))
      shown = g->name;
    else if (auto* c = dynamic_cast<Component*>(o))
      shown = c->gameObject().name + " (" + std::string(c->typeName()) + ")";
    else if (o)
      shown = std::string(kind.typeName);
    ImGui::LabelText(Label(name), "%s", shown.c_str());
  }
  void EnumField(std::string_view name, int& v, std::span<const char* const> names) override {
    int count = int(names.size());
    // A value outside the names shows as "?" and stays as it is until an entry is picked.
    const char* current = v >= 0 && v < count ? names[v] : "?";
    if (ImGui::BeginCombo(Label(name), current)) {
      for (int i = 0; i < count; ++i)
        if (ImGui::Selectable(names[i], i == v)) v = i;
      ImGui::EndCombo();
    }
  }
  void ListField(std::string_view name, ListAccess& list) override {
    std::string title =
        std::string(name.empty() ? "item" : name) + " [" + std::to_string(list.Size()) + "]";
    // The size appears in the text but not in the ID, so a node stays open when "[3]" becomes
    // "[4]".
    if (!ImGui::TreeNode(Label(name), "%s", title.c_str())) return;
    for (size_t i = 0; i < list.Size(); ++i) {
      ImGui::PushID(int(i));
      // Set before each visit because Label falls back on it for a field without a name, and a
      // list nested in the previous element may have left its own index here.
      element_ = "[" + std::to_string(i) + "]";
      list.VisitElement(i, *this);
      ImGui::PopID();
    }
    ImGui::TreePop();
  }
  void StructField(std::string_view name, StructAccess& s) override {
    if (!ImGui::TreeNode(Label(name), "%s",
                         name.empty() ? element_.c_str() : std::string(name).c_str()))
      return;
    s.Visit(*this);
    ImGui::TreePop();
  }

 private:
  // Copies the name because ImGui needs a terminated string, which a string_view does not promise.
  // The pointer holds only until the next call.
  const char* Label(std::string_view name) {
    label_ = name.empty() ? element_ : std::string(name);
    return label_.c_str();
  }
  std::string label_, element_;
};

// Edits copies and calls a setter only when its widget reports a change, so an untouched rotation
// is not written back from Euler angles each frame.
void TransformFields(Transform& t) {
  vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
  if (ImGui::DragFloat3("localPosition", &p.x, 0.01f)) t.SetLocalPosition(p);
  if (ImGui::DragFloat3("localEuler", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
  if (ImGui::DragFloat3("localScale", &s.x, 0.01f)) t.SetLocalScale(s);
}

}  // namespace

std::unique_ptr<Overlay> Overlay::Create(SDL_Window* window, void* glContext) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) ||
      !ImGui_ImplOpenGL3_Init("#version 300 es")) {
    ImGui::DestroyContext();
    return nullptr;
  }
  return std::unique_ptr<Overlay>(new Overlay());
}

Overlay::~Overlay() {
  // The backends go before the context, which holds their state.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// ImGui gets every event passed in, even one that also goes to the game. Its capture flags are
// worked out in NewFrame, so the answer reflects the last frame drawn.
bool Overlay::ProcessEvent(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void Overlay::Draw(World& world, float frameSeconds, float resolutionScale) {
  frameMs_[frameAt_] = frameSeconds * 1000;
  // After the step frameAt_ is the oldest of the 120 samples: from 119 it wraps to 0. TimePanel
  // passes it as the plot's offset, so the curve runs from oldest to newest.
  frameAt_ = (frameAt_ + 1) % int(std::size(frameMs_));
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  TimePanel(world, frameSeconds, resolutionScale);
  // Runs before Inspector, so a click here shows its object in the same frame.
  SceneTree(world);
  Inspector(world);
  LogPanel(world);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Overlay::TimePanel(World& world, float frameSeconds, float resolutionScale) {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, 120), ImGuiCond_FirstUseEver);
  ImGui::Begin("Time");
  Time& t = world.time;
  ImGui::Text("frame %.2f ms (%.0f fps), frame %d", frameSeconds * 1000,
              frameSeconds > 0 ? 1 / frameSeconds : 0, t.frameCount);
  ImGui::Text("3D at %.0f%% of the screen's resolution", resolutionScale * 100);
  ImGui::PlotLines("##frames", frameMs_, int(std::size(frameMs_)), frameAt_, "ms", 0, 50,
                   ImVec2(0, 30));
  // Read from the time scale rather than stored, so dragging the slider to 0 ticks the box as
  // well. Pausing at 0.5 saves 0.5 for resuming; after the slider, resuming restores the value
  // last saved, or 1 if there is none.
  bool paused = t.timeScale == 0;
  if (ImGui::Checkbox("pause", &paused)) {
    if (paused) {
      savedTimeScale_ = t.timeScale > 0 ? t.timeScale : 1;
      t.timeScale = 0;
    } else {
      t.timeScale = savedTimeScale_;
    }
  }
  ImGui::SameLine();
  ImGui::SliderFloat("scale", &t.timeScale, 0, 4, "%.2f");
  ImGui::End();
}

void Overlay::SceneTree(World& world) {
  ImGui::SetNextWindowPos(ImVec2(8, 136), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(260, 380), ImGuiCond_FirstUseEver);
  ImGui::Begin("Scene");
  ImGui::Text("%s, %zu objects", world.activeSceneName().c_str(), world.objectCount());
  std::function<void(Transform&)> node = [&](Transform& t) {
    GameObject& g = t.gameObject();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (t.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (g.handle() == selected_) flags |= ImGuiTreeNodeFlags_Selected;
    if (!g.activeInHierarchy())
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    // The object's address is the ID, which keeps objects of the same name apart.
    bool open = ImGui::TreeNodeEx(&g, flags, "%s", g.name.c_str());
    if (!g.activeInHierarchy()) ImGui::PopStyleColor();
    // Asks about the item drawn last, so it has to come before the children are drawn.
    if (ImGui::IsItemClicked()) selected_ = g.handle();
    if (open) {
      for (Transform* c : t.children()) node(*c);
      ImGui::TreePop();
    }
  };
  for (Transform* r : world.roots()) node(*r);
  ImGui::End();
}

void Overlay::Inspector(World&) {
  ImGui::SetNextWindowPos(ImVec2(276, 136), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(256, 380), ImGuiCond_FirstUseEver);
  ImGui::Begin("Inspector");
  auto* g = dynamic_cast<GameObject*>(Handles().Get(selected_));
  if (!g) {
    ImGui::TextDisabled("select an object in the scene tree");
    // Begin needs its End on this path too.
    ImGui::End();
    return;
  }
  bool active = g->activeSelf();
  if (ImGui::Checkbox("active", &active)) g->SetActive(active);
  ImGui::SameLine();
  ImGui::InputText("name", &g->name);
  ImGui::InputText("tag", &g->tag);
  InspectorVisitor visitor;
  int index = 0;
  for (auto& c : g->components()) {
    if (c->isDestroyed()) continue;
    // The ID keeps the widgets of two components of one type apart, since their labels are the
    // same.
    ImGui::PushID(index++);
    std::string type(c->typeName().empty() ? DemangledName(typeid(*c))
                                           : std::string(c->typeName()));
    if (ImGui::CollapsingHeader(type.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      if (auto* t = dynamic_cast<Transform*>(c.get())) {
        TransformFields(*t);
      } else {
        bool enabled = c->enabled();
        if (ImGui::Checkbox("enabled", &enabled)) c->SetEnabled(enabled);
        c->VisitFields(visitor);
      }
    }
    ImGui::PopID();
  }
  ImGui::End();
}

void Overlay::LogPanel(World& world) {
  ImGui::SetNextWindowPos(ImVec2(8, 524), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(524, 200), ImGuiCond_FirstUseEver);
  ImGui::Begin("Log");
  const auto& lines = world.log.lines();
  // Only the lines in view are handed to ImGui, so a long log costs little.
  ImGuiListClipper clipper;
  clipper.Begin(int(lines.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
      ImGui::TextUnformatted(lines[i].c_str());
  // Follows new lines only while the view is already at the bottom; scrolling up holds it in
  // place.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::End();
}

}  // namespace mp::app
