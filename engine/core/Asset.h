// Asset: a data asset (upgrade settings, the prefab database). Loaded once per process
// from assets/ by name and shared by every scene; referred to by Ref<T> like objects.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace mp {

class FieldVisitor;

class Asset : public Object {
 public:
  // The asset's name under assets/, without extension ("upgrades/power").
  std::string assetName;
  virtual void VisitFields(FieldVisitor&) {}
  // Runs once after the asset's fields are loaded.
  virtual void OnLoaded() {}
};

}  // namespace mp
