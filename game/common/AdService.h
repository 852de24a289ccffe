// The advertisement service the process runs with: one choice per process, set by the host
// before the first level (`--ads`), read by the HUD's offer button and the ad pacing.
#pragma once

#include <span>

namespace mp {

enum class AdServiceEnum {
  Logged,  // none; offers shown, requests only logged (headless runs unless asked)
  None,    // none; offers hidden, requests only logged (`--ads none`)
  Test,    // the test panel (the window's default; `--ads test`)
};
std::span<const char* const> EnumNames(AdServiceEnum);

// The process's choice; scrTestAdPanel::service names the same value.
inline AdServiceEnum adService = AdServiceEnum::Logged;

}  // namespace mp
