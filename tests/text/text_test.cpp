// The shared text and number rules, case by case.
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace kovarn {
namespace {

// NaN is unequal even to itself, so EXPECT_EQ can't confirm it as a numeric result; the rounding
// test has to ask std::isnan instead.
const double infinity = std::numeric_limits<double>::infinity();
const double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The text includes its first column, which holds a blank or the minus sign, so a lost leading
// blank fails the case.
struct TextCase {
  double value;
  const char* text;
};

// Negative zero must print like zero, with no minus. Rounding comes before the choice of form:
// 9999999.5 rounds to 10000000 at seven digits and so prints as 1E+07, while 9.9999999e-8 rounds
// up to 1E-07 and prints as a plain decimal.
TEST(NumberText, FollowsTheNumberTextRule) {
  const TextCase cases[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {7.5, " 7.5"},
      {100, " 100"},
      {32767, " 32767"},
      {-32768, "-32768"},
      {0.1 + 0.2, " .3"},
      {1.0 / 3.0, " .3333333"},
      {2.0 / 3.0, " .6666667"},
      {-2.0 / 3.0, "-.6666667"},
      // 7 significant digits, the eighth rounding half up.
      {1234567.5, " 1234568"},
      {1234568.5, " 1234569"},
      {1234567.4, " 1234567"},
      {123.45675, " 123.4568"},
      {123.45665, " 123.4567"},
      {-1234567.5, "-1234568"},
      {0.99999995, " 1"},
      {9999999, " 9999999"},
      // From 1E+07 up in exponent form, also when rounding reaches it.
      {9999999.4, " 9999999"},
      {9999999.5, " 1E+07"},
      {1e7, " 1E+07"},
      {-1e7, "-1E+07"},
      {12345678, " 1.234568E+07"},
      {1.5e10, " 1.5E+10"},
      {1e100, " 1E+100"},
      {std::numeric_limits<double>::max(), " 1.797693E+308"},
      // Below 1E-07 in exponent form; 1E-07 itself is not.
      {1e-7, " .0000001"},
      {1.5e-7, " .00000015"},
      {1e-8, " 1E-08"},
      {-1e-8, "-1E-08"},
      {9.9999999e-8, " .0000001"},
      {1.25e-8, " 1.25E-08"},
      {5e-324, " 5E-324"},
      // Not numbers of a game, but printed without harm.
      {infinity, " INF"},
      {-infinity, "-INF"},
      {not_a_number, " NAN"},
  };
  // The streamed value has only six digits by default, so 1234567.5 and 1234567.4 both show as
  // 1.23457e+06 in a failure; the expected text tells them apart.
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

// Shared by two tests: here the value is the number read from the text, in RoundHalfEven it is
// that number after rounding.
struct FromTextCase {
  const char* text;
  double value;
};

// Whitespace between digits is skipped, so "4 1" is 41. Reading stops at the first character that
// can't continue the number: "&18" is octal and ends before the 8, giving 1, and "1E" drops the
// exponent that has no digits.
TEST(NumberFromText, ReadsTheLongestNumberAtTheFront) {
  const FromTextCase cases[] = {
      {"100", 100},
      {"1 00", 100},
      {" 1 00", 100},
      {"\t1\r\n2", 12},
      {"100 points", 100},
      {"&H64", 100},
      {"&h64", 100},
      {"&HfF", 255},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&H", 0},
      {"&", 0},
      {"points", 0},
      {"", 0},
      {"2.5", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"-.25", -0.25},
      {"+7", 7},
      {"- 7", -7},
      {"1.2.3", 1.2},
      {"--5", 0},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d-3", 0.001},
      {"2.5E+2", 250},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {"7#", 7},
      {"7%3", 7},
      {"4 1", 41},
      {"0.5", 0.5},
      {"000123", 123},
      {"1E-400", 0},
      {"-1E-400", 0},
      {"0", 0},
      {"07", 7},
      {"999999999999999", 999999999999999.0},
      {"12345678901234567", 12345678901234567.0},  // past 15 digits: the general rule's rounding
  };
  // The comparison is exact, with no tolerance, but -0.0 equals 0, so "-1E-400" may yield either
  // zero.
  for (const auto& c : cases) EXPECT_EQ(number_from_text(c.text), c.value) << c.text;
}

TEST(NumberFromText, HugeNumbersDoNotBreakIt) {
  EXPECT_EQ(number_from_text("1E400"), infinity);
  EXPECT_EQ(number_from_text("-1E400"), -infinity);
  EXPECT_EQ(number_from_text("1E99999999999999999999999"), infinity);
  EXPECT_EQ(number_from_text("1E-99999999999999999999999"), 0);
  // The exponent alone is past the range of a double, yet the value is 1E-6 times 1E310, so
  // overflow can't be decided from the exponent by itself.
  EXPECT_EQ(number_from_text(".000001E310"), 1e304);
  EXPECT_EQ(number_from_text(std::string(400, '9')), infinity);
  EXPECT_EQ(number_from_text("&H" + std::string(300, 'F')), infinity);
  // The 1 stands at decimal place 5001 and the exponent cancels that exactly; dropping far digits
  // early would give 0.
  EXPECT_EQ(number_from_text("0." + std::string(5000, '0') + "1E5001"), 1.0);
}

// "1E300" fits no built-in integer type, so rounding by way of an integer cast would break it.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const FromTextCase cases[] = {
      {"2.5", 2}, {"3.5", 4},    {"-2.5", -2},       {"-3.5", -4},         {"0.5", 0},
      {"1.5", 2}, {"2.4999", 2}, {"2.5001", 3},      {"-0.4", 0},          {"-0.6", -1},
      {"7.5", 8}, {"6.5", 6},    {"32767.5", 32768}, {"-32768.5", -32768}, {"1E300", 1e300},
  };
  for (const auto& c : cases)
    EXPECT_EQ(round_half_even(number_from_text(c.text)), c.value) << c.text;
  EXPECT_EQ(round_half_even(infinity), infinity);
  EXPECT_EQ(round_half_even(-infinity), -infinity);
  EXPECT_TRUE(std::isnan(round_half_even(not_a_number)));
}

// Rounding comes before the range check: 32767.5 ties to the even 32768 and is refused, while
// -32768.5 ties to -32768 and fits.
TEST(RoundToInt16, RefusesWhatDoesNotFit) {
  EXPECT_EQ(round_to_int16(0), 0);
  EXPECT_EQ(round_to_int16(2.5), 2);
  EXPECT_EQ(round_to_int16(32767), 32767);
  EXPECT_EQ(round_to_int16(32767.4), 32767);
  EXPECT_EQ(round_to_int16(32767.5), std::nullopt);
  EXPECT_EQ(round_to_int16(32768), std::nullopt);
  EXPECT_EQ(round_to_int16(-32768), -32768);
  EXPECT_EQ(round_to_int16(-32768.5), -32768);
  EXPECT_EQ(round_to_int16(-32768.6), std::nullopt);
  EXPECT_EQ(round_to_int16(-32769), std::nullopt);
  EXPECT_EQ(round_to_int16(infinity), std::nullopt);
  EXPECT_EQ(round_to_int16(-infinity), std::nullopt);
  // NaN fails every ordered comparison, so a check that only asks "below minimum or above maximum"
  // would let it through.
  EXPECT_EQ(round_to_int16(not_a_number), std::nullopt);
}

// nullopt means the line is refused, which differs from an accepted empty answer.
struct AnswerCase {
  const char* line;
  std::optional<std::string> answer;
};

// Leading whitespace of any tested kind goes, but at the end of unquoted text only spaces do, so a
// tab there stays. A quote counts only at the start; after the closing one, just whitespace may
// follow.
TEST(TextAnswer, FollowsTheTextAnswerRule) {
  const AnswerCase cases[] = {
      {"", ""},
      {"cave", "cave"},
      {"Open Door", "Open Door"},
      {"  \t\n cave", "cave"},
      {"cave   ", "cave"},
      {"cave\t", "cave\t"},
      {"cave \t ", "cave \t"},
      {"\"a, b\"", "a, b"},
      {"  \"  spaced  \"  ", "  spaced  "},
      {"\"open", "open"},
      {"\"\"", ""},
      {"say \"hi\"", "say \"hi\""},
      {"a,", std::nullopt},
      {"a,b", std::nullopt},
      {",", std::nullopt},
      {"\"a\" b", std::nullopt},
      {"\"a\",", std::nullopt},
      {"\"a\" \t\n", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_answer(c.line), c.answer) << c.line;
}

struct NumberAnswerCase {
  const char* line;
  std::optional<double> answer;
};

// Stricter than number_from_text, which reads "100 points" as 100 and "1E" as 1: here the whole
// line must be used up. One trailing type mark is allowed, and a blank line counts as 0.
TEST(NumberAnswer, TakesOneNumberAndNothingElse) {
  const NumberAnswerCase cases[] = {
      {"", 0.0},
      {"  \t", 0.0},
      {"42", 42.0},
      {" 4 2 ", 42.0},
      {"-1.5", -1.5},
      {"1e3", 1000.0},
      {"&H10", 16.0},
      {"&17", 15.0},
      {"7#", 7.0},
      {"7%", 7.0},
      {"7 !", 7.0},
      {"7##", std::nullopt},
      {"100 points", std::nullopt},
      {"points", std::nullopt},
      {"1,2", std::nullopt},
      {"1E", std::nullopt},
      {"&", std::nullopt},
      {"&H", std::nullopt},
      {"&O", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"&H1G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(number_answer(c.line), c.answer) << c.line;
}

TEST(UpperCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(upper_case("open door"), "OPEN DOOR");
  // The characters @ [ ` { sit directly beside the letter ranges, so an off-by-one bound shows
  // here.
  EXPECT_EQ(upper_case("Az09_@[`{"), "AZ09_@[`{");
  // Bytes above 0x7F must pass through unchanged, and as char may be signed they can arrive as
  // negative values.
  EXPECT_EQ(upper_case("\xe4\x84x"), "\xe4\x84X");
  EXPECT_EQ(upper_case(""), "");
}

}  // namespace
}  // namespace kovarn
