// The analytics SDK: a platform service initialised at every level start and not otherwise
// used. Here the platform call does nothing but count itself, so tests and dumps can see it.
#pragma once

namespace mp::analytics {

// Initialises the SDK (a no-op on this platform).
void Initialize();
// How many times Initialize ran in this process.
int initializeCount();

}  // namespace mp::analytics
