// Gathering what the game's lines say about items, timers, pictures and ways.
#include "author/model/game_facts.h"

#include <deque>

#include "text/text.h"

namespace kovarn::author {

bool room_is_checked(const Room& room) {
  return room.readable && room.marker != none && room.recognized && room.title != none;
}

bool description_found(const Room& room) {
  // The last line is looked at after room_is_checked has held: a room with a title has at least
  // one line, so back() is valid.
  return room_is_checked(room) &&
         (room.description != none || room.source.lines.back().text == description_end);
}

std::size_t description_first(const Room& room) {
  // Without a description line the text is taken to start right after the title.
  return room.description != none ? room.description + 1 : room.title + 1;
}

std::size_t description_stop(const Room& room) {
  // The index is exclusive. A description without an end runs to the end of the file.
  return room.description_end != none ? room.description_end : room.source.lines.size();
}

bool separator_is_blank(std::string_view line, std::size_t column) {
  // Columns are counted from 1, so column must be at least 1. A line that ends before the column
  // counts as blank there; a tab does not.
  return line.size() < column || line[column - 1] == ' ';
}

bool usable_name(const std::string& name) {
  return !name.empty() && !is_blank(name.front());
}

TimerParts timer_statement_parts(std::string_view line) {
  const StatementForm& form = form_of(Statement::timer);
  TimerParts parts;
  parts.count = count_text(line, form);
  parts.label = argument_text(line, form);
  // The full width is required, so a count cut short by the end of the line fails.
  // derive_from_lines relies on this when it hands the count to std::stoi.
  parts.count_ok = parts.count.size() == form.count_width && all_digits(parts.count);
  // Two separators are tested: the column right after the keyword and the one right before the
  // label.
  parts.well_formed = parts.count_ok && separator_is_blank(line, form.keyword.size() + 1) &&
                      separator_is_blank(line, form.column - 1) && usable_name(parts.label);
  return parts;
}

TimerParts timer_directive_parts(std::string_view line) {
  const DirectiveForm& form = form_of(Directive::timer);
  TimerParts parts;
  parts.count = count_text(line, form);
  parts.label = argument_text(line, form);
  parts.count_ok = parts.count.size() == form.count_width && all_digits(parts.count);
  // Fewer tests than for the statement: nothing is asked of the column after the code, and the
  // label just has to be there.
  parts.well_formed =
      parts.count_ok && separator_is_blank(line, form.column - 1) && !parts.label.empty();
  return parts;
}

bool LineFact::gives_item() const {
  return statement == Statement::item || statement == Statement::silent_item ||
         directive == Directive::give_item;
}
bool LineFact::takes_item() const {
  return statement == Statement::remove_item || directive == Directive::take_item;
}
bool LineFact::tests_item() const {
  return statement == Statement::check_item || directive == Directive::drop_if_held ||
         directive == Directive::drop_unless_held;
}
bool LineFact::sets_timer() const {
  return statement == Statement::timer || directive == Directive::timer;
}
bool LineFact::stops_timer() const {
  return statement == Statement::cancel_timer;
}
bool LineFact::moves() const {
  return statement == Statement::go_to || directive == Directive::go_on;
}
bool LineFact::draws() const {
  return statement == Statement::load_drawing || directive == Directive::draw;
}

namespace {

bool drops_next(Directive directive) {
  return directive == Directive::drop_if_held || directive == Directive::drop_unless_held;
}

// Whether a directive is written as the author meant.
bool well_formed_directive(const DirectiveForm& form, std::string_view line,
                           const std::string& argument) {
  // Timers have a count to judge as well; for other directives that take an argument, one that is
  // not empty is enough.
  if (form.directive == Directive::timer) return timer_directive_parts(line).well_formed;
  return form.argument == Argument::none || !argument.empty();
}

// Whether a statement is written as the author meant.
bool well_formed_statement(const StatementForm& form, std::string_view line,
                           const std::string& argument) {
  const bool separated = separator_is_blank(line, form.keyword.size() + 1);
  switch (form.argument) {
    case Argument::none:
    case Argument::text:
    case Argument::points:
      // Text and points may be empty or begin with a blank, so the blank after the keyword is the
      // whole test.
      return separated;
    case Argument::condition_item: {
      const std::string digit = count_text(line, form);
      // The condition must be a single digit with a blank on each side, the second one keeping it
      // apart from the item's name.
      return separator_is_blank(line, form.count_column - 1) && digit.size() == 1 &&
             all_digits(digit) && separator_is_blank(line, form.count_column + form.count_width) &&
             usable_name(argument);
    }
    case Argument::count_timer:
      return timer_statement_parts(line).well_formed;
    default:
      return separated && usable_name(argument);
  }
}

void gather_description(const Room& room, GameFacts& facts) {
  const SourceFile& file = room.source;
  bool after_condition = false;
  for (std::size_t i = file.script_line(description_first(room)); i < description_stop(room);
       i = file.script_line(i + 1)) {
    const std::string& line = file.lines[i].text;
    // The flag is read before it is set anew, and both happen before lines of plain text are
    // skipped. A condition thus guards exactly the next script line: in "%I", a text line, "%D",
    // the text uses up the condition and the drawing is not guarded.
    const bool guarded = after_condition;
    after_condition = drops_next(directive_of(line));
    if (!is_directive(line)) continue;
    const DirectiveForm& form = *directive_form(line);
    LineFact fact;
    // The fact points into the game's own file and room, as do the block pointers below, so the
    // model must outlive the facts and its files must not be changed meanwhile.
    fact.place = {&file, i};
    fact.room = &room;
    fact.directive = form.directive;
    fact.argument = argument_text(line, form);
    fact.count = count_text(line, form);
    fact.guarded = guarded;
    fact.well_formed = well_formed_directive(form, line, fact.argument);
    facts.lines.push_back(std::move(fact));
  }
}

void gather_blocks(const SourceFile& file, const std::vector<Block>& blocks, const Room* room,
                   GameFacts& facts) {
  for (const Block& block : blocks) {
    LabelFact label;
    label.place = {&file, block.label};
    label.room = room;
    label.block = &block;
    label.text = file.lines[block.label].text;
    facts.labels.push_back(std::move(label));
    for (const BodyLine& body : block.body) {
      const bool statement_line = body.role == BodyLine::Role::statement;
      // Lines in other roles are not run as statements, so they yield no fact.
      if (!statement_line && body.role != BodyLine::Role::second_message) continue;
      const std::string& line = file.lines[body.index].text;
      const StatementForm* form = statement_form(line);
      if (form == nullptr) continue;
      LineFact fact;
      fact.place = {&file, body.index};
      fact.room = room;
      fact.block = &block;
      fact.statement = form->statement;
      fact.argument = argument_text(line, *form);
      fact.count = count_text(line, *form);
      // A statement behind an END that a condition may skip runs in some cases and not in others,
      // so it counts as guarded too.
      fact.guarded = body.guarded || body.after_early_end;
      fact.second_message = !statement_line;
      fact.well_formed = well_formed_statement(*form, line, fact.argument);
      facts.lines.push_back(std::move(fact));
    }
  }
}

// The ways, and what check reads: the lines written as the author meant (and every way and
// picture named, since check reports the names that are missing).
void derive_from_lines(GameFacts& facts) {
  // The three variables hold the state of the description being read. This works because
  // gather_facts puts each room's description lines together, before the room's blocks.
  const Room* description_room = nullptr;
  std::size_t description_timers = 0;
  std::vector<std::string> description_moves;
  // Timers set by a description go on to the rooms its "%P" lines lead to.
  const auto end_description = [&] {
    // Run at the end of a description, so a timer gets the "%P" rooms written before it as well as
    // those after it. Timers from earlier descriptions lie below description_timers and stay as
    // they are.
    for (std::size_t i = description_timers; i < facts.timers_set.size(); ++i) {
      facts.timers_set[i].also_rooms = description_moves;
    }
    description_room = nullptr;
    description_moves.clear();
  };
  for (const LineFact& line : facts.lines) {
    if (line.second_message) continue;
    const bool in_description = line.block == nullptr;
    // The first block line, or a line of another room, ends the description.
    if (description_room != nullptr && (!in_description || line.room != description_room)) {
      end_description();
    }
    if (in_description && description_room == nullptr) {
      description_room = line.room;
      description_timers = facts.timers_set.size();
    }
    // Lines of act.vor have no room and go under the empty name, which find_earliest_steps looks
    // up.
    const std::string from = line.room != nullptr ? line.room->name : std::string();
    if (line.moves()) {
      std::string taken_by = in_description ? std::string(form_of(Directive::go_on).code)
                                            : line.place.file->lines[line.block->label].text;
      // The way keeps a pointer to an element of facts.lines, so no line may be added once this
      // function has begun.
      facts.ways.push_back({&line, line.argument, std::move(taken_by)});
      facts.moves[from].insert(line.argument);
      if (in_description) {
        // A "%P" way stands in both moves and passes, and the search for earliest steps has to
        // allow for that.
        facts.passes[from].insert(line.argument);
        description_moves.push_back(line.argument);
      }
    }
    // A drawing in a block must be well formed to count as used, while one in a description counts
    // in any case.
    if (line.draws() && (in_description || line.well_formed)) {
      facts.used_pictures.insert(line.argument);
    }
    // Ways and description pictures are recorded above this test, so a badly written GOTO is still
    // a way. What follows takes well-formed lines alone.
    if (!line.well_formed) continue;
    if (line.gives_item()) facts.given[line.argument].push_back(line.place);
    if (line.takes_item()) facts.taken[line.argument].push_back(line.place);
    if (line.tests_item()) facts.tested[line.argument].push_back(line.place);
    if (line.sets_timer()) {
      facts.timers_set.push_back(
          {line.place, line.room, {}, line.argument, std::stoi(line.count), in_description});
    }
    // ALL, in any letter case, is no label and so is not listed among the stopped timers.
    if (line.stops_timer() && upper_case(line.argument) != "ALL") {
      facts.timers_stopped.push_back({line.place, line.room, line.argument});
    }
  }
  if (description_room != nullptr) end_description();
}

// Entering the starting room is step 0; a command is one step more and a "%P" none.
void find_earliest_steps(const GameModel& game, GameFacts& facts) {
  const std::optional<std::string> start = game.starting_room();
  // Without a starting room that exists, earliest_step stays empty.
  if (!start || game.rooms.count(*start) == 0) return;
  std::deque<std::string> todo{*start};
  facts.earliest_step[*start] = 0;
  auto reach = [&](const std::string& room, int step, bool first) {
    if (game.rooms.count(room) == 0) return;
    auto [at, added] = facts.earliest_step.emplace(room, step);
    // A room is queued again when a shorter way turns up. If X leads to Z by a command at step 2
    // and Y, at step 1, passes on to Z by "%P", Z drops from 2 to 1.
    if (!added && at->second <= step) return;
    at->second = step;
    if (first) {
      // Ways that cost no step go to the front and commands to the back, so rooms leave the queue
      // in order of their steps.
      todo.push_front(room);
    } else {
      todo.push_back(room);
    }
  };
  // Static, because the lambda below returns a reference to it for rooms without ways.
  static const std::set<std::string> nowhere;
  // act.vor's ways are open from every room, so they are followed once, from the start: from
  // any later room they lead nowhere sooner.
  bool actions_followed = false;
  auto ways = [&](const std::map<std::string, std::set<std::string>>& all,
                  const std::string& room) -> const std::set<std::string>& {
    auto found = all.find(room);
    return found != all.end() ? found->second : nowhere;
  };
  while (!todo.empty()) {
    // Copied, since pop_front destroys the element.
    const std::string room = todo.front();
    todo.pop_front();
    const int step = facts.earliest_step[room];
    // Passes are followed first. Their rooms come up again among the moves with step + 1, and
    // reach() then ignores them because the lower step is already stored.
    for (const std::string& next : ways(facts.passes, room)) reach(next, step, true);
    for (const std::string& next : ways(facts.moves, room)) reach(next, step + 1, false);
    if (actions_followed) continue;
    actions_followed = true;
    // The first room taken is the start at step 0, so these rooms are reached at step 1 at the
    // latest.
    for (const std::string& next : ways(facts.moves, std::string())) reach(next, step + 1, false);
  }
}

void index_names(const GameModel& game, GameFacts& facts) {
  // Of names that differ in letter case alone, the last in the map's order is the one found.
  for (const auto& [name, room] : game.rooms) facts.rooms_by_upper_case[upper_case(name)] = name;
  for (const auto& [name, file] : game.pictures) {
    facts.pictures_by_upper_case[upper_case(name)] = name;
  }
  for (const GameEntry& entry : game.refused) facts.refused.emplace(entry.relative, entry.fault);
  if (!game.actions) return;
  const ActionFile& actions = *game.actions;
  for (const Block& block : actions.blocks) {
    const std::string& label = actions.source.lines[block.label].text;
    facts.action_labels.insert(label);
    // Timer blocks and repeated labels go into action_labels alone; the commands and their blocks
    // are filled side by side, in file order.
    if (label.front() == '@' && block.first) {
      facts.action_commands.add(label);
      facts.action_command_blocks.push_back(&block);
    }
  }
}

}  // namespace

GameFacts gather_facts(const GameModel& game) {
  GameFacts facts;
  // The fifth header line holds the maximum score. With a shorter header max_score stays empty.
  if (game.header && game.header_lines.size() >= static_cast<std::size_t>(header_lines)) {
    facts.max_score = max_score_of(game.header->lines[game.header_lines[4]].text);
  }
  // act.vor is gathered first and with no room, which is how later code knows its lines.
  if (game.actions && game.actions->readable) {
    gather_blocks(game.actions->source, game.actions->blocks, nullptr, facts);
  }
  for (const auto& [name, room] : game.rooms) {
    if (!room_is_checked(room)) continue;
    if (description_found(room)) gather_description(room, facts);
    gather_blocks(room.source, room.blocks, &room, facts);
  }
  // The order is fixed: the lines must be complete before ways point to them, and the search for
  // steps reads the moves and passes derived here.
  derive_from_lines(facts);
  find_earliest_steps(game, facts);
  index_names(game, facts);
  // Returning may move the facts but not copy them; moving hands over the vector's storage, so the
  // ways still point to valid lines.
  return facts;
}

}  // namespace kovarn::author
