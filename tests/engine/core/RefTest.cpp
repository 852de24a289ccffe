// Ref<T>: reads as empty once its target is destroyed; going through an empty one is caught
// in debug builds.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace mp::test {
namespace {

TEST(Ref, ReadsEmptyOnceItsTargetIsDestroyed) {
  TestWorld tw;
  GameObject& g = tw.world().CreateObject("Crate");
  Ref<GameObject> ref(&g);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->name, "Crate");
  tw.world().Destroy(g);
  tw.Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
}

#ifndef NDEBUG
TEST(RefDeathTest, DereferencingAnEmptyRefStopsADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Ref<GameObject> never;
  EXPECT_DEATH((void)never->name, "an empty Ref");
  EXPECT_DEATH((void)(*never).name, "an empty Ref");
}
#endif

}  // namespace
}  // namespace mp::test
