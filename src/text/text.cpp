// The shared text and number rules: number text, number-from-text, rounding half to even, the
// text and number answers, and upper-casing.
#include "text/text.h"

#include "text/decimal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovarn {

namespace {

constexpr int significant_digits = 7;

// The blanks that the number rules pass over.
bool is_number_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_type_character(char c) {
  return c == '#' || c == '!' || c == '%' || c == '&';
}

using Decimal = decimal::Digits;

// Keeps at most 7 significant digits, a digit 5 or more in the eighth place rounding up, and
// drops trailing zeros. A carry out of the first digit (9999999.5) moves the exponent up.
void round_to_significant(Decimal& decimal) {
  std::string& digits = decimal.digits;
  if (digits.size() > significant_digits) {
    const bool up = digits[significant_digits] >= '5';
    digits.resize(significant_digits);
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++decimal.exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string exponent_form(const Decimal& decimal) {
  std::string text(1, decimal.digits[0]);
  if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
  text += decimal.exponent < 0 ? "E-" : "E+";
  const std::string power = std::to_string(std::abs(decimal.exponent));
  if (power.size() < 2) text += '0';
  return text + power;
}

std::string fixed_form(const Decimal& decimal) {
  const std::string& digits = decimal.digits;
  if (decimal.exponent < 0) {
    return "." + std::string(static_cast<std::size_t>(-decimal.exponent - 1), '0') + digits;
  }
  const auto whole = static_cast<std::size_t>(decimal.exponent) + 1;
  if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
  return digits.substr(0, whole) + "." + digits.substr(whole);
}

// A number found at the front of blank-free text: its value and how many characters it took
// (the type character after it included). length 0 means no number.
struct Scanned {
  double value = 0;
  std::size_t length = 0;
};

// Digits of base 8 or 16 after "&", "&O" or "&H". Summed in a double, so a long run of digits
// grows towards infinity instead of overflowing an integer.
Scanned scan_based(std::string_view text) {
  std::size_t i = 1;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  const std::size_t first_digit = i;
  double value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '7') digit = c - '0';
    if (base == 16 && (c == '8' || c == '9')) digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * base + digit;
  }
  if (i == first_digit) return {};
  return {value, i};
}

// The value of mantissa digits (with their point) times ten to the power exponent. Any number of
// digits is read exactly; results out of range are infinite when large and zero when tiny.
double decimal_value(const std::string& mantissa, long exponent, bool negative) {
  const decimal::Read read = decimal::read_decimal(mantissa + "e" + std::to_string(exponent));
  double value = read.value;
  if (read.out_of_range) {
    // The power of ten of the first non-zero digit decides which way it went out of range.
    const std::size_t point = mantissa.find('.');
    const std::size_t first = mantissa.find_first_not_of("0.");
    long place = static_cast<long>(point == std::string::npos ? mantissa.size() : point) -
                 static_cast<long>(first) - (first < point ? 1 : 0);
    value = place + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

// Sign, digits with at most one point, then an exponent (E or D, either case, an optional sign
// and at least one digit). A mantissa needs at least one digit.
Scanned scan_decimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string mantissa;
  bool point = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      any_digit = true;
      mantissa += text[i];
    } else if (text[i] == '.' && !point) {
      point = true;
      mantissa += '.';
    } else {
      break;
    }
  }
  if (!any_digit) return {};
  long exponent = 0;
  const std::size_t marker = i;
  if (marker < text.size() &&
      (text[marker] == 'E' || text[marker] == 'e' || text[marker] == 'D' || text[marker] == 'd')) {
    std::size_t j = marker + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent_negative = text[j++] == '-';
    const std::size_t exponent_digits = j;
    constexpr long exponent_cap = 100000;  // far beyond any double; keeps the sum in range
    for (; j < text.size() && is_digit(text[j]); ++j) {
      exponent = std::min(exponent * 10 + (text[j] - '0'), exponent_cap);
    }
    if (j > exponent_digits) {
      i = j;
      if (exponent_negative) exponent = -exponent;
    } else {
      exponent = 0;
    }
  }
  return {decimal_value(mantissa, exponent, negative), i};
}

Scanned scan_number(std::string_view text) {
  Scanned found = !text.empty() && text[0] == '&' ? scan_based(text) : scan_decimal(text);
  if (found.length > 0 && found.length < text.size() && is_type_character(text[found.length])) {
    ++found.length;
  }
  return found;
}

std::string without_blanks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (!is_number_blank(c)) kept += c;
  }
  return kept;
}

}  // namespace

std::string number_text(double value) {
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
  const std::string sign = value < 0 ? "-" : " ";
  if (value == 0) return " 0";
  // Whole numbers below ten million (scores, steps) are their digits.
  const double magnitude = std::fabs(value);
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    return sign + std::to_string(static_cast<long>(magnitude));
  }
  Decimal decimal = decimal::shortest_digits(std::fabs(value));
  round_to_significant(decimal);
  const bool exponent = decimal.exponent >= significant_digits || decimal.exponent < -7;
  return sign + (exponent ? exponent_form(decimal) : fixed_form(decimal));
}

std::string number_digits(double value) {
  std::string text = number_text(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

double number_from_text(std::string_view text) {
  // Up to 15 plain digits (a due step, a segment's field) are their value, exactly.
  if (!text.empty() && text.size() <= 15 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    double value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
  }
  return scan_number(without_blanks(text)).value;
}

double round_half_even(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::optional<std::int16_t> round_to_int16(double value) {
  if (std::isnan(value)) return std::nullopt;
  const double whole = round_half_even(value);
  if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(whole);
}

std::optional<std::string> text_answer(std::string_view line) {
  auto skip_blanks = [&line](std::size_t i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
    return i;
  };
  std::size_t i = skip_blanks(0);
  std::string answer;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t stop = close == std::string_view::npos ? line.size() : close;
    answer = line.substr(i + 1, stop - i - 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t comma = std::min(line.find(',', i), line.size());
    std::size_t stop = comma;
    while (stop > i && line[stop - 1] == ' ') --stop;
    answer = line.substr(i, stop - i);
    i = comma;
  }
  if (skip_blanks(i) < line.size()) return std::nullopt;
  return answer;
}

std::optional<double> number_answer(std::string_view line) {
  const std::string kept = without_blanks(line);
  if (kept.empty()) return 0.0;
  const Scanned found = scan_number(kept);
  if (found.length == 0 || found.length != kept.size()) return std::nullopt;
  return found.value;
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace kovarn
