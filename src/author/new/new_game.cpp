// The files of a new game.
#include "author/new/new_game.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "files/file_writes.h"
#include "files/folders.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Makes a new game folder from texts held in the program and describes the result. make_new_game
// checks the name, refuses a path that exists, makes the subfolders and writes what game_files
// returns, each text passed through crlf; new_game_report then turns the list of written files
// into a message with the next commands. The texts are kept with plain line feeds and crlf puts a
// carriage return before each one, so a text that already had CR LF would get a second CR.
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Turns underscores into spaces and raises a first letter from a to z by the ASCII distance of 32:
// old_mill becomes "Old mill". A name that starts with a digit keeps it.
std::string title_of(const std::string& name) {
  std::string title = name;
  std::replace(title.begin(), title.end(), '_', ' ');
  if (!title.empty() && title.front() >= 'a' && title.front() <= 'z') title.front() -= 'a' - 'A';
  return title;
}

// The commands given to kovarn-author name the folder as new was given it.
std::vector<std::pair<std::string, std::string>> game_files(const std::string& name,
                                                            const std::string& folder) {
  // The header and the walkthrough's expected loading message share this title. The walkthrough
  // also quotes the room's title, its replies, the HELP text and the score 10/10, so a change to
  // one of these texts needs the same change there.
  const std::string title = title_of(name);
  return {
      {"int.vor",
       "# " + title +
           ": the game header. Its first five lines that are not comments are the\n"
           "# marker, the title, the starting room, the prompt prefix and the maximum score.\n"
           "[KOVARN]\n" +
           title + "\nstart\n\n10\n"},
      {"rooms/start.rm",
       "[KOVARN ROOM]\n"
       "The Clearing\n"
       "# Lines between the title and &DESC are never shown: notes for yourself.\n"
       "&DESC\n"
       "%D start\n"
       "You stand in a clearing under a wide evening sky. A path leads north.\n"
       "%I map\n"
       "A folded map lies in the grass.\n"
       "%H\n"
       "[ACTION]\n"
       "@NORTH\n"
       "SAY The path is not written yet: add a room and GOTO it.\n"
       "END\n"
       "@TAKE MAP\n"
       "CHKITEM 0 map\n"
       "SCORE 10\n"
       "ITEM map\n"
       "You pick up the map.\n"
       "You have the map already.\n"
       "END\n"
       "@READ MAP\n"
       "CHKITEM 0 map\n"
       "SAY You have no map.\n"
       "CHKITEM 0 map\n"
       "END\n"
       "SAY The map shows the way home. You are done here!\n"
       "WIN\n"
       "END\n"
       "[TIMER]\n"},
      {"act.vor",
       "# Commands that work in every room; a room's own blocks come first.\n"
       "@HELP\n"
       "SAY Type what you want to do: NORTH, TAKE MAP, READ MAP. LOOK describes the place\n"
       "SAY again, INV lists what you carry, SAVE name and LOAD name keep a game, QUIT ends.\n"
       "END\n"
       "[TIMER]\n"},
      {"gfx/start.gfx",
       "041 170 600 170 002\n"
       "041 171 600 171 002\n"
       "300 243 320 171 006\n"
       "340 243 322 171 006\n"
       "100 060 140 060 014\n"
       "100 060 100 100 014\n"
       "140 060 140 100 014\n"
       "100 100 140 100 014\n"},
      {"gfx/start.txt",
       "A green horizon under a yellow sun, and a brown path running away into the "
       "distance.\n"},
      {"saves/.keep", ""},
      {"tests/" + name + "_win.txt",
       "# Win " + title + ": take the map and read it. Run with: kovarn-author test " + folder +
           "/tests\n"
           "= What game should I load?\n"
           "> " +
           name +
           "\n"
           "= `" +
           title +
           "` loaded successfully.\n"
           "+\n"
           "= The Clearing\n"
           "picture start\n"
           "> help\n"
           "= Type what you want to do\n"
           "> take map\n"
           "= You pick up the map.\n"
           "status The Clearing 10/10\n"
           "inventory map\n"
           "> take map\n"
           "= You have the map already.\n"
           "> read map\n"
           "~ won the game in [0-9]+ steps\n"
           "> n\n"
           "exit 0\n"},
  };
}

}  // namespace

// The name and the existing path are checked before the first write, so a refusal there leaves the
// disk as it was. A failure after that leaves in place what was already made.
NewGame make_new_game(const fs::path& folder) {
  NewGame made;
  // Returns a copy of made, so files already listed stay in the result beside the failure.
  auto failed = [&made](std::string failure) {
    made.failure = std::move(failure);
    return made;
  };
  const fs::path normal = folder_path(folder);
  const std::string name = normal.filename().string();
  // all_of is true for an empty range, hence the separate test for an empty name. cave_2 passes;
  // Cave_2 and cave-2 do not.
  const bool good_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!good_name || name == "quit") {
    return failed("the game's name " + name +
                  " must be lower-case letters, digits and _ (and not quit): it is the folder the "
                  "player types at the game prompt");
  }
  std::error_code error;
  // Whatever stands at the path counts, even an empty folder, so the writes below never replace an
  // earlier game's files.
  if (fs::exists(normal, error)) return failed(normal.string() + " exists already");
  // These must exist before the files that go into them. No other step makes the game folder
  // itself, so it comes into being as the parent of the first one.
  for (const char* sub : {"rooms", "gfx", "saves", "tests"}) {
    error = make_folders(normal / sub);
    if (error) return failed("cannot make " + (normal / sub).string() + ": " + error.message());
  }
  for (const auto& [file, text] : game_files(name, normal.generic_string())) {
    const fs::path path = normal / file;
    fs::path scratch = path;
    // Appended to the full name, so start.gfx and start.txt get scratch names of their own,
    // start.gfx.part and start.txt.part.
    scratch += ".part";
    if (!replace_file(path, scratch, crlf(text))) return failed("cannot write " + path.string());
    // Listed only once written, which keeps the report to files that are really there.
    made.made.push_back(path);
  }
  return made;
}

// Passes the folder through folder_path just as make_new_game does, so the name and the commands
// shown agree with the folder made.
std::string new_game_report(const fs::path& folder, const NewGame& game) {
  const fs::path normal = folder_path(folder);
  const std::string shown = normal.generic_string();
  std::string report = "Made the game " + normal.filename().string() + " in " + shown + "/:\n";
  for (const fs::path& file : game.made) report += "  " + file.generic_string() + "\n";
  const std::vector<std::pair<std::string, std::string>> next = {
      {"kovarn-author check " + shown, "every mistake it can see"},
      {"kovarn-author test " + shown + "/tests", "replay its walkthrough"},
      {"kovarn-author record " + shown + " " + shown + "/tests/play.txt",
       "play it, and keep what you played as a walkthrough"},
  };
  // The longest command sets the column where the notes start. For a shown path of 4 characters
  // the commands take 24, 29 and 45, so the first is padded with 21 spaces and the last with none.
  std::size_t width = 0;
  for (const auto& [command, what] : next) width = std::max(width, command.size());
  report += "Next:\n";
  for (const auto& [command, what] : next) {
    report += "  " + command + std::string(width - command.size(), ' ') + "   # " + what + "\n";
  }
  return report;
}

}  // namespace kovarn::author
