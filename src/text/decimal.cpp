// The two ways between doubles and decimal digits.
#include "text/decimal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace kovarn::decimal {

namespace {

// The digits and exponent of scientific text such as "1.2345e+06" or "3e-05".
Digits digits_of_scientific(const char* text, const char* end) {
  Digits result;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') result.digits += *p;
  }
  if (p < end) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int exponent = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) exponent = exponent * 10 + (*p - '0');
    result.exponent = negative ? -exponent : exponent;
  }
  return result;
}

// The decimal one unit up in the last digit of scientific text ("9.99e+05" gives "1.00e+06").
std::string next_decimal_up(const char* text, int length) {
  std::string up(text, static_cast<std::size_t>(length));
  std::size_t e = up.find('e');
  std::size_t i = e;
  while (i > 0) {
    --i;
    if (up[i] == '.') continue;
    if (up[i] != '9') {
      ++up[i];
      return up;
    }
    up[i] = '0';
  }
  // All nines: 9.99e+05 becomes 1.00e+06.
  Digits carried = digits_of_scientific(up.data(), up.data() + up.size());
  std::string digits = "1" + carried.digits.substr(1);
  std::string result(1, digits[0]);
  if (digits.size() > 1) result += "." + digits.substr(1);
  return result + "e" + std::to_string(carried.exponent + 1);
}

}  // namespace

Digits shortest_digits_by_printf(double magnitude) {
  // 17 significant digits always read back; the loop ends there at the latest. At a power of
  // two the doubles above lie twice as far apart as those below, so when the nearest decimal of
  // a length (below the value) does not read back, the next one up of that length may.
  char text[64];
  int length = 0;
  for (int precision = 0; precision < std::numeric_limits<double>::max_digits10; ++precision) {
    length = std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
    if (std::strtod(text, nullptr) == magnitude) break;
    const std::string up = next_decimal_up(text, length);
    if (std::strtod(up.c_str(), nullptr) == magnitude) {
      Digits result = digits_of_scientific(up.data(), up.data() + up.size());
      while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
      return result;
    }
  }
  return digits_of_scientific(text, text + length);
}

Read read_decimal_by_strtod(const std::string& text) {
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // strtod also reports ERANGE for a result that only a subnormal can hold; that value stands.
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return {0, true};
  return {value, false};
}

#if KOVARN_FLOAT_CHARCONV
Digits shortest_digits_by_charconv(double magnitude) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  return digits_of_scientific(text, end);
}

Read read_decimal_by_charconv(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return {0, true};
  return {value, false};
}

Digits shortest_digits(double magnitude) {
  return shortest_digits_by_charconv(magnitude);
}

Read read_decimal(const std::string& text) {
  return read_decimal_by_charconv(text);
}
#else
Digits shortest_digits(double magnitude) {
  return shortest_digits_by_printf(magnitude);
}

Read read_decimal(const std::string& text) {
  return read_decimal_by_strtod(text);
}
#endif

}  // namespace kovarn::decimal
