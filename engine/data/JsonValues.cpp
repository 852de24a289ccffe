#include "engine/data/JsonValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace mp::data {

std::string Show(const json& j) {
  std::string s = j.dump();
  constexpr size_t kMax = 48;
  if (s.size() > kMax) s = s.substr(0, kMax - 3) + "...";
  return s;
}

bool ReadBool(const json& j, bool& out, std::string& error) {
  if (!j.is_boolean()) {
    error = "expected true or false, got " + Show(j);
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ReadInt(const json& j, int& out, std::string& error) {
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int>::max())) {
      error = "whole number " + Show(j) + " is out of range";
      return false;
    }
    out = int(u);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      error = "whole number " + Show(j) + " is out of range";
      return false;
    }
    out = int(v);
    return true;
  }
  error = "expected a whole number, got " + Show(j);
  return false;
}

bool ReadFloat(const json& j, float& out, std::string& error) {
  if (!j.is_number()) {
    error = "expected a number, got " + Show(j);
    return false;
  }
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
    error = "number " + Show(j) + " is out of range";
    return false;
  }
  out = float(d);
  return true;
}

bool ReadString(const json& j, std::string& out, std::string& error) {
  if (!j.is_string()) {
    error = "expected a string, got " + Show(j);
    return false;
  }
  out = j.get<std::string>();
  return true;
}

bool ReadVec(const json& j, float* out, int n, std::string& error) {
  static const char* const kShapes[] = {"", "[x]", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
  const char* shape = n >= 1 && n <= 4 ? kShapes[n] : "";
  if (!j.is_array() || int(j.size()) != n) {
    error = fmt::format("expected {} numbers {}, got {}", n, shape, Show(j));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    std::string why;
    if (!ReadFloat(j[size_t(i)], out[i], why)) {
      error = fmt::format("expected {} numbers {}, got {} ({})", n, shape, Show(j), why);
      return false;
    }
  }
  return true;
}

bool ReadColour(const json& j, vec4& out, std::string& error) {
  if (!j.is_string()) {
    float v[4];
    if (!ReadVec(j, v, 4, error)) {
      error += " or a colour \"#RRGGBB\"";
      return false;
    }
    out = vec4(v[0], v[1], v[2], v[3]);
    return true;
  }
  const std::string& s = j.get_ref<const std::string&>();
  auto bad = [&] {
    error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Show(j);
    return false;
  };
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return bad();
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned byte = 0;
    auto [end, ec] = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, byte, 16);
    if (ec != std::errc() || end != s.data() + 3 + i) return bad();
    c[i / 2] = float(byte) / 255.0f;
  }
  out = vec4(c[0], c[1], c[2], c[3]);
  return true;
}

json FloatJson(float v) {
  if (!std::isfinite(v)) return json(double(v));
  std::string text = fmt::format("{}", v);
  double d = v;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return json(d);
}

}  // namespace mp::data
