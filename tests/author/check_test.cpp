// check on the fixture game tests/games/author_cove: the game as shipped is clean, and each
// planted mistake (one small change to one file) gives its finding at its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "author/check/check.h"
#include "author/check/fix.h"
#include "author/model/wording.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// Puts a CR before each LF, so "END\n" (4 characters) becomes "END\r\n" (5). It does not look for
// a CR that is already there: text read from a fixture file must not pass through it again, or its
// lines would end in CR CR LF. Callers give it literals written with LF.
std::string crlf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Replaces the first occurrence of from (written with LF, compared as CR LF) in the file.
void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
  // The file is read whole, changed in memory and written back. The ASSERT below leaves this
  // helper alone, not the test that called it: the test is marked as failed and goes on with the
  // file unchanged, so a planting that no longer fits the fixture shows up as "has no ..." before
  // the missing finding does.
  std::string content = read_file(file);
  // The first match wins, so from must hold enough of its surroundings to pick the right place.
  // "GOTO cave\nEND" names one block's end where "END" alone would stop at the first END of the
  // file.
  const std::size_t at = content.find(crlf(from));
  ASSERT_NE(at, std::string::npos) << file << " has no " << from;
  // The length replaced is that of the converted text, since that is what stands in the file:
  // "%H\n" is 3 characters in the table and 4 bytes on disk. The new text is converted too, so
  // planted lines end in CR LF like their neighbours and bring no finding about line ends.
  content.replace(at, crlf(from).size(), crlf(to));
  write_file(file, content);
}

// Ends the line that begins with start with a LF alone.
void insert_lf(const fs::path& file, const std::string& start) {
  // This is needed beside replace_in, which turns each LF it writes into CR LF and so cannot plant
  // a bare one. It adds the LF right after the first occurrence of start and removes nothing, so
  // the caller takes the old line end away first.
  std::string content = read_file(file);
  const std::size_t at = content.find(start);
  ASSERT_NE(at, std::string::npos);
  content.insert(at + start.size(), "\n");
  write_file(file, content);
}

// One formatted finding per line, in the order given. No findings give the empty string, which is
// why several tests compare the result with "" to say that a game or a file has none; when such a
// comparison fails, the unwanted findings are printed in full.
std::string findings_text(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += format_finding(finding) + "\n";
  return text;
}

// One case of the PlantedMistake test: a change to a fresh copy of the fixture game, and the one
// finding that must be among the results. File, line, severity and a part of the message must all
// match on the same finding.
struct Planted {
  // Becomes the last part of the GoogleTest test name, so it must be unique in its table and made
  // of letters, digits and underscores.
  const char* name;
  // Runs on the copied game folder before it is checked. It may change several files, add files or
  // remove them.
  std::function<void(const fs::path& game)> plant;
  const char* file;  // below the game folder
  // Counted from 1 in the file as it stands after the change, so lines that the case inserts or
  // removes above the finding are already included. 0 stands for a finding about a file or folder
  // as a whole.
  int line;
  Severity severity;
  // Matched as a substring, case and all. It should be the part that sets this finding apart from
  // others that may fall on the same line.
  const char* says;  // a part of the message
};

const Planted planted[] = {
    // Line ends.
    {"lf_only_header",
     [](const fs::path& g) {
       std::string text = read_file(g / "int.vor");
       // Removing each CR leaves the text and the count of LFs as they were, so the whole file is
       // LF-only; the case after this one spoils a single line instead.
       std::erase(text, '\r');
       write_file(g / "int.vor", text);
     },
     "int.vor", 1, Severity::error, "LF-only line ends"},
    {"one_lf_line",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "%I lamp\n", "%I lamp");
       insert_lf(g / "rooms/beach.rm", "%I lamp");
     },
     "rooms/beach.rm", 6, Severity::error, "ends with a LF alone"},
    {"ctrl_z", [](const fs::path& g) { replace_in(g / "act.vor", "@NORTH\n", "\x1a@NORTH\n"); },
     "act.vor", 5, Severity::error, "Ctrl-Z"},
    // The header.
    {"header_marker_case",
     [](const fs::path& g) { replace_in(g / "int.vor", "[KOVARN]", "[kovarn]"); }, "int.vor", 2,
     Severity::error, "exactly [KOVARN]"},
    {"four_line_header",
     [](const fs::path& g) { replace_in(g / "int.vor", "Cove\n30\n", "Cove\n"); }, "int.vor", 5,
     Severity::error, "4 of its five lines"},
    {"max_score_not_a_number",
     [](const fs::path& g) { replace_in(g / "int.vor", "\n30\n", "\nthirty\n"); }, "int.vor", 6,
     Severity::error, "shows 0/0"},
    {"max_score_out_of_range",
     [](const fs::path& g) { replace_in(g / "int.vor", "\n30\n", "\n40000\n"); }, "int.vor", 6,
     Severity::error, "outside -32768 to 32767"},
    {"starting_room_missing",
     [](const fs::path& g) { replace_in(g / "int.vor", "dock\n", "docks\n"); }, "int.vor", 4,
     Severity::error, "no file rooms/docks.rm"},
    // Rooms.
    {"room_marker",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "[KOVARN ROOM]", "[Kovarn Room]"); },
     "rooms/cave.rm", 1, Severity::error, "exactly [KOVARN ROOM]"},
    {"no_desc", [](const fs::path& g) { replace_in(g / "rooms/grotto.rm", "&DESC\n", "&desc\n"); },
     "rooms/grotto.rm", 3, Severity::error, "no line &DESC"},
    {"h_with_blank", [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%H\n", "%H \n"); },
     "rooms/beach.rm", 9, Severity::error, "not exactly %H"},
    {"no_action_line",
     [](const fs::path& g) { replace_in(g / "rooms/grotto.rm", "[ACTION]\n", ""); },
     "rooms/grotto.rm", 7, Severity::error, "no [ACTION] line"},
    {"action_line_case",
     [](const fs::path& g) { replace_in(g / "rooms/grotto.rm", "[ACTION]\n", "[Action]\n"); },
     "rooms/grotto.rm", 7, Severity::error, "not the section line [ACTION]"},
    {"one_digit_room_timer",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%T 03 TIDE", "%T 3 TIDE"); },
     "rooms/beach.rm", 8, Severity::error, "count of %T"},
    {"missing_picture",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%D beach", "%D beech"); },
     "rooms/beach.rm", 4, Severity::error, "no file gfx/beech.gfx"},
    {"p_to_missing_room",
     [](const fs::path& g) { replace_in(g / "rooms/dock.rm", "%P beach", "%P Beach"); },
     "rooms/dock.rm", 7, Severity::error, "differs in letter case"},
    // Blocks.
    {"lower_case_label",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "@TAKE LAMP", "@take lamp"); },
     "rooms/beach.rm", 11, Severity::error, "upper case"},
    {"comma_label",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "@TAKE LAMP", "@TAKE LAMP, SPADE"); },
     "rooms/beach.rm", 11, Severity::warning,
     "a command holding a comma, typed plainly, gets \"Redo from start\": only a player who "
     "types \"take lamp, spade\" with its double quotes reaches the label @TAKE LAMP, SPADE"},
    {"long_label",
     [](const fs::path& g) {
       // The label is counted without its @: "TAKE " is 5 characters and the X's are 260, so 265
       // against a limit of 255. The exact edge is tried in the boundaries table below.
       replace_in(g / "rooms/beach.rm", "@TAKE LAMP", "@TAKE " + std::string(260, 'X'));
     },
     "rooms/beach.rm", 11, Severity::error, "255 characters"},
    {"duplicate_label",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "[TIMER]\n", "@NORTH\nSAY No.\nEND\n[TIMER]\n");
     },
     "rooms/beach.rm", 21, Severity::warning, "comes first"},
    {"label_typo", [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "@NORTH", "@NROTH"); },
     "rooms/beach.rm", 18, Severity::warning, "one letter away from act.vor's @NORTH"},
    {"built_in_label", [](const fs::path& g) { replace_in(g / "act.vor", "@HELP", "@LOOK"); },
     "act.vor", 2, Severity::warning, "built-in command"},
    {"lower_case_end",
     [](const fs::path& g) {
       // The GOTO before it is part of the text so that the END of the @NORTH block is the one
       // changed, not the END of @TAKE LAMP further up.
       replace_in(g / "rooms/beach.rm", "GOTO cave\nEND", "GOTO cave\nend");
     },
     "rooms/beach.rm", 20, Severity::error, "not an end line"},
    {"end_with_blank",
     [](const fs::path& g) {
       replace_in(g / "act.vor", "NORTH, SOUTH, TAKE LAMP, OPEN CHEST.\nEND",
                  "NORTH, SOUTH, TAKE LAMP, OPEN CHEST.\nEND ");
     },
     "act.vor", 4, Severity::error, "not an end line"},
    {"no_end_before_next_block",
     [](const fs::path& g) { replace_in(g / "act.vor", "OPEN CHEST.\nEND\n", "OPEN CHEST.\n"); },
     "act.vor", 2, Severity::error, "no END before the next block @NORTH"},
    {"block_runs_to_file_end",
     [](const fs::path& g) { replace_in(g / "act.vor", "overhead.\nEND\n", "overhead.\n"); },
     "act.vor", 9, Severity::error, "runs to the end of its file"},
    {"command_block_before_action",
     [](const fs::path& g) {
       replace_in(g / "rooms/grotto.rm", "%H\n[ACTION]\n@UP\nGOTO cave\nEND\n",
                  "%H\n@UP\nGOTO cave\nEND\n[ACTION]\n");
     },
     "rooms/grotto.rm", 7, Severity::error, "before the room's [ACTION] line"},
    {"timer_block_without_timer_line",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "[TIMER]\n", ""); }, "rooms/cave.rm",
     33, Severity::error, "no [TIMER] line"},
    {"global_timer_block_in_room",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "&DRIP", "&$DRIP"); }, "rooms/cave.rm",
     34, Severity::error, "never in a room file"},
    {"timer_block_never_set",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP\n", ""); },
     "rooms/cave.rm", 33, Severity::warning, "no TIMER or %T sets the timer DRIP"},
    // Statements.
    {"sya",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", "SYA You tie"); },
     "rooms/cave.rm", 26, Severity::error, "(SAY?)"},
    {"got0",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "GOTO grotto", "GOT0 grotto"); },
     "rooms/cave.rm", 31, Severity::error, "(GOTO?)"},
    {"free_text_in_block",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", "You tie"); },
     "rooms/cave.rm", 26, Severity::warning, "no statement"},
    {"score_not_a_number",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SCORE 20", "SCORE 2O"); },
     "rooms/cave.rm", 19, Severity::error, "kovarn adds 2"},
    {"saying",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", "SAYING You tie"); },
     "rooms/cave.rm", 26, Severity::error, "column 4 of SAY"},
    {"goto_two_blanks",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "GOTO grotto", "GOTO  grotto"); },
     "rooms/cave.rm", 31, Severity::error, "begins with a blank"},
    {"one_digit_timer",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP", "TIMER 2 DRIP"); },
     "rooms/cave.rm", 27, Severity::error, "label from column 10 is \"RIP\""},
    {"timer_1_fall",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP", "TIMER 1 FALL"); },
     "rooms/cave.rm", 27, Severity::error, "label from column 10 is \"ALL\""},
    {"timer_block_missing",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP", "TIMER 02 DROP"); },
     "rooms/cave.rm", 27, Severity::error, "no block &DROP"},
    {"global_timer_block_missing",
     [](const fs::path& g) { replace_in(g / "rooms/dock.rm", "$GULLS", "$GULL"); }, "rooms/dock.rm",
     6, Severity::error, "no block &$GULL after act.vor's [TIMER] line"},
    {"chkitem_without_digit",
     [](const fs::path& g) {
       // "CHKITEM " takes columns 1 to 8, so the digit belongs in column 9. Without it, column 9
       // holds the $ of the item's name.
       replace_in(g / "rooms/cave.rm", "CHKITEM 1 $rope_tied", "CHKITEM $rope_tied");
     },
     "rooms/cave.rm", 30, Severity::error, "0 or 1 in column 9"},
    {"comment_after_chkitem",
     [](const fs::path& g) {
       replace_in(g / "rooms/cave.rm", "CHKITEM 1 $rope_tied\n", "CHKITEM 1 $rope_tied\n# down\n");
     },
     "rooms/cave.rm", 31, Severity::error, "comment line right after CHKITEM"},
    {"item_one_message",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "You have the lamp already.\n", "");
     },
     "rooms/beach.rm", 14, Severity::error, "two message lines"},
    {"item_second_message_statement",
     [](const fs::path& g) {
       // "Winds" begins with the letters of WIN, and that is enough: the match is on the start of
       // the line, without regard to case or to where the word ends. The case win_prefixed_line
       // shows the same with "WINNER!".
       replace_in(g / "rooms/beach.rm", "You have the lamp already.", "Winds howl: you have it.");
     },
     "rooms/beach.rm", 16, Severity::error, "statement WIN"},
    {"win_prefixed_line",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "WIN\n", "WINNER!\n"); },
     "rooms/cave.rm", 22, Severity::warning, "is a WIN statement"},
    {"goto_missing_room",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "GOTO grotto", "GOTO grott"); },
     "rooms/cave.rm", 31, Severity::error, "Room grott not found."},
    {"goto_not_a_room",
     [](const fs::path& g) {
       // A file of this name must exist, or the GOTO would give the finding about a missing room
       // instead. It lacks the room marker, which makes the target "not a room file". crlf keeps
       // the new file free of a finding about its line ends.
       write_file(g / "rooms/notes.rm", crlf("Ideas for more rooms.\n"));
       replace_in(g / "rooms/cave.rm", "GOTO grotto", "GOTO notes");
     },
     "rooms/cave.rm", 31, Severity::note, "not a room file"},
    {"loaddraw_missing",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "LOADDRAW gold", "LOADDRAW golden"); },
     "rooms/cave.rm", 20, Severity::error, "Graphic ./cove/gfx/golden not found."},
    {"statement_after_goto",
     [](const fs::path& g) {
       replace_in(g / "rooms/cave.rm", "GOTO beach\n", "GOTO beach\nSCORE 5\n");
     },
     "rooms/cave.rm", 12, Severity::warning, "never runs"},
    {"statement_outside_block",
     [](const fs::path& g) { replace_in(g / "act.vor", "[TIMER]\n", "SAY Lost.\n[TIMER]\n"); },
     "act.vor", 8, Severity::warning, "outside any block"},
    // Items.
    {"item_never_given",
     [](const fs::path& g) {
       // The item given elsewhere stays $rope_tied, so the shortened name matches nothing that is
       // given. The finding is wanted at the test of the item, where the misspelt name stands.
       replace_in(g / "rooms/cave.rm", "CHKITEM 1 $rope_tied", "CHKITEM 1 $rope");
     },
     "rooms/cave.rm", 30, Severity::error, "no ITEM, SITEM or %G ever gives the item \"$rope\""},
    {"item_other_case",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "%N lamp", "%N Lamp"); },
     "rooms/cave.rm", 5, Severity::error, "given as \"lamp\""},
    // Pictures.
    {"record_unpadded",
     [](const fs::path& g) {
       // The cases on this record show how it is read: the first and third fields are tested as
       // horizontal positions, the second as a height on the screen and the fifth as a colour.
       // Here the five numbers keep their values and lose their zeros, which --fix can restore;
       // with fields missing, as in the next case, the finding speaks of the five fields instead.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "41 243 600 1 8");
     },
     "gfx/cave.gfx", 2, Severity::error, "check --fix pads it"},
    {"record_short",
     [](const fs::path& g) {
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 600");
     },
     "gfx/cave.gfx", 2, Severity::error, "five three-character fields"},
    {"record_off_screen",
     [](const fs::path& g) {
       // 700 lies past a screen 640 wide, which is a warning. The finer edge, 639 against 640, is
       // split between boundaries and the case segment_at_640.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 700 001 008");
     },
     "gfx/cave.gfx", 2, Severity::warning, "leaves the 640 x 480 screen"},
    {"record_off_canvas",
     [](const fs::path& g) {
       // 30 is still on the screen but left of the canvas, so this case wants the message about
       // the canvas and not the one about the screen.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "030 243 600 001 008");
     },
     "gfx/cave.gfx", 2, Severity::warning, "leaves the canvas"},
    {"record_over_the_text",
     [](const fs::path& g) {
       // The second field goes from 243 to 300, which puts the segment's start below the picture,
       // over the status line and the text. This is an error, where leaving the canvas sideways is
       // a warning.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 300 600 001 008");
     },
     "gfx/cave.gfx", 2, Severity::error, "over the status line and the text"},
    {"record_colour",
     [](const fs::path& g) {
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 600 001 016");
     },
     "gfx/cave.gfx", 2, Severity::error, "colour 16"},
    // Characters.
    {"utf8_letter",
     [](const fs::path& g) {
       // The two bytes C3 A9 are one letter in UTF-8 but two characters in code page 437, a
       // box-drawing piece and a reversed not sign. The wanted message quotes those two,
       // themselves written in UTF-8 bytes.
       replace_in(g / "rooms/beach.rm", "on the sand.", "on the caf\xC3\xA9 sand.");
     },
     "rooms/beach.rm", 5, Severity::error, "show as \"\xE2\x94\x9C\xE2\x8C\x90\""},
    {"utf8_without_cp437",
     [](const fs::path& g) {
       // This character has no counterpart in code page 437, so the message offers a plain
       // replacement. The letter of the case before does have one, which is what lets --fix turn
       // it.
       replace_in(g / "rooms/beach.rm", "on the sand.", "on the sand\xE2\x80\x99s edge.");
     },
     "rooms/beach.rm", 5, Severity::error, "code page 437 has no \xE2\x80\x99: write a plain apostrophe (')"},
    {"latin1_byte",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "on the sand.", "on the caf\xE9."); },
     "rooms/beach.rm", 5, Severity::warning, "meant as \xC3\xA9"},
    {"bom_room",
     [](const fs::path& g) {
       // The three bytes come before the marker, so the first line no longer begins with [KOVARN
       // ROOM]. What else follows from this is tested in PutsTheCauseFirstAndWhatFollowsUnderIt.
       write_file(g / "rooms/cave.rm", "\xEF\xBB\xBF" + read_file(g / "rooms/cave.rm"));
     },
     "rooms/cave.rm", 1, Severity::error, "byte-order mark"},
    {"bom_header",
     [](const fs::path& g) { write_file(g / "int.vor", "\xEF\xBB\xBF" + read_file(g / "int.vor")); },
     "int.vor", 1, Severity::error, "Game not recognized"},
    // Layout.
    {"wide_description_line",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "on the sand.",
                  "on the sand, and the spray flies high over the rocks of the point.");
     },
     "rooms/beach.rm", 5, Severity::warning, "wraps it after its 80th character"},
    {"wide_say",
     [](const fs::path& g) {
       // The text is put in two literals joined by the compiler and stays one line in the file.
       // The width is that of the text after "SAY ", as the column test further down shows.
       replace_in(g / "rooms/cave.rm", "SAY You tie the rope to a rock.",
                  "SAY You tie the rope to a rock, pull the knot tight and test it twice with "
                  "all your weight.");
     },
     "rooms/cave.rm", 26, Severity::warning, "characters wide"},
    {"tall_description",
     [](const fs::path& g) {
       std::string rows;
       for (int i = 0; i < 12; ++i) rows += "Row " + std::to_string(i) + ".\n";
       replace_in(g / "rooms/grotto.rm", "under the cave.\n", "under the cave.\n" + rows);
     },
     "rooms/grotto.rm", 16, Severity::warning, "takes 13 rows"},
    {"long_title",
     [](const fs::path& g) {
       // One character more than the 70 that fit; title_of_70_characters in boundaries holds the
       // other side of the edge.
       replace_in(g / "rooms/grotto.rm", "Grotto\n", std::string(71, 'G') + "\n");
     },
     "rooms/grotto.rm", 2, Severity::error, "status line has room for 70"},
    // Timers.
    {"timer_due_past_99",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP", "TIMER 98 DRIP"); },
     "rooms/cave.rm", 27, Severity::warning, "at step 2 at the earliest"},
    {"timer_00",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP", "TIMER 00 DRIP"); },
     "rooms/cave.rm", 27, Severity::warning, "00 never fires"},
    {"stop_without_timer",
     [](const fs::path& g) {
       replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP\n", "TIMER 02 DRIP\nDISTIMER Drip\n");
     },
     "rooms/cave.rm", 28, Severity::warning, "labels are compared exactly"},
    {"stop_in_other_room",
     [](const fs::path& g) {
       // TIDE is a real timer, but beach.rm sets it. The message therefore has to differ from the
       // one for a label that fits no timer because of its case.
       replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP\n", "TIMER 02 DRIP\nDISTIMER TIDE\n");
     },
     "rooms/cave.rm", 28, Severity::warning, "set only in other rooms"},
    {"timer_block_reenters_room",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "creeps up the sand.\n", "creeps up the sand.\nGOTO beach\n");
     },
     "rooms/beach.rm", 24, Severity::warning, "into the room it belongs to"},
    // Blocks, labels and names.
    {"dead_after_win",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "WIN\n", "WIN\nSAY Gone.\n"); },
     "rooms/cave.rm", 23, Severity::warning, "never runs: the line 22 leaves the block"},
    {"tab_before_statement",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", "\tSAY You tie"); },
     "rooms/cave.rm", 26, Severity::error, "begins with a tab: a statement's keyword"},
    {"blanks_before_label",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "@DOWN", "  @DOWN"); },
     "rooms/cave.rm", 29, Severity::error, "begins with 2 blanks: a label"},
    {"two_blanks_in_label",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "@TAKE LAMP", "@TAKE  LAMP"); },
     "rooms/beach.rm", 11, Severity::warning, "two blanks together"},
    {"hash_item",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "ITEM lamp", "ITEM #lamp"); },
     "rooms/beach.rm", 14, Severity::error, "begins with #"},
    {"hash_item_directive",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%I lamp", "%I #lamp"); },
     "rooms/beach.rm", 6, Severity::error, "begins with #"},
    {"lower_case_directive",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%D beach", "%d beach"); },
     "rooms/beach.rm", 4, Severity::error, "shows this line as text (write %D)"},
    // Pictures and their descriptions.
    {"picture_without_description", [](const fs::path& g) { fs::remove(g / "gfx/cave.txt"); },
     "gfx/cave.gfx", 1, Severity::note, "no description gfx/cave.txt"},
    {"comment_in_drawing",
     [](const fs::path& g) {
       // Only the new line goes through crlf. The rest comes from the file with its CR LF in place
       // and would get a second CR.
       write_file(g / "gfx/cave.gfx", crlf("# cave, drawn by hand\n") + read_file(g / "gfx/cave.gfx"));
     },
     "gfx/cave.gfx", 1, Severity::note, "no comment lines"},
    {"blank_drawing_line",
     [](const fs::path& g) {
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008\n", "041 243 600 001 008\n  \n");
     },
     "gfx/cave.gfx", 3, Severity::note, "an empty line is read as a record of zeros"},
    {"record_of_20_characters",
     [](const fs::path& g) {
       // One digit too many at the end: five fields of three and four blanks between them make 19
       // characters, and this record has 20. The table boundaries keeps a record of exactly 19 as
       // its counterpart.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 600 001 0080");
     },
     "gfx/cave.gfx", 2, Severity::error, "five three-character fields"},
    {"segment_at_640",
     [](const fs::path& g) {
       // Columns run from 0 to 639, so 640 is the first one off the screen; segment_at_639 in
       // boundaries must give no such finding.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 640 001 008");
     },
     "gfx/cave.gfx", 2, Severity::warning, "leaves the 640 x 480 screen"},
    // The game as a whole.
    {"unreachable_room",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "GOTO grotto", "GOTO beach"); },
     "rooms/grotto.rm", 1, Severity::warning, "no GOTO or %P leads here"},
    {"act_vor_block_every_room_answers",
     [](const fs::path& g) {
       // These three rooms get their own @HELP, which leaves act.vor's without use. The dock is
       // not among them: its description ends in %P beach, which takes the player on. With beach
       // and cave alone the finding must be absent, as a case in boundaries checks.
       for (const char* room : {"beach", "cave", "grotto"}) {
         replace_in(g / "rooms" / (std::string(room) + ".rm"), "[ACTION]\n",
                    "[ACTION]\n@HELP\nSAY Here?\nEND\n");
       }
     },
     "act.vor", 2, Severity::note, "every room answers @HELP"},
    {"room_timer_set_in_act_vor_without_block",
     [](const fs::path& g) { replace_in(g / "act.vor", "@HELP\n", "@HELP\nTIMER 02 TIDAL\n"); },
     "act.vor", 3, Severity::error, "no room has a block &TIDAL"},
    // What an author writes that kovarn reads otherwise than meant.
    {"locked_room_reached_by_an_open_way",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "[TIMER]\n", "@DIG\nGOTO grotto\nEND\n[TIMER]\n");
     },
     "rooms/beach.rm", 22, Severity::warning,
     "/rooms/cave.rm:31 lets them in only as the CHKITEM before it allows: the player can come "
     "here from the start without passing through grotto, so this way bypasses that lock"},
    {"locked_room_reached_by_an_open_way_of_act_vor",
     [](const fs::path& g) { replace_in(g / "act.vor", "@NORTH\n", "@XYZZY\nGOTO grotto\nEND\n@NORTH\n"); },
     "act.vor", 6, Severity::warning, "bypasses that lock"},
    {"condition_dropping_a_condition",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%I lamp\n", "%I lamp\n%N $rope_tied\n"); },
     "rooms/beach.rm", 7, Severity::warning,
     "this %N is the line that the %I on line 6 drops: a condition covers only the one line"},
    {"condition_settled_by_a_give_above",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%I lamp\n", "%G lamp\n%I lamp\n"); },
     "rooms/beach.rm", 7, Severity::warning,
     "the %G on line 6 has just given \"lamp\", so this %I always drops the next line"},
    {"condition_settled_by_a_take_above",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "%N lamp\n", "%R lamp\n%N lamp\n"); },
     "rooms/cave.rm", 6, Severity::warning, "has just taken \"lamp\", so this %N always drops"},
    {"statement_in_a_description",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "Waves break on the sand. A cave opens to the north.",
                  "GOTO cave");
     },
     "rooms/beach.rm", 5, Severity::warning,
     "begins with the statement GOTO, but a description's lines are text: kovarn shows it as it "
     "stands (move the player with %P)"},
    {"end_in_a_description",
     [](const fs::path& g) { replace_in(g / "rooms/dock.rm", "%P beach\n", "END\n%P beach\n"); },
     "rooms/dock.rm", 7, Severity::warning, "begins with the statement END"},
    {"two_branches_testing_the_same",
     [](const fs::path& g) {
       replace_in(g / "rooms/cave.rm", "%D cave\n%N lamp\n",
                  "%I lamp\n%D cave\n%I lamp\n%D gold\n%N lamp\n");
     },
     "rooms/cave.rm", 6, Severity::warning,
     "this %I tests \"lamp\" as the %I on line 4 does, so both its branches are dropped "
     "together and shown together: the second picture is drawn over the first, or neither is "
     "(write %N for the other branch)"},
    {"chkitem_under_chkitem",
     [](const fs::path& g) {
       replace_in(g / "rooms/cave.rm", "CHKITEM 1 $rope_tied\n", "CHKITEM 1 lamp\nCHKITEM 1 $rope_tied\n");
     },
     "rooms/cave.rm", 31, Severity::warning,
     "this CHKITEM is the line that the CHKITEM on line 30 skips"},
    {"statement_as_the_first_message_of_item",
     [](const fs::path& g) {
       // The line is ITEM's first message and is shown as text, SAY included. Nothing is lost from
       // the block, which makes this a warning, while a missing message line is an error.
       replace_in(g / "rooms/beach.rm", "You dig out the lamp.", "SAY You dig out the lamp.");
     },
     "rooms/beach.rm", 15, Severity::warning,
     "ITEM's first message is text, shown when the item is given: kovarn prints this line with "
     "its SAY (write the text alone)"},
    {"lines_after_the_leaving_p",
     [](const fs::path& g) {
       replace_in(g / "rooms/dock.rm", "%P beach\n", "%P beach\nYou never read this.\n");
     },
     "rooms/dock.rm", 8, Severity::warning, "never shown: the %P on line 7 leaves the room"},
    {"copied_room_keeps_the_title",
     [](const fs::path& g) { replace_in(g / "rooms/grotto.rm", "Grotto\n", "Sea Cave\n"); },
     "rooms/grotto.rm", 2, Severity::warning,
     "this room keeps its title \"Sea Cave\" from rooms/cave.rm, as a copy of it would"},
    {"copied_room_keeps_the_picture_and_ways",
     [](const fs::path& g) {
       // The bytes are copied as they are, without crlf, since they already end in CR LF. The
       // title is then changed on purpose: an equal title would give the finding of the case
       // before, and here the picture and the ways must be enough to recognise the copy.
       write_file(g / "rooms/cove.rm", read_file(g / "rooms/cave.rm"));
       replace_in(g / "rooms/cove.rm", "Sea Cave\n", "Inner Cove\n");
     },
     "rooms/cove.rm", 2, Severity::warning,
     "this room keeps its picture \"cave\" and its ways (DOWN to grotto, SOUTH to beach) from "
     "rooms/cave.rm"},
    {"command_into_its_own_room",
     [](const fs::path& g) { replace_in(g / "rooms/grotto.rm", "GOTO cave\n", "GOTO grotto\n"); },
     "rooms/grotto.rm", 9, Severity::warning, "this GOTO leads into the room it stands in"},
    {"direction_without_its_short_form",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "[TIMER]\n", "@N\nGOTO cave\nEND\n[TIMER]\n");
       replace_in(g / "rooms/cave.rm", "@OPEN CHEST\n", "@S\nGOTO beach\nEND\n@D\nGOTO grotto\nEND\n@OPEN CHEST\n");
     },
     "rooms/grotto.rm", 8, Severity::warning,
     "this room answers UP but not U, as the game's other rooms do: when the player types U "
     "here, kovarn answers \"I don`t know what `U` means.\""},
    {"picture_all_black",
     [](const fs::path& g) {
       // Both records end in colour 000, the colour of the canvas, so nothing would be seen. One
       // record in another colour is enough to silence this, as picture_with_one_coloured_segment
       // shows.
       write_file(g / "gfx/gold.gfx", crlf("200 100 400 100 000\n200 100 200 200 000\n"));
     },
     "gfx/gold.gfx", 1, Severity::warning, "drawn in black (colour 0), the colour of the canvas"},
    {"room_showing_another_rooms_picture",
     [](const fs::path& g) { write_file(g / "gfx/grotto.gfx", crlf("100 010 300 200 007\n")); },
     "rooms/grotto.rm", 4, Severity::warning,
     "shows the picture \"cave\" of rooms/cave.rm, while gfx/grotto.gfx, named for this room, "
     "is never shown"},
    {"stop_all_with_only_a_global_timer",
     [](const fs::path& g) {
       replace_in(g / "rooms/grotto.rm", "[ACTION]\n", "[ACTION]\n@REST\nDISTIMER ALL\nEND\n");
     },
     "rooms/grotto.rm", 9, Severity::warning,
     "DISTIMER ALL stops the room timers only, and no room timer is set in this room: the global "
     "timer $GULLS goes on (stop a global timer by its label, as DISTIMER $GULLS does)"},
    {"timer_set_by_a_timer_block_due_past_99",
     [](const fs::path& g) {
       // The new timer is set inside the block of another one, so its earliest due step is added
       // up along the chain: $GULLS fires at step 5 at the earliest, and 5 + 96 = 101 is past 99.
       // With TIMER 94 the sum is 99, and boundaries wants no finding.
       replace_in(g / "act.vor", "Gulls cry overhead.\nEND\n",
                  "Gulls cry overhead.\nTIMER 96 $TERNS\nEND\n&$TERNS\nSAY Terns.\nEND\n");
     },
     "act.vor", 11, Severity::warning,
     "which is at step 5 at the earliest (when the timer $GULLS fires): a due step past 99"},
    {"description_beside_no_picture",
     [](const fs::path& g) { write_file(g / "gfx/beech.txt", crlf("A beech tree.\n")); },
     "gfx/beech.txt", 0, Severity::warning, "no picture gfx/beech.gfx beside this description"},
    {"description_beside_a_picture_in_another_case",
     [](const fs::path& g) { write_file(g / "gfx/Gold.txt", crlf("Gold.\n")); },
     "gfx/Gold.txt", 0, Severity::warning, "(gfx/gold.gfx differs in letter case"},
    {"score_below_maximum",
     [](const fs::path& g) { replace_in(g / "int.vor", "\n30\n", "\n40\n"); }, "int.vor", 6,
     Severity::warning, "add up to 30"},
    {"no_saves", [](const fs::path& g) { fs::remove_all(g / "saves"); }, "saves", 0,
     Severity::warning, "no saves folder"},
};

// Adds nothing to the parameterised fixture; it gives these cases a suite name of their own.
class PlantedMistake : public ::testing::TestWithParam<Planted> {};

// Each case runs as a test of its own on its own copy, so no planted mistake can reach another
// case. The path is: copy the fixture, plant, check the folder, look for the wanted finding.
TEST_P(PlantedMistake, GivesItsFinding) {
  const Planted& mistake = GetParam();
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  mistake.plant(game);
  const std::vector<Finding> findings = check_folder(game);
  // Findings carry their file as a normalised string, so the wanted path is put in the same form
  // before the two are compared.
  const std::string file = (game / mistake.file).lexically_normal().string();
  // One match is enough, and the other findings are left open: a single mistake can bring several,
  // such as a renamed block whose old name is still used elsewhere.
  const bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
    return f.file == file && f.line == mistake.line && f.severity == mistake.severity &&
           f.message.find(mistake.says) != std::string::npos;
  });
  // On failure all the findings are printed beside the wanted one, which tells a changed message
  // or a shifted line from a finding that did not come.
  EXPECT_TRUE(found) << "wanted " << file << ":" << mistake.line << " \"" << mistake.says
                     << "\"; got:\n"
                     << findings_text(findings);
}

// The last argument builds each test's name from the case's name. GoogleTest refuses names that
// occur twice or hold characters other than letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cove, PlantedMistake, ::testing::ValuesIn(planted),
                         [](const auto& param) { return std::string(param.param.name); });

// The counterpart of the planted cases: a rule that fires on correct files fails here. Both games
// are read where they lie in the source folder, not from a copy.
TEST(Check, ShippedGamesAreClean) {
  for (const fs::path& game :
       {source_dir() / "games/lighthouse", source_dir() / "tests/games/author_cove/cove"}) {
    // EXPECT rather than ASSERT, so a finding in the first game does not keep the second from
    // being checked.
    EXPECT_EQ(findings_text(check_folder(game)), "") << game;
  }
}

// By file and line, and the findings about the game as a whole (here the score, which the
// misread SCORE line explains) after those about single lines.
TEST(Check, FindingsAreSortedByFileAndLine) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  // The letter O ends the number after its first digit, so this line adds 2 instead of 20. The
  // game's points then come to 30 - 20 + 2 = 12 against a maximum of 30, which is the source of
  // the fourth finding below.
  replace_in(dir / "cove/rooms/cave.rm", "SCORE 20", "SCORE 2O");
  replace_in(dir / "cove/rooms/cave.rm", "%N lamp", "%N Lamp");
  replace_in(dir / "cove/act.vor", "@HELP", "@help");
  const std::vector<Finding> findings = check_folder(dir / "cove");
  // ASSERT, because the iterator arithmetic and back() below need findings to be there. The exact
  // count also shows that the three changes bring one finding each, plus the one about the score.
  ASSERT_EQ(findings.size(), 4u) << findings_text(findings);
  // The last finding is left out of the range: it is about the game as a whole and stands at the
  // end whatever its file and line would say. The mistakes were planted out of order, with the
  // act.vor one last, so the order seen here is made by the check.
  EXPECT_TRUE(std::is_sorted(findings.begin(), findings.end() - 1,
                             [](const Finding& a, const Finding& b) {
                               return a.file != b.file ? a.file < b.file : a.line < b.line;
                             }))
      << findings_text(findings);
  EXPECT_NE(findings.back().message.find("can never be reached"), std::string::npos)
      << findings_text(findings);
}

// Keeps the order of the findings and narrows them to one file. The path is normalised here, so
// callers may pass it as they built it. Tests use this where a finding must be absent, or counted,
// in one file while others may still have some.
std::vector<Finding> findings_in(const std::vector<Finding>& findings, const fs::path& file) {
  std::vector<Finding> in;
  for (const Finding& finding : findings) {
    if (finding.file == file.lexically_normal().string()) in.push_back(finding);
  }
  return in;
}

// Boundaries where one character more or less changes the finding: each case plants a line and
// names a message part that must be there or must not.
struct Boundary {
  // Used as the test's name, under the same limits as the names in the table above.
  const char* name;
  std::function<void(const fs::path& game)> plant;
  const char* file;
  // Looked for in the messages of this file's findings alone; line and severity are not compared,
  // since half the cases are about a finding that must not come.
  const char* says;
  // True if some finding of the file must hold the text, false if none may. A false case lets the
  // file have other findings, but it proves something only as long as the text is still a part of
  // the real message, so a reworded message must be changed here too.
  bool found;
};

// Several cases come in pairs around a limit, and others have their counterpart in the planted
// table above, such as a segment at 639 here and at 640 there.
const Boundary boundaries[] = {
    {"label_of_255_characters",
     [](const fs::path& g) {
       // 5 characters of "TAKE " and 250 X's make exactly 255, which is allowed. The next case has
       // 251 X's, thus 256, and must be found. The @ is not counted in either.
       replace_in(g / "rooms/beach.rm", "@TAKE LAMP", "@TAKE " + std::string(250, 'X'));
     },
     "rooms/beach.rm", "255 characters", false},
    {"label_of_256_characters",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "@TAKE LAMP", "@TAKE " + std::string(251, 'X'));
     },
     "rooms/beach.rm", "255 characters", true},
    {"record_of_19_characters",
     [](const fs::path& g) {
       // The colour alone changes, so the record keeps its 19 characters: 5 times 3 digits and 4
       // blanks. It shows that a well-formed record other than the shipped one passes.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 600 001 009");
     },
     "gfx/cave.gfx", "three-character fields", false},
    {"segment_at_639",
     [](const fs::path& g) {
       // 639 is the last column of the screen and must pass; the text looked for is the one word
       // "screen", which the warning for 640 contains.
       replace_in(g / "gfx/cave.gfx", "041 243 600 001 008", "041 243 639 001 008");
     },
     "gfx/cave.gfx", "screen", false},
    {"description_timer_due_at_99",
     [](const fs::path& g) { replace_in(g / "rooms/beach.rm", "%T 03 TIDE", "%T 99 TIDE"); },
     "rooms/beach.rm", "never fires", false},
    {"timer_due_at_99",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "TIMER 02 DRIP", "TIMER 97 DRIP"); },
     "rooms/cave.rm", "never fires", false},
    {"line_of_80_characters",
     [](const fs::path& g) {
       // The whole line is replaced by one word, so its width is exactly the 80 that fit; the next
       // case has 81.
       replace_in(g / "rooms/beach.rm", "Waves break on the sand. A cave opens to the north.",
                  std::string(80, 'w'));
     },
     "rooms/beach.rm", "characters wide", false},
    {"line_of_81_characters",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "Waves break on the sand. A cave opens to the north.",
                  std::string(81, 'w'));
     },
     "rooms/beach.rm", "characters wide", true},
    {"title_of_70_characters",
     [](const fs::path& g) {
       replace_in(g / "rooms/grotto.rm", "Grotto\n", std::string(70, 'G') + "\n");
     },
     "rooms/grotto.rm", "status line", false},
    {"act_vor_block_all_but_one_room_answer",
     [](const fs::path& g) {
       // The grotto is left without @HELP, so act.vor's block still answers there and has its use.
       for (const char* room : {"beach", "cave"}) {
         replace_in(g / "rooms" / (std::string(room) + ".rm"), "[ACTION]\n",
                    "[ACTION]\n@HELP\nSAY Here?\nEND\n");
       }
     },
     "act.vor", "every room answers", false},
    {"room_timer_set_in_act_vor_with_a_block_in_a_room",
     [](const fs::path& g) { replace_in(g / "act.vor", "@HELP\n", "@HELP\nTIMER 02 TIDE\n"); },
     "act.vor", "no room has a block", false},
    // A room that answers act.vor's label itself means another command by its near miss.
    {"label_one_letter_from_one_the_room_has",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "[TIMER]\n", "@NROTH\nSAY Nor'.\nEND\n[TIMER]\n");
     },
     "rooms/beach.rm", "one letter away", false},
    // The new kinds leave alone what the author meant.
    {"locked_room_left_by_an_open_way_from_inside",
     [](const fs::path& g) {
       // The new room lies behind the grotto: its one way in starts there, so whoever walks back
       // up has already passed the lock. An unguarded GOTO into a locked room is reported only if
       // it can be reached without passing through that room.
       replace_in(g / "rooms/grotto.rm", "[ACTION]\n", "[ACTION]\n@DOWN\nGOTO pool\nEND\n");
       write_file(
           g / "rooms/pool.rm",
           crlf("[KOVARN ROOM]\nPool\n&DESC\nA pool.\n%H\n[ACTION]\n@UP\nGOTO grotto\nEND\n"));
     },
     "rooms/pool.rm", "bypasses", false},
    {"statement_word_as_text",
     [](const fs::path& g) {
       // SAYINGS begins with the letters of SAY and the line ends in WIN, yet neither is a keyword
       // standing as a whole word at the start of the line, so the text is left alone.
       replace_in(g / "rooms/beach.rm", "Waves break on the sand. A cave opens to the north.",
                  "SAYINGS of old sailors are carved in the rock. WIN");
     },
     "rooms/beach.rm", "begins with the statement", false},
    {"two_branches_of_one_test",
     [](const fs::path& g) {
       // The same change as the planted case two_branches_testing_the_same, except that the second
       // test is %N: one of the two pictures is shown, never both.
       replace_in(g / "rooms/cave.rm", "%D cave\n%N lamp\n",
                  "%I lamp\n%D cave\n%N lamp\n%D gold\n%N lamp\n");
     },
     "rooms/cave.rm", "both its branches", false},
    {"picture_with_one_coloured_segment",
     [](const fs::path& g) {
       write_file(g / "gfx/gold.gfx", crlf("200 100 400 100 000\n200 100 200 200 014\n"));
     },
     "gfx/gold.gfx", "drawn in black", false},
    {"stop_all_where_a_room_timer_is_set",
     [](const fs::path& g) {
       // beach.rm sets the room timer TIDE in its description, so DISTIMER ALL has something to
       // stop here.
       replace_in(g / "rooms/beach.rm", "[TIMER]\n", "@REST\nDISTIMER ALL\nEND\n[TIMER]\n");
     },
     "rooms/beach.rm", "DISTIMER ALL", false},
    {"timer_set_by_a_timer_block_due_at_99",
     [](const fs::path& g) {
       // 5, the earliest step at which $GULLS fires, and 94 make 99, the last step a timer can be
       // due at. The planted case uses 96 and goes past it.
       replace_in(g / "act.vor", "Gulls cry overhead.\nEND\n",
                  "Gulls cry overhead.\nTIMER 94 $TERNS\nEND\n&$TERNS\nSAY Terns.\nEND\n");
     },
     "act.vor", "never fires", false},
    {"room_reached_only_through_act_vor",
     [](const fs::path& g) {
       // The way to the vault is written in act.vor and in no room file. A GOTO there must count
       // as leading into a room, or this room would be called unreachable.
       replace_in(g / "act.vor", "@NORTH\n", "@DIVE\nGOTO vault\nEND\n@NORTH\n");
       write_file(g / "rooms/vault.rm",
                  crlf("[KOVARN ROOM]\nVault\n&DESC\nA dry vault.\n%H\n[ACTION]\n"));
     },
     "rooms/vault.rm", "no GOTO or %P leads here", false},
};

// Gives the boundary cases a suite apart from the planted mistakes, since their test has to judge
// absence as well.
class CheckBoundary : public ::testing::TestWithParam<Boundary> {};

// The same path as for the planted mistakes, but the findings are narrowed to the case's file
// first, and the result is compared with the wanted answer rather than always expected to be true.
TEST_P(CheckBoundary, FindsOnlyPastTheLimit) {
  const Boundary& boundary = GetParam();
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  boundary.plant(game);
  const std::vector<Finding> findings = findings_in(check_folder(game), game / boundary.file);
  const bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
    return f.message.find(boundary.says) != std::string::npos;
  });
  // Comparing the two flags covers both directions: a limit that is too strict fails the cases
  // below it, and one that is too loose fails those above.
  EXPECT_EQ(found, boundary.found) << findings_text(findings);
}

INSTANTIATE_TEST_SUITE_P(Cove, CheckBoundary, ::testing::ValuesIn(boundaries),
                         [](const auto& param) { return std::string(param.param.name); });

// Lines that check must read exactly as kovarn does, one character either way: each case plants
// a line and says whether the finding is there, at its line (0: anywhere in the file). A case
// with no text to find wants the file to have no finding at all.
struct AsKovarnReads {
  // This type holds what Planted and Boundary each lack: a line together with the choice between
  // present and absent.
  const char* name;
  std::function<void(const fs::path& game)> plant;
  const char* file;
  int line;
  // A std::string and not a const char*, because some cases build the text they look for, such as
  // a word of 80 letters.
  std::string says;
  // Not looked at when says is empty; such a case wants no finding in the file, whatever is
  // written here.
  bool found;
};

// Lines of n full rows of the text window, 80 characters each.
std::string full_rows(int n) {
  // 79 equal letters and a full stop make a row of exactly 80 characters, the width of the window.
  // The width matters: it must count as one row and not as one full row with an empty one after
  // it. The letter goes on with each row, from a to z and round again, which keeps neighbouring
  // rows different.
  std::string rows;
  for (int i = 0; i < n; ++i) rows += std::string(79, static_cast<char>('a' + i % 26)) + ".\n";
  return rows;
}

// The keyword and its blank are not part of the text shown, so the 80th character shown is the
// last w. What a case puts after it decides the outcome: " tie" lets the line wrap between two
// words, "tie" makes one word of 83 letters that has to be cut.
const std::string word_of_80 = "SAY " + std::string(80, 'w');

// The first two cases plant the same line and look at it from both sides: the warning about
// wrapping must come, and the one about a cut word must not.
const AsKovarnReads as_kovarn_reads[] = {
    // The 80th character ends a word: the window wraps between two words.
    {"say_wrapped_after_a_whole_word",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", word_of_80 + " tie"); },
     "rooms/cave.rm", 26, "kovarn wraps it after its 80th character (break", true},
    {"say_wrapped_after_a_whole_word_is_not_cut",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", word_of_80 + " tie"); },
     "rooms/cave.rm", 26, "in the middle of the word", false},
    {"say_wrapped_inside_a_word",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SAY You tie", word_of_80 + "tie"); },
     "rooms/cave.rm", 26, "in the middle of the word \"" + std::string(80, 'w') + "tie", true},
    // Eleven rows fill the window above the empty line and the prompt that follow a
    // description; a line of 80 characters is one row. After a pause the eleven rows start
    // again, and "Press any key..." may scroll away.
    {"description_of_full_rows_that_fills_the_window",
     [](const fs::path& g) {
       replace_in(g / "rooms/grotto.rm", "A tiny grotto under the cave.\n", full_rows(11));
     },
     "rooms/grotto.rm", 0, "rows of the text window", false},
    {"description_of_full_rows_one_too_many",
     [](const fs::path& g) {
       replace_in(g / "rooms/grotto.rm", "A tiny grotto under the cave.\n", full_rows(12));
     },
     "rooms/grotto.rm", 16, "takes 12 rows of the text window, which shows 11", true},
    {"description_that_fills_the_window_after_a_pause",
     [](const fs::path& g) {
       // Eleven rows, a pause and eleven rows again: 22 in all, but the count starts anew after
       // %S, so neither part is too tall.
       replace_in(g / "rooms/grotto.rm", "A tiny grotto under the cave.\n",
                  full_rows(11) + "%S\n" + full_rows(11));
     },
     "rooms/grotto.rm", 0, "rows of the text window", false},
    {"description_one_row_too_many_after_a_pause",
     [](const fs::path& g) {
       replace_in(g / "rooms/grotto.rm", "A tiny grotto under the cave.\n",
                  full_rows(11) + "%S\n" + full_rows(12));
     },
     "rooms/grotto.rm", 28, "takes 12 rows", true},
    {"score_of_a_point_alone",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "SCORE 20", "SCORE ."); },
     "rooms/cave.rm", 19, "the points \".\" are not a number: kovarn adds 0", true},
    {"comment_in_utf8",
     [](const fs::path& g) {
       replace_in(g / "rooms/beach.rm", "%I lamp\n", "%I lamp\n# caf\xC3\xA9 \xE2\x80\x99\n");
     },
     "rooms/beach.rm", 0, "", false},
    {"chkitem_2",
     [](const fs::path& g) {
       replace_in(g / "rooms/cave.rm", "CHKITEM 0 lamp\nEND", "CHKITEM 2 lamp\nEND");
     },
     "rooms/cave.rm", 16, "CHKITEM 2 repeats the condition of the CHKITEM before it", true},
    {"indented_timer_label",
     [](const fs::path& g) { replace_in(g / "rooms/cave.rm", "&DRIP\n", "&DRIP\n  &LATE\n"); },
     "rooms/cave.rm", 35, "begins with 2 blanks: a label must begin in column 1", true},
};

// A suite apart, because its cases may also ask for a file with no findings.
class CheckAsKovarnReads : public ::testing::TestWithParam<AsKovarnReads> {};

// Plants the case in a fresh copy and then takes one of two paths: a case without text compares
// the whole list with nothing, and one with text looks for it at its line.
TEST_P(CheckAsKovarnReads, FindsWhatKovarnDoes) {
  const AsKovarnReads& c = GetParam();
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  c.plant(game);
  const std::vector<Finding> findings = findings_in(check_folder(game), game / c.file);
  // This has to come first: every message contains the empty string, so the search below would
  // match any finding of the file.
  if (c.says.empty()) {
    EXPECT_EQ(findings_text(findings), "");
    return;
  }
  const bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
    return (c.line == 0 || f.line == c.line) && f.message.find(c.says) != std::string::npos;
  });
  EXPECT_EQ(found, c.found) << findings_text(findings);
}

INSTANTIATE_TEST_SUITE_P(Cove, CheckAsKovarnReads, ::testing::ValuesIn(as_kovarn_reads),
                         [](const auto& param) { return std::string(param.param.name); });

// More bad records of one kind than the fold limit: the first few, then one note counting the
// rest, at the last one shown.
TEST(Check, FoldsRepeatedFindingsOfOneKind) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  std::string records;
  // Five records more than the number kept, all with the same mistake. The loop takes its limit
  // from FindingList, so the test still holds if that number changes.
  for (int i = 0; i < FindingList::kept_of_a_kind + 5; ++i) records += "41 243 600 1 8\n";
  write_file(game / "gfx/cave.gfx", crlf(records));
  const std::vector<Finding> findings = findings_in(check_folder(game), game / "gfx/cave.gfx");
  // The kept findings and one note. The cast avoids comparing a signed constant with the vector's
  // unsigned size, and ASSERT guards the indexing below.
  ASSERT_EQ(findings.size(), static_cast<std::size_t>(FindingList::kept_of_a_kind) + 1)
      << findings_text(findings);
  for (int i = 0; i < FindingList::kept_of_a_kind; ++i) {
    // Each record is one line of the file, so the finding at index i must be for line i + 1: the
    // first ones are kept, in order, with none left out.
    EXPECT_EQ(findings[i].line, i + 1);
    EXPECT_EQ(findings[i].severity, Severity::error);
  }
  const Finding& fold = findings.back();
  EXPECT_EQ(fold.severity, Severity::note);
  // The note stands at the line of the last finding shown, so it sorts right after it and not at
  // the end of the file.
  EXPECT_EQ(fold.line, FindingList::kept_of_a_kind);
  EXPECT_EQ(fold.message, "... and 5 more like it in this file");
}

// The cause first: a byte-order mark before the room marker of cave.rm explains the marker
// error and the GOTOs to the room elsewhere; they follow it as notes and nothing comes first.
TEST(Check, PutsTheCauseFirstAndWhatFollowsUnderIt) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  // One change that breaks the marker of cave.rm, and with it each GOTO that leads to this room.
  // The shipped game has no findings, so all that is found below comes from these three bytes.
  write_file(game / "rooms/cave.rm", "\xEF\xBB\xBF" + read_file(game / "rooms/cave.rm"));
  const std::vector<Finding> findings = check_folder(game);
  ASSERT_FALSE(findings.empty());
  const std::string cave = (game / "rooms/cave.rm").lexically_normal().string();
  EXPECT_EQ(findings[0].file, cave) << findings_text(findings);
  EXPECT_EQ(findings[0].severity, Severity::error);
  EXPECT_NE(findings[0].message.find("byte-order mark"), std::string::npos);
  // Starts at 1, after the cause. Whatever follows from it must have been lowered to a note,
  // although some of these would be errors if they stood alone.
  for (std::size_t i = 1; i < findings.size(); ++i) {
    EXPECT_EQ(findings[i].severity, Severity::note) << findings_text(findings);
    // No message may quote the line with the raw bytes in front of its bracket, where a reader
    // would not see them.
    EXPECT_EQ(findings[i].message.find("\xEF\xBB\xBF["), std::string::npos);
  }
  const std::string text = findings_text(findings);
  // The later findings name the file and line of the cause, so a reader who meets one of them
  // first is sent back to the right place.
  EXPECT_NE(text.find("may follow from " + cave + ":1: the first line that is not a comment"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("rooms/beach.rm:19: note: may follow from"), std::string::npos) << text;
}

// An LF-only room is one line for kovarn: its own error comes before the findings elsewhere that
// it explains (a room reached only through it).
TEST(Check, PutsAnLfOnlyFileFirst) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  std::string cave = read_file(game / "rooms/cave.rm");
  // Each LF stays, so the file looks the same in many editors. The other lines of the room are
  // lost to kovarn with it, among them the GOTO that leads on to the grotto.
  std::erase(cave, '\r');
  write_file(game / "rooms/cave.rm", cave);
  const std::vector<Finding> findings = check_folder(game);
  ASSERT_FALSE(findings.empty());
  EXPECT_NE(findings[0].message.find("LF-only line ends"), std::string::npos)
      << findings_text(findings);
  // As in the test above, one error and nothing but notes after it; otherwise an author would look
  // for a mistake in grotto.rm, which is unchanged.
  for (std::size_t i = 1; i < findings.size(); ++i) {
    EXPECT_EQ(findings[i].severity, Severity::note) << findings_text(findings);
  }
}

// Invisible characters are named, never printed raw.
TEST(Check, NamesInvisibleCharacters) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  // The tab becomes part of the room's name, so the GOTO leads to a room that does not exist and
  // the message has to quote the name.
  replace_in(game / "rooms/cave.rm", "GOTO grotto", "GOTO grotto\t");
  const std::string text = findings_text(check_folder(game));
  EXPECT_NE(text.find("\"grotto<a tab>\""), std::string::npos) << text;
  // Looks through the formatted text of all findings, so that no other message prints the tab
  // either.
  EXPECT_EQ(text.find('\t'), std::string::npos) << text;
}

// A finding about one column says which: the separator of SAYING, the first byte of a UTF-8
// character, the 81st column of a wide line.
TEST(Check, GivesTheColumnWhereTheRuleIsAboutOne) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  // The three changes touch different lines and keep the line counts, so the numbers 26, 5 and 15
  // below are those of the shipped files.
  replace_in(game / "rooms/cave.rm", "SAY You tie", "SAYING You tie");
  // The literal is cut after \xA9 because a hex escape takes as many hex digits as follow it, and
  // the a of "ak" is one. "Waves br" is 8 characters, so the letter's first byte is in column 9.
  replace_in(game / "rooms/beach.rm", "Waves break",
             "Waves br\xC3\xA9"
             "ak");
  replace_in(game / "rooms/cave.rm", "SAY It is too dark to find anything.",
             "SAY " + std::string(85, 'x'));
  const std::string text = findings_text(check_folder(game));
  const std::string g = game.lexically_normal().string();
  EXPECT_NE(text.find(g + "/rooms/cave.rm:26:4: error: column 4 of SAY"), std::string::npos)
      << text;
  EXPECT_NE(text.find(g + "/rooms/beach.rm:5:9: error: \"br\xC3\xA9"
                          "ak\""),
            std::string::npos)
      << text;
  // The two 85s are different things. The column counts the whole line: 4 for "SAY " and then the
  // 81st character of the text, the first past the width. The width in the message counts the text
  // alone, the 85 x's planted above.
  EXPECT_NE(text.find(g + "/rooms/cave.rm:15:85: warning: this text is 85"), std::string::npos)
      << text;
}

// Many pictures without a description are one note for the game, with their count and the first
// names; a single one stays a note at its picture.
TEST(Check, FoldsThePicturesWithoutADescriptionIntoOneNote) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  // These three are shown by the game already and lose their descriptions; x1 and x2 are new and
  // never had one. Together they make the 5 of the message.
  for (const char* name : {"beach", "cave", "gold"})
    fs::remove(game / "gfx" / (std::string(name) + ".txt"));
  for (const char* name : {"x1", "x2"}) {
    write_file(game / "gfx" / (std::string(name) + ".gfx"), crlf("100 010 300 200 007\n"));
  }
  // The count is of pictures shown, so the two new ones need a LOADDRAW to be included.
  replace_in(game / "rooms/cave.rm", "LOADDRAW gold\n",
             "LOADDRAW gold\nLOADDRAW x1\nLOADDRAW x2\n");
  std::vector<Finding> notes;
  for (const Finding& finding : check_folder(game)) {
    if (finding.message.find("no description") != std::string::npos) notes.push_back(finding);
  }
  ASSERT_EQ(notes.size(), 1u) << findings_text(notes);
  // The one note belongs to no single picture: its file is the gfx folder and its line is 0.
  EXPECT_EQ(notes[0].file, (game / "gfx").lexically_normal().string());
  EXPECT_EQ(notes[0].line, 0);
  EXPECT_EQ(notes[0].severity, Severity::note);
  // Three names and "2 more" add up to 5. The names come in alphabetical order, not in the order
  // in which the rooms show them.
  EXPECT_NE(notes[0].message.find("5 pictures shown have no description (gfx/beach.txt, "
                                  "gfx/cave.txt, gfx/gold.txt and 2 more)"),
            std::string::npos)
      << notes[0].message;
}

// Counts are said with the word for one thing where there is one.
TEST(Check, CountsSayOneThingInTheSingular) {
  // Without a third argument the plural is made with an s, and 0 takes the plural. The cases after
  // these pass their own plural, since there both the noun and its verb change.
  EXPECT_EQ(counted(0, "room"), "0 rooms");
  EXPECT_EQ(counted(1, "room"), "1 room");
  EXPECT_EQ(counted(2, "more finding that follows", "more findings that follow"),
            "2 more findings that follow");
  EXPECT_EQ(counted(1, "more finding that follows", "more findings that follow"),
            "1 more finding that follows");
  TempDir dir;
  // ASSERT, because the check below needs the game that new has made. The new game has one room
  // and one picture, which puts the singular into the summary.
  ASSERT_EQ(run_author(dir.path(), {"new", "meadow"}).status, 0);
  const RunResult run = run_author(dir.path(), {"check", "-v", "meadow"});
  EXPECT_TRUE(run.transcript.ends_with(" (1 room, 1 picture)\n")) << run.transcript;
  // rfind with start 0 can match at the beginning alone, so this asks whether the transcript
  // starts with the text: any finding listed before the summary makes it fail.
  EXPECT_EQ(run.transcript.rfind("meadow: 0 errors, 0 warnings, 0 notes;", 0), 0u)
      << run.transcript;
}

// A missing picture that a timer's block shows, or a missing room a command leads to, is one
// finding, at the line that names it: the search's failure where play reaches it is not
// reported again (with or without --fix).
TEST(Check, AFaultPlayMeetsIsReportedOnce) {
  // The type needs no name, since the table is used in this test alone. Each case is one fault
  // that both the reading of the files and the search through play can meet.
  const struct {
    const char* name;
    // These strings are written to the file as they are, without crlf, so each line carries its
    // own CR LF.
    std::string before, added, after;  // added to rooms/start.rm before the text before
    const char* message;               // what kovarn prints, in both findings
  } cases[] = {
      {"picture shown by a timer", "%I map\r\n", "%T 02 DARK\r\n",
       "&DARK\r\nLOADDRAW night\r\n"
       "SAY Night falls.\r\nEND\r\n",
       "meadow/gfx/night not found."},
      {"room a command leads to", "SAY The path is not written yet", "GOTO wood\r\n", "",
       "Room wood not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(run_author(dir.path(), {"new", "meadow"}).status, 0);
    const fs::path room = dir / "meadow/rooms/start.rm";
    std::string text = read_file(room);
    // Replacing 0 characters inserts: added goes in front of before, which stays. If the new
    // game's room no longer holds that text, find gives npos and replace throws, so the test fails
    // here and not with a puzzling count below.
    text.replace(text.find(c.before), 0, c.added);
    write_file(room, text + c.after);
    // Both runs use the same folder, the plain one first. Neither fault is one that --fix can
    // mend, so the second run must end in the same way, with status 1 and a single report.
    for (const bool fix : {false, true}) {
      std::vector<std::string> args = {"check", "meadow"};
      // The option goes between the command and the game's name: check --fix meadow.
      if (fix) args.insert(args.begin() + 1, "--fix");
      const RunResult run = run_author(dir.path(), args);
      EXPECT_EQ(run.status, 1);
      std::size_t reports = 0;
      // Goes on one character after each hit, so every occurrence is counted. Without the rule
      // under test there would be two, one from the line in the file and one from the place where
      // play fails.
      for (std::size_t at = run.transcript.find(c.message); at != std::string::npos;
           at = run.transcript.find(c.message, at + 1)) {
        ++reports;
      }
      EXPECT_EQ(reports, 1u) << run.transcript;
      // The single report must be the one that names the room's file, where the author can mend
      // it.
      EXPECT_NE(run.transcript.find("meadow/rooms/start.rm:"), std::string::npos) << run.transcript;
    }
  }
}

// A game that cannot be played at all is not called explored, by check or by explore.
TEST(Check, AGameThatCannotBePlayedIsNotCalledExplored) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  // Without its header file the folder cannot be started as a game, so there is nothing for the
  // search to walk through.
  fs::remove(dir / "cove/int.vor");
  for (const char* command : {"check", "explore"}) {
    SCOPED_TRACE(command);
    const RunResult run = run_author(dir.path(), {command, "cove"});
    EXPECT_EQ(run.status, 1);
    // The transcript must end with this, so no summary may follow that would let a reader think
    // the game had been searched. Both commands share the wording and the status 1.
    EXPECT_TRUE(run.transcript.ends_with("not explored: the game cannot be played\n"))
        << run.transcript;
  }
}

TEST(Check, SummaryCountsEachSeverity) {
  // Made by hand, without a game, so the counts and the form are tested apart from the rules. The
  // severity without a finding is still named, as 0 warnings.
  const std::vector<Finding> findings = {
      {"a", 1, Severity::error, "x"}, {"a", 2, Severity::note, "y"}, {"a", 3, Severity::note, "z"}};
  EXPECT_EQ(summary_line(findings), "1 error, 0 warnings, 2 notes");
  // The fifth value is the column, shown between line and severity. The table above leaves it out,
  // which is allowed since it is the last one.
  EXPECT_EQ(format_finding({"f", 4, Severity::warning, "m", 7}), "f:4:7: warning: m");
}

// Each mechanical kind of mistake, planted alone, is mended by --fix into the file shown, and
// the change is said at its line.
struct Mend {
  // Names the test, and also selects the two cases that are planted in a way of their own, so
  // renaming one of those means changing the test body too.
  const char* name;
  const char* file;
  // Given to replace_in, so from is the shipped text and to is the mistake. The mend has to lead
  // back from to to from.
  std::string from, to;  // a part of the file (LF written, CR LF compared), before and after
  // Begins with the line number and is compared in full, not as a part, so the wording here must
  // follow that of fix_game to the letter.
  const char* says;      // the change as --fix lists it, after "PATH:"
  bool raw = false;      // from and to are the whole file, bytes as they are
};

const Mend mends[] = {
    {"byte_order_mark", "rooms/grotto.rm", "[KOVARN ROOM]", "\xEF\xBB\xBF[KOVARN ROOM]",
     "1: fixed: byte-order mark removed"},
    {"tab_before_statement", "rooms/cave.rm", "SAY You tie", "\tSAY You tie",
     "26: fixed: a tab before SAY removed"},
    {"blanks_before_label", "rooms/cave.rm", "@DOWN", "  @DOWN",
     "29: fixed: 2 blanks before @DOWN removed"},
    {"blanks_after_label", "rooms/beach.rm", "@TAKE LAMP\n", "@TAKE LAMP  \n",
     "11: fixed: blanks around the label @TAKE LAMP removed"},
    {"blanks_around_marker", "rooms/beach.rm", "[KOVARN ROOM]\n", " [KOVARN ROOM] \n",
     "1: fixed: blanks around the marker [KOVARN ROOM] removed"},
    {"blanks_after_section", "rooms/grotto.rm", "[ACTION]\n", "[ACTION] \n",
     "7: fixed: blanks after [ACTION] removed"},
    {"blanks_after_room_name", "rooms/cave.rm", "GOTO grotto\n", "GOTO grotto \n",
     "31: fixed: blanks around the room name grotto removed"},
    {"blanks_after_starting_room", "int.vor", "dock\n", "dock \n",
     "4: fixed: blanks around the room name dock removed"},
    {"blanks_after_picture_name", "rooms/beach.rm", "%D beach\n", "%D beach \n",
     "4: fixed: blanks around the picture name beach removed"},
    {"blank_drawing_line", "gfx/cave.gfx", "041 243 600 001 008\n", "041 243 600 001 008\n\n",
     "3: fixed: blank line removed (a drawing reads it as a black point)"},
    {"utf8_text", "rooms/beach.rm", "A cave \x82", "A cave \xC3\xA9",
     "5: fixed: UTF-8 characters turned into code page 437"},
};

class FixMend : public ::testing::TestWithParam<Mend> {};

// For a mechanical mistake the right result is known: the shipped file. The test spoils a copy,
// runs the fix and compares both the list of changes and the bytes of the file.
TEST_P(FixMend, MendsTheFileAndSaysSo) {
  const Mend& mend = GetParam();
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  const fs::path file = game / mend.file;
  if (std::string(mend.name) == "utf8_text") {
    // This case and the next do not use from and to of their table entries. Here the UTF-8 letter
    // is added after the words, because the shipped text does not hold it.
    replace_in(file, "A cave", "A cave \xC3\xA9");  // what the mend turns, and what it leaves
  } else if (std::string(mend.name) == "byte_order_mark") {
    write_file(file, "\xEF\xBB\xBF" + read_file(file));
  } else {
    replace_in(file, mend.from, mend.to);
  }
  // Read from the source folder, not from the copy, which is already spoilt by now.
  std::string wanted = read_file(source_dir() / "tests/games/author_cove/cove" / mend.file);
  if (std::string(mend.name) == "utf8_text") {
    // The one case whose result differs from the shipped file: the letter stays, turned from its
    // two UTF-8 bytes into the single byte 82 of code page 437. 6 is the length of "A cave".
    wanted.replace(wanted.find("A cave"), 6, "A cave \x82");
  }
  const FixResult fixed = fix_game(read_game(game));
  ASSERT_TRUE(fixed.failures.empty());
  std::string changes;
  for (const std::string& change : fixed.changes) changes += change + "\n";
  // The whole list is compared, so a second change, or a change to another file, fails the test as
  // well.
  EXPECT_EQ(changes, file.lexically_normal().string() + ":" + mend.says + "\n");
  EXPECT_EQ(read_file(file), wanted);
}

INSTANTIATE_TEST_SUITE_P(Cove, FixMend, ::testing::ValuesIn(mends),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Check, FixSaysWhichCharactersItCouldNotTurn) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  // Two foreign characters on one line: code page 437 has the letter but not the curly apostrophe,
  // so the fix can do half of the work.
  replace_in(game / "rooms/beach.rm", "A cave", "The cave\xE2\x80\x99s mouth, caf\xC3\xA9");
  const FixResult fixed = fix_game(read_game(game));
  std::string changes;
  for (const std::string& change : fixed.changes) changes += change + "\n";
  const std::string at = (game / "rooms/beach.rm").lexically_normal().string() + ":5: fixed: ";
  EXPECT_EQ(changes, at + "UTF-8 characters turned into code page 437\n" + at +
                         "not turned, since code page 437 lacks them (write them another way): "
                         "\xE2\x80\x99\n");
  // The file holds both now: the apostrophe still in its three UTF-8 bytes, the letter as the byte
  // 82.
  EXPECT_NE(read_file(game / "rooms/beach.rm").find("The cave\xE2\x80\x99s mouth, caf\x82"),
            std::string::npos);
}

// A line whose only foreign characters have no code page 437 form is said, and its file is not
// rewritten.
TEST(Check, FixLeavesAFileAloneWhenNoCharacterCanBeTurned) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path beach = dir / "cove/rooms/beach.rm";
  replace_in(beach, "A cave", "The cave\xE2\x80\x99s mouth");
  // Taken after the mistake is planted, so it is the time of the spoilt file. The bytes alone
  // could not show a rewrite with the same content.
  const auto before = fs::last_write_time(beach);
  const std::string bytes = read_file(beach);
  const FixResult fixed = fix_game(read_game(dir / "cove"));
  // ASSERT before the first change is read. One entry is wanted: the remark about the character,
  // with no claim that something was turned.
  ASSERT_EQ(fixed.changes.size(), 1u);
  EXPECT_NE(fixed.changes[0].find("not turned"), std::string::npos) << fixed.changes[0];
  EXPECT_EQ(read_file(beach), bytes);
  EXPECT_EQ(fs::last_write_time(beach), before);
}

// --fix mends line ends, blanks after END and %H and unpadded records, and nothing else; the
// mended game is clean again.
TEST(Check, FixMendsWhatIsMechanical) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path game = dir / "cove";
  // Four kinds of mistake are planted in four files, so that one run of the fix has to deal with
  // them together.
  std::string header = read_file(game / "int.vor");
  std::erase(header, '\r');
  write_file(game / "int.vor", header);
  replace_in(game / "rooms/beach.rm", "%H\n", "%H  \n");
  replace_in(game / "act.vor", "overhead.\nEND\n", "overhead.\nEND \n");
  replace_in(game / "gfx/cave.gfx", "041 243 600 001 008", "41 243 600 1 8");
  // Kept from a file that gets no mistake, to show below that the fix leaves its bytes alone.
  const std::string grotto = read_file(game / "rooms/grotto.rm");

  const FixResult fixed = fix_game(read_game(game));
  EXPECT_TRUE(fixed.failures.empty());
  std::string changes;
  for (const std::string& change : fixed.changes) changes += change + "\n";
  const std::string g = game.string();
  // The list fixes the order too: the header, act.vor, the rooms, the pictures. The 6 line ends
  // are the whole of int.vor, which is said once for the file and so carries no line number, while
  // the others name theirs.
  EXPECT_EQ(changes,
            g + "/int.vor: fixed: 6 line ends made CR LF\n" + g +
                "/act.vor:11: fixed: blanks after END removed\n" + g +
                "/rooms/beach.rm:9: fixed: blanks after %H removed\n" + g +
                "/gfx/cave.gfx:2: fixed: record 41 243 600 1 8 padded to 041 243 600 001 008\n");
  EXPECT_EQ(read_file(game / "int.vor"),
            read_file(source_dir() / "tests/games/author_cove/cove/int.vor"));
  EXPECT_EQ(read_file(game / "rooms/grotto.rm"), grotto);
  // Goes from the fix back to the check: what is mended must also be enough for the rules, and the
  // mend may not bring a finding of its own.
  EXPECT_EQ(findings_text(check_folder(game)), "");
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    // No file with .fixing in its name may be left behind in the game's folder or below it once
    // the fix is done.
    EXPECT_EQ(entry.path().string().find(".fixing"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace kovarn::author
