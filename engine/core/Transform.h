// Transform: position, rotation and scale of a game object, and its place in the
// hierarchy (ordered children; sibling index). Owned by its GameObject. World values
// are cached and recomputed when a transform or one of its parents changes.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

class Transform final : public Component {
 public:
  vec3 localPosition() const { return localPosition_; }
  quat localRotation() const { return localRotation_; }
  vec3 localScale() const { return localScale_; }
  void SetLocalPosition(vec3 p);
  void SetLocalRotation(quat q);
  void SetLocalScale(vec3 s);
  vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  vec3 position() const { return vec3(localToWorld()[3]); }
  quat rotation() const {
    if (turnDirty_) UpdateTurn();
    return worldRotation_;
  }
  void SetPosition(vec3 p);
  void SetRotation(quat q);
  void SetPositionAndRotation(vec3 p, quat q);
  vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  // World scale, ignoring rotation's skew (the product of the local scales).
  vec3 lossyScale() const {
    if (turnDirty_) UpdateTurn();
    return worldScale_;
  }

  vec3 forward() const { return rotation() * vec3(0, 0, 1); }
  vec3 right() const { return rotation() * vec3(1, 0, 0); }
  vec3 up() const { return rotation() * vec3(0, 1, 0); }

  const glm::mat4& localToWorld() const {
    if (dirty_) UpdateMatrix();
    return world_;
  }
  vec3 TransformPoint(vec3 local) const;
  vec3 InverseTransformPoint(vec3 world) const;
  vec3 TransformDirection(vec3 local) const { return rotation() * local; }
  vec3 InverseTransformDirection(vec3 world) const { return glm::inverse(rotation()) * world; }
  void Translate(vec3 worldDelta) { SetPosition(position() + worldDelta); }

  // Hierarchy. SetParent(nullptr) makes a root of the object's scene.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Room for `count` children in all, for a transform that objects are parented to in play
  // (a carrier's places): reparenting onto it then takes nothing from the heap.
  void ReserveChildren(int count) { children_.reserve(size_t(std::max(count, 0))); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A descendant by name or by slash-separated path ("Arm/Hand"), or nullptr.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // Set when this transform or a parent changed; cleared by whoever syncs from it.
  bool hasChanged = true;

 private:
  friend class GameObject;
  friend class World;
  // Matrix and world rotation/scale go stale together; the matrix flag also stops
  // hasChanged from spreading below a parent whose matrix nobody has read since.
  void MarkDirty();
  void MarkTurnDirty();
  void UpdateMatrix() const;
  void UpdateTurn() const;
  void Detach();
  void Attach(Transform* parent, int index);

  vec3 localPosition_{0};
  quat localRotation_{1, 0, 0, 0};
  vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable glm::mat4 world_{1};
  mutable bool dirty_ = true;
  mutable quat worldRotation_{1, 0, 0, 0};
  mutable vec3 worldScale_{1};
  mutable bool turnDirty_ = true;  // worldRotation_ and worldScale_ are stale
};

}  // namespace mp
