// Gathering what the game's lines say about items, timers, pictures and ways.
#include "author/model/game_facts.h"

#include <deque>

#include "text/text.h"

namespace kovarn::author {

bool room_is_checked(const Room& room) {
  return room.readable && room.marker != none && room.recognized && room.title != none;
}

bool description_found(const Room& room) {
  return room_is_checked(room) &&
         (room.description != none || room.source.lines.back().text == description_end);
}

std::size_t description_first(const Room& room) {
  return room.description != none ? room.description + 1 : room.title + 1;
}

std::size_t description_stop(const Room& room) {
  return room.description_end != none ? room.description_end : room.source.lines.size();
}

bool separator_is_blank(std::string_view line, std::size_t column) {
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
  parts.count_ok = parts.count.size() == form.count_width && all_digits(parts.count);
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
  parts.well_formed =
      parts.count_ok && separator_is_blank(line, form.column - 1) && !parts.label.empty();
  return parts;
}

namespace {

void gather_description(const Room& room, GameFacts& facts) {
  const SourceFile& file = room.source;
  std::vector<std::string> moves;
  const std::size_t timers_before = facts.timers_set.size();
  for (std::size_t i = file.script_line(description_first(room)); i < description_stop(room);
       i = file.script_line(i + 1)) {
    const std::string& line = file.lines[i].text;
    const Place place{&file, i};
    if (!is_directive(line)) continue;
    const DirectiveForm& form = *directive_form(line);
    const std::string argument = argument_text(line, form);
    switch (form.directive) {
      case Directive::drop_if_held:
      case Directive::drop_unless_held:
        if (!argument.empty()) facts.tested[argument].push_back(place);
        break;
      case Directive::give_item:
        if (!argument.empty()) facts.given[argument].push_back(place);
        break;
      case Directive::take_item:
        if (!argument.empty()) facts.taken[argument].push_back(place);
        break;
      case Directive::timer: {
        const TimerParts parts = timer_directive_parts(line);
        if (parts.well_formed) {
          facts.timers_set.push_back({place, &room, {}, parts.label, std::stoi(parts.count), true});
        }
        break;
      }
      case Directive::go_on:
        facts.moves[room.name].insert(argument);
        facts.passes[room.name].insert(argument);
        moves.push_back(argument);
        break;
      case Directive::draw:
        facts.used_pictures.insert(argument);
        break;
      default:
        break;
    }
  }
  // Timers set before a "%P" go on to the room it leads to.
  for (std::size_t i = timers_before; i < facts.timers_set.size(); ++i) {
    facts.timers_set[i].also_rooms = moves;
  }
}

void gather_blocks(const SourceFile& file, const std::vector<Block>& blocks, const Room* room,
                   GameFacts& facts) {
  const std::string from = room != nullptr ? room->name : std::string();
  for (const Block& block : blocks) {
    for (const BodyLine& body : block.body) {
      if (body.role != BodyLine::Role::statement) continue;
      const std::string& line = file.lines[body.index].text;
      const StatementForm* form = statement_form(line);
      if (form == nullptr) continue;
      const Place place{&file, body.index};
      const bool separated = separator_is_blank(line, form->keyword.size() + 1);
      const std::string argument = argument_text(line, *form);
      switch (form->statement) {
        case Statement::go_to:
          facts.moves[from].insert(argument);
          break;
        case Statement::item:
        case Statement::silent_item:
          if (separated && usable_name(argument)) facts.given[argument].push_back(place);
          break;
        case Statement::remove_item:
          if (separated && usable_name(argument)) facts.taken[argument].push_back(place);
          break;
        case Statement::check_item: {
          const std::string digit = count_text(line, *form);
          if (separator_is_blank(line, form->count_column - 1) && digit.size() == 1 &&
              all_digits(digit) && separator_is_blank(line, form->count_column + 1) &&
              usable_name(argument)) {
            facts.tested[argument].push_back(place);
          }
          break;
        }
        case Statement::timer: {
          const TimerParts parts = timer_statement_parts(line);
          if (parts.well_formed) {
            facts.timers_set.push_back({place, room, {}, parts.label, std::stoi(parts.count)});
          }
          break;
        }
        case Statement::cancel_timer:
          if (separated && usable_name(argument) && upper_case(argument) != "ALL") {
            facts.timers_stopped.push_back({place, room, argument});
          }
          break;
        case Statement::load_drawing:
          if (separated && usable_name(argument)) facts.used_pictures.insert(argument);
          break;
        default:
          break;
      }
    }
  }
}

// Entering the starting room is step 0; a command is one step more and a "%P" none.
void find_earliest_steps(const GameModel& game, GameFacts& facts) {
  const std::optional<std::string> start = game.starting_room();
  if (!start || game.rooms.count(*start) == 0) return;
  std::deque<std::string> todo{*start};
  facts.earliest_step[*start] = 0;
  auto reach = [&](const std::string& room, int step, bool first) {
    if (game.rooms.count(room) == 0) return;
    auto [at, added] = facts.earliest_step.emplace(room, step);
    if (!added && at->second <= step) return;
    at->second = step;
    if (first) {
      todo.push_front(room);
    } else {
      todo.push_back(room);
    }
  };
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
    const std::string room = todo.front();
    todo.pop_front();
    const int step = facts.earliest_step[room];
    for (const std::string& next : ways(facts.passes, room)) reach(next, step, true);
    for (const std::string& next : ways(facts.moves, room)) reach(next, step + 1, false);
    if (actions_followed) continue;
    actions_followed = true;
    for (const std::string& next : ways(facts.moves, std::string())) reach(next, step + 1, false);
  }
}

void index_names(const GameModel& game, GameFacts& facts) {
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
    if (label.front() == '@' && block.first) {
      facts.action_commands.add(label);
      facts.action_command_blocks.push_back(&block);
    }
  }
}

}  // namespace

GameFacts gather_facts(const GameModel& game) {
  GameFacts facts;
  if (game.header && game.header_lines.size() >= static_cast<std::size_t>(header_lines)) {
    facts.max_score = max_score_of(game.header->lines[game.header_lines[4]].text);
  }
  if (game.actions && game.actions->readable) {
    gather_blocks(game.actions->source, game.actions->blocks, nullptr, facts);
  }
  for (const auto& [name, room] : game.rooms) {
    if (!room_is_checked(room)) continue;
    if (description_found(room)) gather_description(room, facts);
    gather_blocks(room.source, room.blocks, &room, facts);
  }
  find_earliest_steps(game, facts);
  index_names(game, facts);
  return facts;
}

}  // namespace kovarn::author
