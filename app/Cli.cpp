#include "app/Cli.h"

#include <CLI/CLI.hpp>

namespace mp::app {

int Main(int argc, char** argv) {
  CLI::App app{"Magpile: a junkyard crane game"};
  CLI11_PARSE(app, argc, argv);
  return 0;
}

}  // namespace mp::app
