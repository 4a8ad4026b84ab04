// The guide's lines for statements and directives.
#include "author/lsp/language_guide.h"

#include <map>
#include <string>

#include "interpreter/script_format.h"

namespace kovarn::author::lsp {

namespace {

// How a line of the form is written: its keyword, then what its argument is.
template <typename Form>
std::string written_form(std::string_view keyword, const Form& form) {
  // Serves both StatementForm and DirectiveForm, which share the argument field; the keyword is
  // passed separately because one calls it keyword and the other code. GOTO with a room argument
  // becomes "GOTO room".
  std::string_view argument;
  switch (form.argument) {
    case Argument::none:
      argument = "";
      break;
    case Argument::text:
      argument = "text";
      break;
    case Argument::points:
      argument = "points";
      break;
    case Argument::room:
      argument = "room";
      break;
    case Argument::item:
      argument = "item";
      break;
    // The condition stands before the item on the line, so the placeholder shows both choices
    // first.
    case Argument::condition_item:
      argument = "0|1 item";
      break;
    case Argument::count_timer:
      argument = "NN label";
      break;
    case Argument::timer:
      argument = "label";
      break;
    case Argument::picture:
      argument = "picture";
      break;
  }
  // With no argument the keyword stands alone, without a trailing space. An argument kind the
  // switch did not list would come out the same way.
  return argument.empty() ? std::string(keyword)
                          : std::string(keyword) + " " + std::string(argument);
}

// Keyed by the enumeration and not by the keyword, so a change of spelling in the grammar needs no
// change here. A statement added to statement_forms needs an entry in this map, or building the
// guide throws. The views point at string literals, which last as long as the program.
const std::map<Statement, std::string_view>& statement_meanings() {
  static const std::map<Statement, std::string_view> meanings = {
      {Statement::go_to, "leaves this room and enters the named room"},
      {Statement::score, "adds the points to the score and shows it"},
      {Statement::say, "prints the text and a line break"},
      {Statement::item,
       "gives the item unless it is held; the next line is printed when it is given now, the "
       "line after it when it was held already"},
      {Statement::silent_item, "gives the item unless it is held, printing nothing"},
      {Statement::remove_item, "takes the item away if it is held"},
      {Statement::wait, "prints \"Press any key...\" and waits for a key"},
      {Statement::check_item, "skips the next line unless the item is held (1) or not held (0)"},
      {Statement::lose, "ends the game as lost"},
      {Statement::win, "ends the game as won"},
      {Statement::timer, "runs the timer block &label after NN commands (two characters)"},
      {Statement::cancel_timer, "stops the timers with that label (ALL stops every timer)"},
      {Statement::load_drawing, "shows the picture gfx/picture.gfx on the canvas"},
  };
  return meanings;
}

// The same arrangement for directives: each one in directive_forms needs its entry here.
const std::map<Directive, std::string_view>& directive_meanings() {
  static const std::map<Directive, std::string_view> meanings = {
      {Directive::drop_if_held, "drops the next line when the item is held"},
      {Directive::drop_unless_held, "drops the next line when the item is not held"},
      {Directive::give_item, "gives the item on entering the room, unless it is held"},
      {Directive::take_item, "takes the item away on entering the room, if it is held"},
      {Directive::timer, "sets the timer &label to run after NN commands, on entering"},
      {Directive::go_on, "waits for a key, then passes on to the room"},
      {Directive::pause, "prints \"Press any key...\" and waits for a key"},
      {Directive::draw, "draws the picture gfx/picture.gfx on entering the room"},
      {Directive::end, "ends the description (the line exactly %H)"},
  };
  return meanings;
}

}  // namespace

// Joins the grammar's table with the meanings above, in the table's order. The list is built at
// the first call and kept, so the reference stays good while the program runs and later calls cost
// nothing to speak of.
const std::vector<GuideEntry>& statement_guide() {
  static const std::vector<GuideEntry> guide = [] {
    std::vector<GuideEntry> entries;
    for (const StatementForm& form : statement_forms) {
      // at throws std::out_of_range for a statement without a meaning. The static list is then
      // left unbuilt, and the next call tries again.
      entries.push_back({form.keyword, written_form(form.keyword, form),
                         statement_meanings().at(form.statement)});
    }
    return entries;
  }();
  return guide;
}

// Built once in the same way as the statements' list, but a directive is known by its code, which
// serves both as the entry's key and as the start of its written form.
const std::vector<GuideEntry>& directive_guide() {
  static const std::vector<GuideEntry> guide = [] {
    std::vector<GuideEntry> entries;
    for (const DirectiveForm& form : directive_forms) {
      entries.push_back(
          {form.code, written_form(form.code, form), directive_meanings().at(form.directive)});
    }
    return entries;
  }();
  return guide;
}

}  // namespace kovarn::author::lsp
