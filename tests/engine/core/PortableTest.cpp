// The stand-ins of engine/core/Portable.h against the library's own conversions, on the texts
// the game makes: the web build, whose library lacks the conversions, uses the stand-ins and
// must print what the desktop prints (web/test.sh compares the two builds' number_texts).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Portable.h"
#include "portable/NumberTexts.h"

namespace mp {
namespace {

// The conversion writes no terminating zero, so the string is cut at the returned end. The buffer
// has room for the longest text used here: 1e-45 in fixed notation takes 47 characters.
std::string StdFixed(float v) {
  char buf[128];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : "error";
}

// Same buffer and same error text as StdFixed, so a difference between the two can only come from
// the conversion.
std::string FmtFixed(float v) {
  char buf[128];
  auto [end, ec] = portable::FmtToCharsFixed(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "error";
}

TEST(Portable, FloatTextsMatchTheLibraryForAmountsAndLevelNumbers) {
  std::vector<float> values = test::SampleAmounts();
  for (const std::string& n : test::LevelNumbers(MAGPILE_ASSETS_DIR))
    values.push_back(float(std::stod(n)));
  // Guards against a pass that proves little because the samples or the level files gave too few
  // numbers.
  ASSERT_GT(values.size(), 25000u);
  for (float sign : {1.0f, -1.0f})
    for (float v : values) ASSERT_EQ(FmtFixed(sign * v), StdFixed(sign * v)) << sign * v;
  // Edge cases beyond the game's amounts: both zeros, the smallest float, and values that a
  // general format would print with an exponent.
  for (float v : {0.0f, -0.0f, 1e-45f, 1e-7f, 1e7f, 1e21f, 123456792.0f, 0.000123f})
    EXPECT_EQ(FmtFixed(v), StdFixed(v)) << v;
}

TEST(Portable, AShortBufferIsRefusedAsTheLibraryRefusesIt) {
  char buf[4];
  // The text "12345.5" needs seven characters and the buffer holds four.
  EXPECT_EQ(portable::FmtToCharsFixed(buf, buf + sizeof buf, 12345.5f).ec,
            std::errc::value_too_large);
  EXPECT_EQ(std::to_chars(buf, buf + sizeof buf, 12345.5f, std::chars_format::fixed).ec,
            std::errc::value_too_large);
}

// Beyond plain numbers, the texts cover overflow, underflow, trailing characters and forms that
// strtod accepts but from_chars does not, such as a leading plus, a leading space or a hex prefix.
TEST(Portable, ReadingDoublesMatchesTheLibrary) {
  for (std::string text : {"0",
                           "-0",
                           "1.5",
                           "62.5",
                           "0.1",
                           "1e5",
                           "1E-5",
                           "-2.5e-3",
                           "123456789012345678901234567890",
                           "1e999",
                           "-1e999",
                           "1e-400",
                           "1.5xyz",
                           "7.",
                           ".5",
                           "abc",
                           "",
                           "+1",
                           " 1",
                           "0x10",
                           "-0x1p3",
                           "inf",
                           "-infinity",
                           "nan",
                           "0.30000000000000004",
                           "2.2250738585072011e-308"}) {
    double ours = -7, theirs = -7;
    auto a = portable::StrtodFromChars(text.data(), text.data() + text.size(), ours);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << text;
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << text;
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(theirs))
      EXPECT_TRUE(std::isnan(ours)) << text;
    else
      EXPECT_EQ(ours, theirs) << text;
  }
}

}  // namespace
}  // namespace mp
