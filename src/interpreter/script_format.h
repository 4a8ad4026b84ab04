// The shapes of a game's text files that play recognises: the header and room markers, the
// section lines, the end line, and the one grammar of the game's language: the statements of the
// action language and the description directives, each with its argument and its columns. The
// interpreter and kovarn-author read lines through it alone, so the two can never disagree about
// what a line means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// What the argument of a statement or directive is and how it is read.
enum class Argument {
  none,            // nothing after the keyword is read
  text,            // text printed as it stands
  points,          // text read with the number-from-text rule
  room,            // a room name
  item,            // an item name
  condition_item,  // a one-character condition (0 or 1), then an item name
  count_timer,     // a two-character count, then a timer label
  timer,           // a timer label ("ALL" in any case for every room timer)
  picture,         // a drawing's name, without ".gfx"
};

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

// One statement: its keyword and where its arguments stand, columns counted from 1. The
// characters between the keyword and the argument are not looked at; an author writes blanks.
struct StatementForm {
  std::string_view keyword;
  Statement statement;
  Argument argument;
  std::size_t column = 0;        // where the name or text starts; 0 for none
  std::size_t count_column = 0;  // where the condition or count starts; 0 for none
  std::size_t count_width = 0;   // its width: CHKITEM's condition 1, TIMER's count 2
};

// In the order they are tested; the first whose letters begin the line (in any case) wins.
// ITEM is followed by its two message lines. "END" is compared with the whole line, apart.
inline constexpr StatementForm statement_forms[] = {
    {"GOTO", Statement::go_to, Argument::room, 6},
    {"SCORE", Statement::score, Argument::points, 7},
    {"SAY", Statement::say, Argument::text, 5},
    {"ITEM", Statement::item, Argument::item, 6},
    {"SITEM", Statement::silent_item, Argument::item, 7},
    {"RMITEM", Statement::remove_item, Argument::item, 8},
    {"WAIT", Statement::wait, Argument::none},
    {"CHKITEM", Statement::check_item, Argument::condition_item, 11, 9, 1},
    {"LOSE", Statement::lose, Argument::none},
    {"WIN", Statement::win, Argument::none},
    {"TIMER", Statement::timer, Argument::count_timer, 10, 7, 2},
    {"DISTIMER", Statement::cancel_timer, Argument::timer, 10},
    {"LOADDRAW", Statement::load_drawing, Argument::picture, 10},
};

enum class Directive {
  none,              // a text line
  drop_if_held,      // "%I": the next line is dropped when the item is held
  drop_unless_held,  // "%N": the next line is dropped when it is not
  give_item,         // "%G"
  take_item,         // "%R"
  timer,             // "%T"
  go_on,             // "%P": a pause, then the room is left for another
  pause,             // "%S"
  draw,              // "%D"
  end,               // "%H": exactly this line ends the description; a longer one is passed over
};

// One directive: the first two characters of a description line, and where its arguments stand.
// The third character is not looked at; an author writes a blank there.
struct DirectiveForm {
  std::string_view code;
  Directive directive;
  Argument argument;
  std::size_t column = 0;
  std::size_t count_column = 0;
  std::size_t count_width = 0;
};

// Where a directive's argument starts, unless its form says otherwise ("%T" reads its count there).
inline constexpr std::size_t directive_argument_column = 4;

inline constexpr DirectiveForm directive_forms[] = {
    {"%I", Directive::drop_if_held, Argument::item, directive_argument_column},
    {"%N", Directive::drop_unless_held, Argument::item, directive_argument_column},
    {"%G", Directive::give_item, Argument::item, directive_argument_column},
    {"%R", Directive::take_item, Argument::item, directive_argument_column},
    {"%T", Directive::timer, Argument::count_timer, 7, directive_argument_column, 2},
    {"%P", Directive::go_on, Argument::room, directive_argument_column},
    {"%S", Directive::pause, Argument::none},
    {"%D", Directive::draw, Argument::picture, directive_argument_column},
    {description_end, Directive::end, Argument::none},
};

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

// The form of a statement (one of the table; not Statement::none).
constexpr const StatementForm& form_of(Statement statement) {
  for (const StatementForm& form : statement_forms) {
    if (form.statement == statement) return form;
  }
  return statement_forms[0];
}

// The directive a description line begins with ("%H" included), or nullptr for a text line.
// Its case counts: "%i" is text.
inline const DirectiveForm* directive_form(std::string_view line) {
  for (const DirectiveForm& form : directive_forms) {
    if (line.substr(0, 2) == form.code) return &form;
  }
  return nullptr;
}

inline Directive directive_of(std::string_view line) {
  const DirectiveForm* form = directive_form(line);
  return form ? form->directive : Directive::none;
}

constexpr const DirectiveForm& form_of(Directive directive) {
  for (const DirectiveForm& form : directive_forms) {
    if (form.directive == directive) return form;
  }
  return directive_forms[0];
}

// A line that begins with one of the eight directives that are obeyed ("%H" is none of them).
inline bool is_directive(std::string_view line) {
  const Directive directive = directive_of(line);
  return directive != Directive::none && directive != Directive::end;
}

// The name or text argument of a line of the form: from its column to the end of the line, empty
// when the line is shorter or the form has none.
template <typename Form>
std::string argument_text(std::string_view line, const Form& form) {
  return form.column > 0 ? text_from_column(line, form.column) : std::string();
}

// The condition or count of a line of the form: its characters, fewer when the line is shorter.
template <typename Form>
std::string count_text(std::string_view line, const Form& form) {
  return form.count_column > 0 ? text_at(line, form.count_column, form.count_width) : std::string();
}

// The count of a TIMER or "%T" line as the runner reads it: the number-from-text rule.
template <typename Form>
double count_of(std::string_view line, const Form& form) {
  return number_from_text(count_text(line, form));
}

// CHKITEM's condition as the runner reads it: the digit's value, 0 for anything else or none.
inline int condition_of(std::string_view line) {
  const std::string c = count_text(line, form_of(Statement::check_item));
  return !c.empty() && c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : 0;
}

}  // namespace kovarn
