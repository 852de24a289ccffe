// `magpile check`: validates every scene, template and data asset under an assets folder
// and prints each fault on its own line.
#pragma once

#include <string>

namespace mp::app {

// Exit codes: 0 no faults ("check: N files, no faults"); 1 faults were printed.
int RunCheck(const std::string& assetsDir);

}  // namespace mp::app
