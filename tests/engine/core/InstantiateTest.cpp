/*
 * Checks what copying an object tree does to references between components, and that a prototype
 * stays out of frames and searches until it is copied. The recorder components carry both the
 * references and the hook calls that the checks read.
 */
#include <gtest/gtest.h>

#include "support/HookRecorder.h"
#include "support/TestWorld.h"

using mp::test::HookRecorder;

namespace {

TEST(Instantiate, RemapsInternalReferencesAndKeepsExternalOnes) {
  HookRecorder::Register();
  mp::test::TestWorld tw;
  mp::World& w = tw.world();
  auto& outside = w.CreateObject("outside");
  auto& tmpl = w.CreateObject("tmpl");
  auto& inner = w.CreateObject("inner", &tmpl.transform());
  auto& r1 = tmpl.AddComponent<HookRecorder>();
  r1.label = "root";
  // This reference points inside the copied tree, so the copy must point to its own inner object.
  // The one to outside leaves the tree and must stay as it is.
  r1.other = &inner;
  auto& r2 = inner.AddComponent<HookRecorder>();
  r2.label = "inner";
  r2.other = &outside;

  auto& copy = w.Instantiate(tmpl, {1, 2, 3}, mp::quat(1, 0, 0, 0));
  auto* c1 = copy.GetComponent<HookRecorder>();
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1->label, "root");
  auto* copiedInner = copy.transform().Find("inner");
  ASSERT_NE(copiedInner, nullptr);
  EXPECT_EQ(c1->other.get(), &copiedInner->gameObject());
  EXPECT_NE(c1->other.get(), &inner);
  EXPECT_EQ(copiedInner->gameObject().GetComponent<HookRecorder>()->other.get(), &outside);
  EXPECT_EQ(copy.transform().position(), mp::vec3(1, 2, 3));
}

TEST(Instantiate, PrototypesAreNeverUpdatedOrFound) {
  HookRecorder::Register();
  HookRecorder::Calls().clear();
  mp::test::TestWorld tw;
  auto& proto = tw.world().CreatePrototype("coin");
  proto.AddComponent<HookRecorder>().label = "p";
  tw.Frames(2);
  EXPECT_TRUE(HookRecorder::Calls().empty());
  EXPECT_EQ(tw.world().Find("coin"), nullptr);
  auto& copy = tw.world().Instantiate(proto);
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(tw.world().Find("coin"), &copy);
  // The copy takes over the label, and its creation is the first hook recorded, as the prototype
  // itself never ran one.
  EXPECT_EQ(HookRecorder::Calls().front(), "p.create");
}

}  // namespace
