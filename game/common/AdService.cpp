#include "game/common/AdService.h"

namespace mp {

std::span<const char* const> EnumNames(AdServiceEnum) {
  static constexpr const char* names[] = {"logged", "none", "test"};
  return names;
}

}  // namespace mp
