// The magpile command line: play, run (headless), check, store, author.
#pragma once

namespace mp::app {

int Main(int argc, char** argv);

}  // namespace mp::app
