// The guide's lines for statements and directives.
#include "author/lsp/language_guide.h"

#include <map>

#include "interpreter/script_format.h"

namespace kovarn::author::lsp {

namespace {

struct Explanation {
  std::string_view form;
  std::string_view meaning;
};

const std::map<Statement, Explanation>& statement_explanations() {
  static const std::map<Statement, Explanation> explanations = {
      {Statement::go_to, {"GOTO room", "leaves this room and enters the named room"}},
      {Statement::score, {"SCORE points", "adds the points to the score and shows it"}},
      {Statement::say, {"SAY text", "prints the text and a line break"}},
      {Statement::item,
       {"ITEM item",
        "gives the item unless it is held; the next line is printed when it is given now, the "
        "line after it when it was held already"}},
      {Statement::silent_item,
       {"SITEM item", "gives the item unless it is held, printing nothing"}},
      {Statement::remove_item, {"RMITEM item", "takes the item away if it is held"}},
      {Statement::wait, {"WAIT", "prints \"Press any key...\" and waits for a key"}},
      {Statement::check_item,
       {"CHKITEM 0|1 item", "skips the next line unless the item is held (1) or not held (0)"}},
      {Statement::lose, {"LOSE", "ends the game as lost"}},
      {Statement::win, {"WIN", "ends the game as won"}},
      {Statement::timer,
       {"TIMER NN label", "runs the timer block &label after NN commands (two characters)"}},
      {Statement::cancel_timer,
       {"DISTIMER label", "stops the timers with that label (ALL stops every timer)"}},
      {Statement::load_drawing,
       {"LOADDRAW picture", "shows the picture gfx/picture.gfx on the canvas"}},
  };
  return explanations;
}

}  // namespace

const std::vector<GuideEntry>& statement_guide() {
  static const std::vector<GuideEntry> guide = [] {
    std::vector<GuideEntry> entries;
    for (const StatementForm& form : statement_forms) {
      const Explanation& explanation = statement_explanations().at(form.statement);
      entries.push_back({form.keyword, explanation.form, explanation.meaning});
    }
    return entries;
  }();
  return guide;
}

const std::vector<GuideEntry>& directive_guide() {
  static const std::map<Directive, Explanation> explanations = {
      {Directive::drop_if_held, {"%I item", "drops the next line when the item is held"}},
      {Directive::drop_unless_held, {"%N item", "drops the next line when the item is not held"}},
      {Directive::give_item, {"%G item", "gives the item on entering the room, unless it is held"}},
      {Directive::take_item,
       {"%R item", "takes the item away on entering the room, if it is held"}},
      {Directive::timer,
       {"%T NN label", "sets the timer &label to run after NN commands, on entering"}},
      {Directive::go_on, {"%P room", "waits for a key, then passes on to the room"}},
      {Directive::pause, {"%S", "prints \"Press any key...\" and waits for a key"}},
      {Directive::draw, {"%D picture", "draws the picture gfx/picture.gfx on entering the room"}},
      {Directive::end, {"%H", "ends the description (the line exactly %H)"}},
  };
  static const std::vector<GuideEntry> guide = [] {
    std::vector<GuideEntry> entries;
    for (const DirectiveForm& form : directive_forms) {
      const Explanation& explanation = explanations.at(form.directive);
      entries.push_back({form.code, explanation.form, explanation.meaning});
    }
    return entries;
  }();
  return guide;
}

}  // namespace kovarn::author::lsp
