/*
 * Turns "#" and six or eight hex digits into a colour, two digits to a channel, and writes the
 * result out only after every digit has proved valid.
 */
#include "engine/ui/Colour.h"

namespace mp {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseHtmlColour(std::string_view text, vec4& out) {
  if (text.empty() || text[0] != '#') return false;
  std::string_view hex = text.substr(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]);
    int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // "80" gives 8 * 16 + 0 = 128, stored as about 0.502.
    channels[i / 2] = float(hi * 16 + lo) / 255.0f;
  }
  out = vec4(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

}  // namespace mp
