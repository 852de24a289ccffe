/*
 * Stores diagnostic lines back to back in one buffer, with the end offset of each, and forwards
 * every written line to the sink if one is set. Readers cut lines out by offset. LogLine writes to
 * the current World's log, or to stderr when there is no World.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/World.h"

namespace mp {
namespace {
// Room the buffer starts with: a play's diagnostic lines fit without growing.
constexpr size_t kReservedChars = 64 * 1024;
constexpr size_t kReservedLines = 2048;
}  // namespace

Log::Log() {
  text_.reserve(kReservedChars);
  ends_.reserve(kReservedLines);
}

void Log::Write(std::string_view line) {
  Write(line, {});
}

void Log::Write(std::string_view head, std::string_view tail) {
  // Once `keep` lines are held, new ones are not stored, but the sink still gets them.
  if (ends_.size() < keep) {
    text_.append(head).append(tail);
    ends_.push_back(text_.size());
  }
  if (!sink) return;
  scratch_.assign(head).append(tail);
  sink(scratch_);
}

std::string_view Log::line(size_t i) const {
  size_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

const std::vector<std::string>& Log::lines() const {
  while (read_.size() < ends_.size()) read_.emplace_back(line(read_.size()));
  return read_;
}

bool Log::Contains(std::string_view text) const {
  for (size_t i = 0; i < size(); ++i)
    if (line(i).find(text) != std::string_view::npos) return true;
  return false;
}

int Log::Count(std::string_view wanted) const {
  int n = 0;
  for (size_t i = 0; i < size(); ++i) n += line(i) == wanted;
  return n;
}

void Log::Clear() {
  text_.clear();
  ends_.clear();
  // Must empty along with ends_: lines() only appends what read_ lacks, so old strings would
  // otherwise stay.
  read_.clear();
}

void LogLine(std::string_view line) {
  if (World::HasCurrent())
    World::Current().log.Write(line);
  else
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void LogLine(std::string_view head, std::string_view tail) {
  if (World::HasCurrent())
    World::Current().log.Write(head, tail);
  else
    std::fprintf(stderr, "%.*s%.*s\n", int(head.size()), head.data(), int(tail.size()),
                 tail.data());
}

}  // namespace mp
