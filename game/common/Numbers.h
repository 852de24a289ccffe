// Number conversions the game's texts and timeline use, made safe for every float: NaN and
// values beyond the int range never reach an undefined conversion. Pure functions.
#pragma once

#include <string>

namespace mp {

// Toward zero; NaN gives 0, values beyond the int range give INT_MIN or INT_MAX.
int TruncateToInt(float value);
// To the nearest whole number, halves to the even neighbour; same limits as TruncateToInt.
int RoundHalfEvenToInt(float value);
// The shortest decimal text that reads back to the same float, never in exponent form:
// 150 -> "150", 62.5 -> "62.5", 0.1 -> "0.1", 0.00001 -> "0.00001".
std::string PlainNumber(float value);
// a + b, held at INT_MIN or INT_MAX instead of overflowing (counters fed from the store).
int SaturatingAdd(int a, int b);

}  // namespace mp
