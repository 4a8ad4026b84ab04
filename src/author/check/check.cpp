// Running the checks, and the references to rooms and pictures that several of them follow.
#include "author/check/check.h"

#include "author/check/check_folder.h"
#include "author/check/checks.h"
#include "text/text.h"

namespace kovarn::author {

// The table is static, so the returned span stays valid after the call. check_game runs the
// functions in this order, and a check takes part there once it is listed here.
std::span<const Check> game_checks() {
  static constexpr Check checks[] = {
      check_text,          check_header,      check_rooms,           check_description_conditions,
      check_blocks,        check_locked_ways, check_short_ways,      check_copied_rooms,
      check_own_room_ways, check_timers,      check_stop_all_timers, check_pictures,
      check_picture_use,   check_whole_game,  check_folder_entries,
  };
  return checks;
}

// The facts are gathered once, before the first check. Each check gets the game and the facts as
// const, so the findings are the one argument it can change.
std::vector<Finding> check_game(const GameModel& game, int kept) {
  const GameFacts facts = gather_facts(game);
  FindingList findings(kept);
  for (const Check check : game_checks()) check(game, facts, findings);
  return findings.take();
}

std::vector<Finding> check_folder(const std::filesystem::path& folder) {
  return check_game(read_game(folder));
}

// Adds at most one finding for a reference: the name is empty, its file is not a room file, or
// there is no such room.
void check_room_reference(const GameModel& game, const GameFacts& facts, const Place& place,
                          const std::string& name, std::string_view what, FindingList& findings,
                          bool starting) {
  if (name.empty()) {
    findings.add(finding_at(place, Severity::error, std::string(what) + " names no room"));
    return;
  }
  auto found = game.rooms.find(name);
  if (found != game.rooms.end()) {
    const Room& room = found->second;
    // A room file that could not be read passes without a finding here, since its first line tells
    // nothing.
    if (room.readable && !room.recognized) {
      // The finding is tied to the room file's own fault as its cause, so that many references to
      // one bad file can be placed after that cause.
      findings.add_following(
          unrecognized_room(name),
          finding_at(place, Severity::error,
                     "rooms/" + name + ".rm is not a room file (its first line is not " +
                         std::string(room_marker) + "): " +
                         (starting ? "kovarn answers \"Game not recognized.\""
                                   : "kovarn ends with \"Room " + name + " not found.\"")));
    }
    return;
  }
  std::string hint;
  // The exact name has already failed, so a match here means that blanks are the whole difference.
  // The two hints are not combined: " hall" with a room HALL matches neither "hall" nor " HALL",
  // and falls through to refused_reference_hint.
  if (game.rooms.count(trimmed(name)) != 0) {
    hint = " (the name has blanks around it; rooms/" + trimmed(name) + ".rm exists)";
  } else if (auto other = facts.rooms_by_upper_case.find(upper_case(name));
             other != facts.rooms_by_upper_case.end()) {
    hint = " (rooms/" + other->second + ".rm differs in letter case; names are used exactly)";
  }
  if (hint.empty()) hint = refused_reference_hint(facts, "rooms", name, ".rm");
  const std::string room =
      starting ? "the starting room " + in_quotes(name)
               : std::string(what) + " leads to the room " + in_quotes(name) + ", which";
  findings.add(finding_at(place, Severity::error,
                          room + " has no file rooms/" + name + ".rm" + hint +
                              ": kovarn ends with \"Room " + name + " not found.\""));
}

void check_picture_reference(const GameModel& game, const GameFacts& facts, const Place& place,
                             const std::string& name, std::string_view what,
                             FindingList& findings) {
  // There is no case for an empty name: a caller has to rule it out first, as check_statement does
  // through check_name.
  if (game.pictures.count(name) != 0) return;
  std::string hint;
  if (game.pictures.count(trimmed(name)) != 0) {
    hint = " (the name has blanks around it; gfx/" + trimmed(name) + ".gfx exists)";
  } else if (auto other = facts.pictures_by_upper_case.find(upper_case(name));
             other != facts.pictures_by_upper_case.end()) {
    hint = " (gfx/" + other->second + ".gfx differs in letter case; names are used exactly)";
  }
  if (hint.empty()) hint = refused_reference_hint(facts, "gfx", name, ".gfx");
  findings.add(finding_at(place, Severity::error,
                          std::string(what) + " shows the picture " + in_quotes(name) +
                              ", which has no file gfx/" + name + ".gfx" + hint +
                              ": kovarn ends with \"Graphic ./" + game.name + "/gfx/" + name +
                              " not found.\""));
}

}  // namespace kovarn::author
