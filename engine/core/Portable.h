// Standard-library pieces that not every toolchain the game builds with has, behind one
// name each so the code reads the same everywhere. The web build's library (emscripten's
// libc++) has coroutines only as <experimental/coroutine> and no floating-point from_chars /
// to_chars; there the float texts come from fmt (shortest round trip, as to_chars gives) and
// reading from strtod (correctly rounded, C locale). The texts are identical on every build.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#define MP_STD_COROUTINE std
#else
#include <experimental/coroutine>
#define MP_STD_COROUTINE std::experimental
#endif

#include <fmt/format.h>

// The library has floating-point from_chars / to_chars (libstdc++ 11 and later does).
#if defined(__GLIBCXX__) || (defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
#define MP_STD_FLOAT_CHARS 1
#endif

namespace mp::portable {

using MP_STD_COROUTINE::coroutine_handle;
using MP_STD_COROUTINE::suspend_always;
using MP_STD_COROUTINE::suspend_never;

// The stand-ins, built everywhere so the desktop tests can hold them to the library's answers.
// to_chars(first, last, value, chars_format::fixed) from fmt's shortest text.
inline std::to_chars_result FmtToCharsFixed(char* first, char* last, float value) {
  // A whole number prints every digit exactly, as to_chars does; any other the shortest
  // digits that read back (fmt may give them with an exponent, moved into place below).
  bool whole = std::isfinite(value) && std::trunc(value) == value;
  std::string text = whole ? fmt::format("{:.0f}", value) : fmt::format("{}", value);
  if (size_t e = text.find('e'); e != std::string::npos && std::isfinite(value)) {
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa = text.substr(0, e);
    bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    int point = 0;  // digits before the decimal point in `digits`
    for (char c : mantissa) {
      if (c == '.')
        point = int(digits.size());
      else
        digits += c;
    }
    if (mantissa.find('.') == std::string::npos) point = int(digits.size());
    point += exponent;
    if (point <= 0)
      digits = "0." + std::string(size_t(-point), '0') + digits;
    else if (point >= int(digits.size()))
      digits += std::string(size_t(point) - digits.size(), '0');  // not reached: whole numbers
    else
      digits.insert(size_t(point), ".");
    text = (negative ? "-" : "") + digits;
  }
  if (text.size() > size_t(last - first)) return {last, std::errc::value_too_large};
  for (char c : text) *first++ = c;
  return {first, std::errc()};
}

// from_chars(first, last, value) for a double (general format, no leading space or '+',
// no hexadecimal) from strtod, which rounds correctly; the C locale's decimal point.
inline std::from_chars_result StrtodFromChars(const char* first, const char* last, double& value) {
  if (first == last || *first == ' ' || *first == '+' || *first == '\t' || *first == '\n')
    return {first, std::errc::invalid_argument};
  std::string text(first, last);  // strtod needs the end marked
  size_t digit = text[0] == '-' ? 1 : 0;
  if (text.size() > digit + 1 && text[digit] == '0' && (text[digit + 1] | 0x20) == 'x')
    text.erase(digit + 1);  // no hexadecimal: "0x1" reads as 0, as from_chars does
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // Out of range is a result too big or rounded to zero; a subnormal one reads fine.
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {ptr, std::errc::result_out_of_range};
  value = v;
  return {ptr, std::errc()};
}

// The shortest decimal text that reads back to `value`, in fixed notation (never an
// exponent): std::to_chars(first, last, value, std::chars_format::fixed).
inline std::to_chars_result ToCharsFixed(char* first, char* last, float value) {
#ifdef MP_STD_FLOAT_CHARS
  return std::to_chars(first, last, value, std::chars_format::fixed);
#else
  return FmtToCharsFixed(first, last, value);
#endif
}

// Reads a double as std::from_chars(first, last, value) does.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#ifdef MP_STD_FLOAT_CHARS
  return std::from_chars(first, last, value);
#else
  return StrtodFromChars(first, last, value);
#endif
}

}  // namespace mp::portable
