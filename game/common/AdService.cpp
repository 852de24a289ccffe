/*
 * Names are looked up by enum value, so their order must match; the static_assert checks only the
 * count.
 */
#include "game/common/AdService.h"

#include <iterator>

namespace mp {

std::span<const char* const> EnumNames(AdServiceEnum) {
  static constexpr const char* names[] = {"logged", "none", "test"};
  static_assert(std::size(names) == size_t(AdServiceEnum::Test) + 1,
                "one name for each AdServiceEnum");
  return names;
}

}  // namespace mp
