/*
 * Builds a game object around its Transform, works out whether it is active in the hierarchy, and
 * passes activity changes and new components to the World.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace mp {

GameObject::GameObject(World& world) : world_(&world) {
  auto t = std::make_unique<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  const GameObject* g = this;
  while (true) {
    if (!g->activeSelf_) return false;
    Transform* p = g->transform_->parent();
    // At the root every ancestor has proved active, yet a prototype's tree still reads inactive.
    if (!p) return !g->isPrototype_;
    g = &p->gameObject();
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->UpdateActivity(*this);
}

Component& GameObject::Add(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before registering, since Component::world() and transform() go through owner_.
  c.owner_ = this;
  components_.push_back(std::move(component));
  world_->RegisterComponent(c);
  return c;
}

}  // namespace mp
