// The shapes of a game's text files that play recognises: the header and room markers, the
// section lines, the end line, the statements of the action language with the columns of their
// arguments, and the description directives. The interpreter and kovarn-author share them, so
// the two can never disagree about what a line means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace kovarn {

inline constexpr std::string_view game_marker = "[KOVARN]";
inline constexpr std::string_view room_marker = "[KOVARN ROOM]";
inline constexpr std::string_view description_start = "&DESC";
inline constexpr std::string_view description_end = "%H";
inline constexpr std::string_view action_section = "[ACTION]";
inline constexpr std::string_view timer_section = "[TIMER]";
inline constexpr std::string_view end_line = "END";

// The game header's script lines after the marker, counted from 1 with the marker.
inline constexpr int header_lines = 5;

// The maximum score of a header line: the number-from-text rule, rounded to a whole number;
// nullopt when it lies outside -32768..32767 (the game cannot be loaded).
inline std::optional<std::int16_t> max_score_of(std::string_view line) {
  return round_to_int16(number_from_text(line));
}

enum class Statement {
  none,
  go_to,
  score,
  say,
  item,
  silent_item,
  remove_item,
  wait,
  check_item,
  lose,
  win,
  timer,
  cancel_timer,
  load_drawing,
};

struct StatementForm {
  std::string_view keyword;
  Statement statement;
  std::size_t column;  // where the argument starts (counted from 1); 0 for none
};

// In the order they are tested; the first whose letters begin the line (in any case) wins.
inline constexpr StatementForm statement_forms[] = {
    {"GOTO", Statement::go_to, 6},
    {"SCORE", Statement::score, 7},
    {"SAY", Statement::say, 5},
    {"ITEM", Statement::item, 6},
    {"SITEM", Statement::silent_item, 7},
    {"RMITEM", Statement::remove_item, 8},
    {"WAIT", Statement::wait, 0},
    {"CHKITEM", Statement::check_item, 11},
    {"LOSE", Statement::lose, 0},
    {"WIN", Statement::win, 0},
    {"TIMER", Statement::timer, 10},
    {"DISTIMER", Statement::cancel_timer, 10},
    {"LOADDRAW", Statement::load_drawing, 10},
};

// CHKITEM's condition digit, and TIMER's two-character count.
inline constexpr std::size_t check_digit_column = 9;
inline constexpr std::size_t timer_count_column = 7;
inline constexpr std::size_t count_width = 2;

inline bool begins_with_keyword(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// The statement a line holds, or nullptr when it holds none ("END" is compared whole, apart).
inline const StatementForm* statement_form(std::string_view line) {
  for (const StatementForm& form : statement_forms) {
    if (begins_with_keyword(line, form.keyword)) return &form;
  }
  return nullptr;
}

inline Statement statement_of(std::string_view line) {
  const StatementForm* form = statement_form(line);
  return form ? form->statement : Statement::none;
}

// Description directives: the first two characters of a description line. The argument starts
// in column 4; "%T" has its two-character count in columns 4 and 5 and its label from column 7.
inline constexpr std::string_view directives[] = {"%I", "%N", "%G", "%R", "%T", "%P", "%S", "%D"};
inline constexpr std::size_t directive_argument_column = 4;
inline constexpr std::size_t directive_count_column = 4;
inline constexpr std::size_t directive_label_column = 7;

inline bool is_directive(std::string_view line) {
  for (std::string_view directive : directives) {
    if (line.substr(0, 2) == directive) return true;
  }
  return false;
}

}  // namespace kovarn
