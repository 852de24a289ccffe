// scrMoneyPoolSystem: the level's fixed pool of coins, built once by the game manager's
// deferred start. The pool's object owns nothing; the coins are root objects of the scene,
// made hidden by Setup and never destroyed during the level.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "game/shredder/scrMoney.h"

namespace mp {

class scrMoneyPoolSystem : public Behaviour {
 public:
  std::vector<Ref<scrMoney>> pooledObjects;  // in creation order
  Ref<scrMoney> objectToPool;                // the coin template
  int amountToPool = 0;                      // coins

  void VisitFields(FieldVisitor& v) override {
    v("pooledObjects", pooledObjects);
    v("objectToPool", objectToPool);
    v("amountToPool", amountToPool);
  }

  // Makes `_amountToPool` hidden copies of the coin template. With no template or an amount
  // below 1 the pool stays empty and one line is logged.
  void Setup(Ref<scrMoney> _objectToPool, int _amountToPool);
  // The first hidden coin; with every coin shown, coin 0 again. Empty for an empty pool.
  Ref<scrMoney> GetPooledObject();
};

}  // namespace mp
