// GameObject: a named, tagged node of the scene with one Transform and a list of
// components, all owned by it. The World owns every game object; an object's children
// are destroyed with it. Refer to objects across frames through Ref<GameObject>.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace mp {

class GameObject final : public Object {
 public:
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  // Survives scene loads (set on a root object).
  bool dontDestroyOnLoad = false;

  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool isDestroyed() const { return destroyed_; }

  // Adds a component; its creation hook runs at once if the object is active.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(Add(std::make_unique<T>()));
  }
  Component& Add(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects are included when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  // The component as a T, or nullptr: for a final T its exact type answers, without the
  // search of dynamic_cast.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>)
      return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  friend class World;
  friend class Transform;
  explicit GameObject(World& world);

  World* world_;
  Transform* transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool isPrototype_ = false;  // a template held outside every scene
  size_t slot_ = 0;           // index in the World's object list
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* c : transform_->children())
    if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* c : transform_->children())
    for (T* t : c->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (auto* found = t->gameObject().GetComponent<T>()) return found;
  return nullptr;
}

inline Transform& Component::transform() const {
  return owner_->transform();
}
inline World& Component::world() const {
  return owner_->world();
}

}  // namespace mp
