// The number texts the game and the data loader make, listed for one build so two builds can be
// compared line by line (desktop and web must agree), and the same texts from the library's
// own conversions beside the stand-ins of engine/core/Portable.h. Used by the number_texts
// program (both builds) and the desktop tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Portable.h"
#include "engine/data/JsonValues.h"
#include "game/common/MoneyText.h"
#include "game/common/Numbers.h"

namespace mp::test {

// Amounts the HUD and the shop show: a sweep of whole and half amounts, the thresholds, and
// floats from a fixed generator over every magnitude a price or a balance reaches.
inline std::vector<float> SampleAmounts() {
  std::vector<float> out;
  for (int i = 0; i <= 3000; ++i) out.push_back(float(i) * 0.5f);
  for (float f : {999.99f, 1000.0f, 1000.01f, 1004.999f, 1005.0f, 0.1f, 0.3f, 62.5f, 1e-5f,
                  1.17549435e-38f, 3.4028235e38f, 16777217.0f, 123456.789f})
    out.push_back(f);
  uint32_t x = 2463534242u;  // xorshift32
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    float unit = float(x >> 8) / float(1 << 24);
    out.push_back(std::ldexp(unit, int(x % 40) - 20) * (x & 1 ? 1 : 1000));
  }
  return out;
}

// Every number of every level file under `assetsDir`/levels, as text, in file order.
inline std::vector<std::string> LevelNumbers(const std::string& assetsDir) {
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(assetsDir + "/levels"))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_number_float()) out.push_back(j.dump());
    if (j.is_structured())
      for (const auto& item : j) walk(item);
  };
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json doc;
    std::string error;
    if (data::ParseJson(text, doc, error)) walk(doc);
  }
  return out;
}

// One line per text: the money and cost texts and plain numbers of the sample amounts, then
// each level number as the loader reads it (float), its plain text and its dump text.
inline std::string NumberTexts(const std::string& assetsDir) {
  std::string out;
  for (float f : SampleAmounts())
    out += fmt::format("{} {} {}\n", MoneyText(f), CostText(f), PlainNumber(f));
  for (const std::string& number : LevelNumbers(assetsDir)) {
    float f = 0;
    std::string error;
    data::ReadFloat(nlohmann::json::parse(number), f, error);
    out += fmt::format("{} {} {}\n", number, PlainNumber(f), data::FloatJson(f).dump());
  }
  return out;
}

}  // namespace mp::test
