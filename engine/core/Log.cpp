#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/World.h"

namespace mp {

void Log::Write(std::string line) {
  if (sink) sink(line);
  if (lines_.size() < keep) lines_.push_back(std::move(line));
}

bool Log::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

int Log::Count(std::string_view line) const {
  return int(std::count(lines_.begin(), lines_.end(), line));
}

void LogLine(std::string line) {
  if (World::HasCurrent())
    World::Current().log.Write(std::move(line));
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace mp
