// The snprintf/strtod way of the number rules (the WebAssembly build's) gives the same digits and
// values as the <charconv> way over many values: random bit patterns, powers of two and ten
// with their neighbours, subnormals, whole numbers, and the edges of a double's range.
#include "text/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kovarn::decimal {

// Runs two ways of turning doubles into digits, and text into doubles, over the same inputs and
// demands identical results. The sample functions draw from fixed seeds, so a failure shows up
// again on the next run. These comparisons are compiled only where KOVARN_FLOAT_CHARCONV is set;
// the last two tests hold written-out answers for the printf and strtod side and need no second
// way. This printer makes failed comparisons readable, and stands outside the unnamed namespace
// because googletest finds it through the namespace of Digits.
void PrintTo(const Digits& d, std::ostream* os) {
  *os << d.digits << " e" << d.exponent;
}

namespace {

#if KOVARN_FLOAT_CHARCONV

std::vector<double> sample_values() {
  std::vector<double> values;
  auto add_with_neighbours = [&values](double v) {
    // Written as !(v > 0) so that NaN is dropped together with zero and negative values.
    if (!(v > 0) || std::isinf(v)) return;
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::nextafter(v, std::numeric_limits<double>::infinity()));
  };
  // These are the exponents of every power of two a double can hold, from the smallest subnormal
  // to the top of the range. The powers of ten below start at -323 because 1e-324 would round to
  // zero.
  for (int e = -1074; e <= 1023; ++e) add_with_neighbours(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) add_with_neighbours(std::pow(10.0, e));
  for (int n = 1; n <= 20000; ++n) {
    values.push_back(n);
    // Thousandths have short decimal forms, while most sevenths need 16 or 17 digits, so both
    // short and long results are compared.
    values.push_back(n / 1000.0);
    values.push_back(n / 7.0);
  }
  add_with_neighbours(std::numeric_limits<double>::max());
  add_with_neighbours(std::numeric_limits<double>::min());
  add_with_neighbours(std::numeric_limits<double>::denorm_min());
  add_with_neighbours(1234567.5);
  add_with_neighbours(9999999.5);
  add_with_neighbours(1e7);
  add_with_neighbours(1e-7);
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 100000; ++i) {
    // The mask clears the sign bit and leaves the rest random, which spreads the values over all
    // exponents. Patterns that happen to be infinity, NaN or zero are dropped by the next line.
    const double v = std::bit_cast<double>(random() & 0x7FFF'FFFF'FFFF'FFFFull);
    if (std::isfinite(v) && v > 0) values.push_back(v);
  }
  // Values of the size games use: a few digits before and after the point.
  std::uniform_real_distribution<double> everyday(0, 100000);
  for (int i = 0; i < 30000; ++i) values.push_back(everyday(random));
  return values;
}

TEST(Decimal, PrintfDigitsEqualCharconvDigits) {
  int compared = 0;
  for (double v : sample_values()) {
    ASSERT_EQ(shortest_digits_by_printf(v), shortest_digits_by_charconv(v)) << std::hexfloat << v;
    ++compared;
  }
  // The samples come to about 198,000 values, so this fails if a change to sample_values quietly
  // drops a large part of them.
  EXPECT_GT(compared, 150000);
}

std::vector<std::string> sample_texts() {
  // Many of these sit next to a rounding border. 9007199254740993 is 2^53 + 1, halfway between two
  // doubles, and goes to the even one, ...992; the same number with a tiny tail must go up to
  // ...994. Likewise 1.7976931348623158e308 still rounds to the largest double, but ...159e308 is
  // too large.
  std::vector<std::string> texts = {"0e0",
                                    "0.e5000",
                                    ".0e-5000",
                                    "1e-400",
                                    "1e400",
                                    "1e308",
                                    "1.7976931348623157e308",
                                    "1.7976931348623158e308",
                                    "1.7976931348623159e308",
                                    "2.2250738585072014e-308",
                                    "4.9406564584124654e-324",
                                    "2.4703282292062327e-324",
                                    "2.4703282292062328e-324",
                                    "2.47032822920623272e-324",
                                    "1e-323",
                                    "5e-324",
                                    "3e-324",
                                    "2e-324",
                                    "1e-324",
                                    "123456789012345678901234567890e-10",
                                    "0.000000000000000000000000000001e30",
                                    "9007199254740993e0",
                                    "9007199254740993.0000000000000000001e0",
                                    "1.5e0",
                                    "2.5e0",
                                    "12345675e-1",
                                    "9999999.5e0"};
  std::mt19937_64 random(77);
  std::uniform_int_distribution<int> length(1, 30);
  std::uniform_int_distribution<int> digit(0, 9);
  // Wider than a double's range at both ends, so some texts overflow and some underflow.
  std::uniform_int_distribution<int> exponent(-360, 330);
  for (int i = 0; i < 200000; ++i) {
    std::string mantissa;
    const int n = length(random);
    // For the digits 123, point 0 gives ".123", point 1 gives "1.23", and point 3 is never reached
    // by j, so the text has no point.
    const int point = std::uniform_int_distribution<int>(0, n)(random);
    for (int j = 0; j < n; ++j) {
      if (j == point) mantissa += '.';
      mantissa += static_cast<char>('0' + digit(random));
    }
    texts.push_back(mantissa + "e" + std::to_string(exponent(random)));
  }
  return texts;
}

TEST(Decimal, StrtodReadsEqualCharconvReads) {
  for (const std::string& text : sample_texts()) {
    const Read by_strtod = read_decimal_by_strtod(text);
    const Read by_charconv = read_decimal_by_charconv(text);
    ASSERT_EQ(by_strtod.out_of_range, by_charconv.out_of_range) << text;
    // Bit patterns are compared because == would take -0.0 and 0.0 for the same value.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(by_strtod.value),
              std::bit_cast<std::uint64_t>(by_charconv.value))
        << text;
  }
}

#endif

TEST(Decimal, PrintfDigitsOfKnownValues) {
  // The exponent belongs to the first digit: 1234567.5 is 1.2345675 times 10^6, hence "12345675"
  // and 6. 0.1 + 0.2 needs all 17 digits, since fewer would read back as another double.
  const struct {
    double value;
    Digits digits;
  } cases[] = {
      {0.1 + 0.2, {"30000000000000004", -1}},
      {1234567.5, {"12345675", 6}},
      {1e7, {"1", 7}},
      {1e-8, {"1", -8}},
      {0.5, {"5", -1}},
      {5e-324, {"5", -324}},
      {std::numeric_limits<double>::max(), {"17976931348623157", 308}},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_digits_by_printf(c.value), c.digits) << c.value;
}

TEST(Decimal, StrtodReadsOutOfRangeAsCharconvDoes) {
  // Too large and too small both give value 0 with the flag set, so only the flag tells them from
  // a true zero such as "0e-400", which is in range whatever its exponent.
  EXPECT_EQ(read_decimal_by_strtod("1e400"), (Read{0, true}));
  EXPECT_EQ(read_decimal_by_strtod("1e-400"), (Read{0, true}));
  EXPECT_EQ(read_decimal_by_strtod("0e-400"), (Read{0, false}));
  EXPECT_EQ(read_decimal_by_strtod("5e-324"), (Read{5e-324, false}));
  EXPECT_EQ(read_decimal_by_strtod("12.5e-1"), (Read{1.25, false}));
}

}  // namespace
}  // namespace kovarn::decimal
