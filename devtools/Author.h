// `magpile author`: tools for level authors that edit scene files. create-cubes runs a
// scrCubeLevelCreator's "CreateCubes" on a scene file and writes the cubes into it, keeping
// the file's key order and indent; the file is replaced whole (a temporary file beside it,
// renamed over it) or left as it was.
#pragma once

#include <string>

namespace mp::app {

struct CreateCubesArgs {
  std::string scene;      // the scene file to edit
  std::string object;     // path of the creator's object from a root ("Yard/Creator")
  std::string assetsDir;  // where "template:" references resolve; empty: DefaultAssetsDir()
};

// Exit codes: 0 written; 1 refused (the reason is printed, naming file, object and field).
int RunCreateCubes(const CreateCubesArgs& args);

}  // namespace mp::app
