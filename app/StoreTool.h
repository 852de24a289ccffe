// `magpile store dump|get KEY|set KEY TYPE VALUE|reset [--store PATH]`: reads and edits the
// settings store from the command line. Values are int, float or string, as the game stores them.
#pragma once

#include <string>

namespace mp::app {

struct StoreArgs {
  std::string path;    // empty: Store::DefaultPath()
  std::string action;  // "dump", "get", "set", "reset"
  std::string key;
  std::string type;   // set: "int", "float" or "string"
  std::string value;  // set: the value's text
};

// dump prints {"Key": {"type": "float", "value": 12.5}, ...}; get prints the value's text.
// Exit codes: 0 done; 1 the store cannot be opened or the key is absent; 2 a bad value or type.
int RunStoreTool(const StoreArgs& args);

}  // namespace mp::app
