// Log: the engine's diagnostic lines, exactly as written. The host prints them (stdout in
// headless runs); tests read them back. Owned by the World.
// The kept lines live one after another in one character buffer that grows by doubling, so a
// line written every frame takes nothing from the heap once the buffer has room; lines() makes
// strings of them only when someone reads them back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mp {

class Log {
 public:
  Log();
  void Write(std::string_view line);
  // The line `head` + `tail`, put together in storage the log keeps.
  void Write(std::string_view head, std::string_view tail);
  // Every kept line, oldest first, made into strings as they are first read: lines written
  // after this call show in the next call's result.
  const std::vector<std::string>& lines() const;
  size_t size() const { return ends_.size(); }
  // The kept line `i` (0 is the oldest), valid until the next write.
  std::string_view line(size_t i) const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view line) const;
  void Clear();
  // Receives each line as it is written (the host prints it); it must not write to this log.
  std::function<void(const std::string&)> sink;
  // Keep at most this many lines for reading back; 0 keeps none.
  size_t keep = 100000;

 private:
  std::string text_;                       // the kept lines, one after another
  std::vector<size_t> ends_;               // where each kept line ends in text_
  mutable std::vector<std::string> read_;  // lines() so far, one string per kept line
  std::string scratch_;                    // the line being written, for the sink
};

// Writes to the current World's log.
void LogLine(std::string_view line);
void LogLine(std::string_view head, std::string_view tail);

}  // namespace mp
