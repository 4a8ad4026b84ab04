// The checks of a game, each a function of the game model, the facts gathered from it and the
// list of findings, one file each by what it looks at. check_game runs every check in the list;
// a new check is one more function and one more entry.
#pragma once

#include <span>
#include <string>

#include "author/model/findings.h"
#include "author/model/game_facts.h"
#include "author/model/game_model.h"

namespace kovarn::author {

using Check = void (*)(const GameModel& game, const GameFacts& facts, FindingList& findings);

// check_text.cpp: line ends, Ctrl-Z, a byte-order mark, characters the font shows otherwise.
void check_text(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_header.cpp: int.vor's five lines.
void check_header(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_rooms.cpp: each room's marker, title, description, directives and sections, and how
// the text window shows them.
void check_rooms(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_blocks.cpp: the blocks of act.vor and the rooms, their labels and statements.
void check_blocks(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_timers.cpp: timers set and their blocks, when they fall due.
void check_timers(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_pictures.cpp: drawing records, and the pictures shown.
void check_pictures(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_conditions.cpp: a description's conditions, statements and lines as the entry display
// reads them, and CHKITEM under CHKITEM, where they differ from what the author meant.
void check_description_conditions(const GameModel& game, const GameFacts& facts,
                                  FindingList& findings);
// check_ways.cpp: a locked way bypassed by an open one, a direction without its short form, a
// copied room that kept its original's title, picture and ways.
void check_locked_ways(const GameModel& game, const GameFacts& facts, FindingList& findings);
void check_short_ways(const GameModel& game, const GameFacts& facts, FindingList& findings);
void check_copied_rooms(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_timers.cpp: DISTIMER ALL where only global timers can be pending.
void check_stop_all_timers(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_pictures.cpp: pictures that show nothing, a room showing another room's picture, a
// description file beside no picture.
void check_picture_use(const GameModel& game, const GameFacts& facts, FindingList& findings);
// check_game.cpp: the game as a whole: items given and tested, rooms reached, the score, the
// action file and the saves folder.
void check_whole_game(const GameModel& game, const GameFacts& facts, FindingList& findings);

// Every check, in the order they run (the order does not change what they find).
std::span<const Check> game_checks();

// References to rooms and pictures, shared by the header, room and block checks.
void check_room_reference(const GameModel& game, const GameFacts& facts, const Place& place,
                          const std::string& name, std::string_view what, FindingList& findings,
                          bool starting = false);
void check_picture_reference(const GameModel& game, const GameFacts& facts, const Place& place,
                             const std::string& name, std::string_view what, FindingList& findings);

// The cause key of a room file kovarn does not take as a room.
inline std::string unrecognized_room(const std::string& name) {
  return "room " + name;
}

}  // namespace kovarn::author
