/*
 * Finds the assets folder: a non-empty environment variable, else the compiled-in path, else
 * "assets".
 */
#include "app/HostOptions.h"

#include <cstdlib>

namespace mp::app {

std::string DefaultAssetsDir() {
  if (const char* env = std::getenv("MAGPILE_ASSETS"); env && *env) return env;
#ifdef MAGPILE_ASSETS_DIR
  return MAGPILE_ASSETS_DIR;
#else
  return "assets";
#endif
}

}  // namespace mp::app
