/*
 * Counts the calls of Initialize in one process-wide counter that starts at zero.
 */
#include "game/flow/Analytics.h"

namespace mp::analytics {
namespace {
int g_initializeCount = 0;
}

void Initialize() {
  ++g_initializeCount;
}
int initializeCount() {
  return g_initializeCount;
}

}  // namespace mp::analytics
