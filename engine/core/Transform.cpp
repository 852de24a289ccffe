/*
 * Works out world position, rotation and scale from local values, and only when they are read. A
 * setter marks the transform and its descendants stale; the next read recomputes from the parent's
 * values, which refreshes stale parents on the way up. The matrix and the world rotation and scale
 * carry separate flags, because either can be read without the other. Changes to the hierarchy go
 * through Detach and Attach, which keep parent_ and the sibling lists in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace mp {

void Transform::MarkDirty() {
  hasChanged = true;
  if (dirty_) {  // its children's matrices are stale already
    // Rotation or scale may have been read since the matrix went stale, so their flag still has to
    // spread by itself.
    MarkTurnDirty();
    return;
  }
  dirty_ = true;
  inverseDirty_ = true;
  turnDirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::MarkTurnDirty() {
  if (turnDirty_) return;  // its children's are stale already
  turnDirty_ = true;
  for (Transform* c : children_) c->MarkTurnDirty();
}

void Transform::UpdateTurn() const {
  // Reading through the parent's getters refreshes it first, so a transform with fresh values
  // never hangs below a stale one. MarkTurnDirty relies on that when it stops early.
  if (parent_) {
    worldRotation_ = parent_->rotation() * localRotation_;
    worldScale_ = parent_->lossyScale() * localScale_;
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  turnDirty_ = false;
}

void Transform::SetLocalPosition(vec3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(quat q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(vec3 s) {
  localScale_ = s;
  MarkDirty();
}

namespace {
// parent * local for two matrices of the form translate * rotate * scale (bottom row 0 0 0 1):
// the products of the full 4x4 multiply that are not the known zeros and ones.
glm::mat4 AffineProduct(const glm::mat4& parent, const glm::mat4& local) {
  glm::mat4 out;
  for (int j = 0; j < 3; ++j)
    out[j] = parent[0] * local[j][0] + parent[1] * local[j][1] + parent[2] * local[j][2];
  // The last column is the position: a child at x = 3 under an unrotated parent at x = 10 with
  // scale 2 lands at 2 * 3 + 10 = 16.
  out[3] = parent[0] * local[3][0] + parent[1] * local[3][1] + parent[2] * local[3][2] + parent[3];
  out[0][3] = out[1][3] = out[2][3] = 0;
  out[3][3] = 1;
  return out;
}
}  // namespace

void Transform::UpdateMatrix() const {
  // translate * rotate * scale written out: the rotation's columns scaled, then the position.
  glm::mat3 r = glm::mat3_cast(localRotation_);
  glm::mat4 m(vec4(r[0] * localScale_.x, 0), vec4(r[1] * localScale_.y, 0),
              vec4(r[2] * localScale_.z, 0), vec4(localPosition_, 1));
  world_ = parent_ ? AffineProduct(parent_->localToWorld(), m) : m;
  dirty_ = false;
}

void Transform::SetPosition(vec3 p) {
  if (parent_)
    SetLocalPosition(vec3(parent_->worldToLocal() * vec4(p, 1)));
  else
    SetLocalPosition(p);
}

void Transform::SetRotation(quat q) {
  // Solves parent * local = q for local: under a parent turned 30 degrees about y, a world turn of
  // 90 about y is stored as 60.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(vec3 p, quat q) {
  SetPosition(p);
  SetRotation(q);
}

vec3 Transform::TransformPoint(vec3 local) const {
  return vec3(localToWorld() * vec4(local, 1));
}

vec3 Transform::InverseTransformPoint(vec3 world) const {
  return vec3(worldToLocal() * vec4(world, 1));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index];
}

void Transform::Detach() {
  auto& list = gameObject().world().SiblingsOf(parent_);
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  parent_ = nullptr;
}

void Transform::Attach(Transform* parent, int index) {
  parent_ = parent;
  auto& list = gameObject().world().SiblingsOf(parent);
  // A negative or too large index appends, which is what callers passing -1 want.
  if (index < 0 || index > int(list.size())) index = int(list.size());
  list.insert(list.begin() + index, this);
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsChildOf(*this))) return;  // no cycles
  // World values are read before Detach, while the old parent still counts.
  vec3 p = position();
  quat r = rotation();
  vec3 s = lossyScale();
  GameObject& go = gameObject();
  bool wasActive = go.activeInHierarchy();
  Detach();
  Attach(parent, -1);
  // With the flag cleared, MarkDirty can't take its early return, so hasChanged reaches the
  // children too.
  dirty_ = false;
  MarkDirty();  // the whole subtree now hangs from another parent
  if (keepWorld) {
    vec3 ps = parent ? parent->lossyScale() : vec3(1);
    // World scale 6 under a parent of scale 2 becomes local 3. On an axis where the parent's scale
    // is 0 no local value can restore it, so the world value is stored as it is.
    auto ratio = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = vec3(ratio(s.x, ps.x), ratio(s.y, ps.y), ratio(s.z, ps.z));
    SetRotation(r);
    SetPosition(p);
  }
  // Moving between active and inactive parents switches the subtree on or off, so its hooks are
  // due.
  if (go.activeInHierarchy() != wasActive) go.world().UpdateActivity(go);
}

int Transform::GetSiblingIndex() const {
  auto& list = gameObject().world().SiblingsOf(parent_);
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : int(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  Transform* p = parent_;
  Detach();
  // The size is taken after Detach, so it is also the last valid place: moving A to 2 in A, B, C
  // gives B, C, A. Clamping makes a negative index the front, where Attach would append.
  Attach(p, std::clamp(index, 0, int(gameObject().world().SiblingsOf(p).size())));
}

Transform* Transform::Find(std::string_view path) const {
  // An empty path gives this transform itself.
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject().name == part) {
        next = c;
        // The first child of that name is final: if it lacks the rest of the path, a later sibling
        // with the same name is not tried.
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace mp
