// Doubles to and from decimal digits for the number rules, in two ways that give the same
// results: the standard library's <charconv>, and the C library's snprintf and strtod for a
// standard library without floating-point <charconv> (the WebAssembly build's). The text module
// uses the first way where the build has it; tests compare the two.
#pragma once

#include <string>

namespace kovarn::decimal {

// The decimal digits of a positive finite value and the power of ten of its first digit: the
// shortest digits that read back as the same double, so 0.1 + 0.2 gives "30000000000000004"
// and -1, and 1234567.5 gives "12345675" and 6.
struct Digits {
  std::string digits;
  int exponent = 0;
  bool operator==(const Digits&) const = default;
};

// A decimal number read as a double, or out_of_range when it is too large or too small for a
// double to hold other than as infinity or zero (value is then 0).
struct Read {
  double value = 0;
  bool out_of_range = false;
  bool operator==(const Read&) const = default;
};

// The build's way of each conversion.
Digits shortest_digits(double magnitude);
// text: digits with at most one point, then "e" and a decimal exponent, such as "12.5e-3".
Read read_decimal(const std::string& text);

// The way through snprintf ("%.*e" with the fewest digits that read back) and strtod.
Digits shortest_digits_by_printf(double magnitude);
Read read_decimal_by_strtod(const std::string& text);

#if KOVARN_FLOAT_CHARCONV
// The way through std::to_chars and std::from_chars.
Digits shortest_digits_by_charconv(double magnitude);
Read read_decimal_by_charconv(const std::string& text);
#endif

}  // namespace kovarn::decimal
