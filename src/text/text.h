// The text and number rules every part of kovarn shares: how numbers become text and text
// becomes numbers, rounding, the answers a player types at a prompt, upper-casing, and the
// columns of a line (counted from 1, as the game formats count them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovarn {

// A number as text: a blank then the digits for 0 or more (" 5"), "-" then the digits for a
// negative value ("-5"). At most 7 significant digits, rounded half up at the eighth, trailing
// zeros dropped, no "0" before the point (" .5", "-.25"); magnitudes from 1E+07 up and below
// 1E-07 in exponent form (" 1E+07", " 1E-08"). No trailing blank.
std::string number_text(double value);

// The number text without its leading blank: "5" for 5, "-5" for -5, ".5" for 0.5.
std::string number_digits(double value);

// The number-from-text rule: blanks (space, tab, LF, CR) are ignored anywhere; the longest
// beginning that forms a number is read (sign, digits with one point, E/D exponent, &H hex,
// &O or lone & octal); one type character (# ! % &) after it is passed over; the rest is
// ignored. Text that does not begin with a number gives 0.
double number_from_text(std::string_view text);

// To the nearest whole number, a half going to the even neighbour (2.5 -> 2, -2.5 -> -2).
double round_half_even(double value);

// round_half_even stored in a 16-bit integer; nullopt when outside -32768..32767.
std::optional<std::int16_t> round_to_int16(double value);

// The text answer of a typed line, or nullopt when the line is refused ("Redo from start").
std::optional<std::string> text_answer(std::string_view line);

// The number answer of a typed line (empty gives 0), or nullopt when the line is refused.
std::optional<double> number_answer(std::string_view line);

// ASCII letters a to z to upper case; every other byte stays.
std::string upper_case(std::string_view text);

// A space or a tab: what an author's editor shows as empty room on a line.
bool is_blank(char c);

// The text without the spaces and tabs at its two ends.
std::string trimmed(std::string_view text);

// The text of a line from column n (counted from 1) to its end; empty when the line is shorter.
inline std::string text_from_column(std::string_view line, std::size_t column) {
  return column <= line.size() ? std::string(line.substr(column - 1)) : std::string();
}

// At most count characters of a line from column n (counted from 1); fewer when it is shorter.
inline std::string text_at(std::string_view line, std::size_t column, std::size_t count) {
  return column <= line.size() ? std::string(line.substr(column - 1, count)) : std::string();
}

}  // namespace kovarn
