/*
 * Registers the ui, audio and fx component types and looks each expected name up in the type
 * registry. For each one it creates a component and checks that the registry leads back from the
 * object to the same entry, then that the listed operations exist.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/Types.h"
#include "engine/fx/fx.h"
#include "engine/ui/ui.h"

namespace {

// Level files name these types and operations; the names must stay put.
TEST(UiAudioFxTypes, RegisterUnderTheirNamesWithTheirOperations) {
  for (int i = 0; i < 2; ++i) {  // twice: registering again changes nothing
    mp::RegisterUiTypes();
    mp::RegisterAudioTypes();
    mp::RegisterFxTypes();
  }
  struct Case {
    const char* name;
    std::vector<const char*> operations;
  };
  const Case cases[] = {
      {"Canvas", {}},
      {"RectTransform", {}},
      {"Image", {}},
      {"Text", {}},
      {"Slider", {}},
      {"Button", {"Click"}},
      {"Joystick", {"Release"}},
      {"AudioSource", {"Play", "Stop", "Pause", "UnPause"}},
      {"Animator", {}},
      {"ParticleSystem", {"Play", "Stop"}},
      {"MeshRenderer", {}},
  };
  for (const Case& c : cases) {
    const mp::TypeInfo* info = mp::Types().Find(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    // A fatal check, because the next line calls this function.
    ASSERT_TRUE(info->createComponent) << c.name;
    auto made = info->createComponent();
    // Dereferencing gives typeid the component's dynamic type, so a factory that builds another
    // class than its name promises fails here.
    EXPECT_EQ(mp::Types().Find(typeid(*made)), info) << c.name;
    for (const char* op : c.operations)
      EXPECT_EQ(info->operations.count(op), 1u) << c.name << "." << op;
  }
}

}  // namespace
