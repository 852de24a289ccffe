/*
 * Runs the asset check and turns its report into output and an exit code: a line per fault, then
 * the totals, with 1 when anything was listed.
 */
#include "app/Check.h"

#include <fmt/format.h>

#include "engine/data/data.h"

namespace mp::app {

int RunCheck(const std::string& assetsDir) {
  CheckReport report = CheckAssetFolder(assetsDir);
  for (const std::string& fault : report.faults) fmt::print("{}\n", fault);
  if (!report.faults.empty()) {
    fmt::print("check: {} files, {} faults\n", report.files, report.faults.size());
    return 1;
  }
  fmt::print("check: {} files, no faults\n", report.files);
  return 0;
}

}  // namespace mp::app
