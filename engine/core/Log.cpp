#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/World.h"

namespace mp {

void Log::Write(std::string line) {
  if (sink) sink(line);
  if (lines_.size() < keep) lines_.push_back(std::move(line));
}

void Log::Write(std::string_view head, std::string_view tail) {
  if (lines_.size() < keep) return Write(std::string(head).append(tail));
  scratch_.assign(head).append(tail);
  if (sink) sink(scratch_);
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

void LogLine(std::string_view head, std::string_view tail) {
  if (World::HasCurrent())
    World::Current().log.Write(head, tail);
  else
    std::fprintf(stderr, "%.*s%.*s\n", int(head.size()), head.data(), int(tail.size()),
                 tail.data());
}

}  // namespace mp
