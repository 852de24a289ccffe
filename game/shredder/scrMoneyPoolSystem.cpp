/*
 * Builds the coins up front and lends them by visibility: a hidden coin is free, and scrMoney
 * frees itself by hiding when its countdown ends.
 */
#include "game/shredder/scrMoneyPoolSystem.h"

namespace mp {

void scrMoneyPoolSystem::Setup(Ref<scrMoney> _objectToPool, int _amountToPool) {
  objectToPool = _objectToPool;
  amountToPool = _amountToPool;
  pooledObjects.clear();
  if (!objectToPool || amountToPool < 1) {
    LogLine("scrMoneyPoolSystem on " + gameObject().name +
            ": no coin template or a pool size below 1; no coins will drop");
    amountToPool = 0;
    return;
  }
  pooledObjects.reserve(size_t(amountToPool));
  for (int i = 0; i < amountToPool; ++i) {
    GameObject& copy = world().Instantiate(objectToPool->gameObject());
    copy.SetActive(false);
    pooledObjects.push_back(copy.GetComponent<scrMoney>());
  }
}

// Neither arms nor shows the coin, so the caller must show it before asking again, or it may get
// the same one.
Ref<scrMoney> scrMoneyPoolSystem::GetPooledObject() {
  for (const Ref<scrMoney>& coin : pooledObjects)
    if (coin && !coin->gameObject().activeInHierarchy()) return coin;
  // Every coin in flight: coin 0 is reused where it is.
  return pooledObjects.empty() ? Ref<scrMoney>() : pooledObjects.front();
}

}  // namespace mp
