// Log: the engine's diagnostic lines, exactly as written. The host prints them (stdout in
// headless runs); tests read them back. Owned by the World.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mp {

class Log {
 public:
  void Write(std::string line);
  // The line `head` + `tail`, put together in storage the log keeps: a line written every
  // frame allocates nothing once the log keeps no more lines.
  void Write(std::string_view head, std::string_view tail);
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  int Count(std::string_view line) const;
  void Clear() { lines_.clear(); }
  // Receives each line as it is written (the host prints it).
  std::function<void(const std::string&)> sink;
  // Keep at most this many lines for reading back; 0 keeps none.
  size_t keep = 100000;

 private:
  std::vector<std::string> lines_;
  std::string scratch_;
};

// Writes to the current World's log.
void LogLine(std::string line);
void LogLine(std::string_view head, std::string_view tail);

}  // namespace mp
