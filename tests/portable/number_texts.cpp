// number_texts ASSETS: prints the game's number texts for this build
// (tests/portable/NumberTexts.h), for comparing the web build's with the desktop's.
#include <cstdio>
#include <string>

#include "portable/NumberTexts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: number_texts ASSETS\n");
    return 2;
  }
  std::string text = mp::test::NumberTexts(argv[1]);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
