// conveyorBand: a band's body that carries objects tagged "gold" along world x while they
// touch it, whatever the band's own orientation. Owned by the band's object.
#pragma once

#include "engine/core/core.h"
#include "engine/physics/Contact.h"

namespace mp {

class conveyorBand : public Behaviour {
 public:
  float speed = 0;  // m/s along world x

  void VisitFields(FieldVisitor& v) override { v("speed", speed); }
  void OnContactStay(const Contact& contact) override;
};

}  // namespace mp
