// The text of every game file: its line ends and a Ctrl-Z that cuts it short.
#include "author/checks.h"

namespace kovarn::author {

namespace {

// Line ends and Ctrl-Z. An LF-only file is one line for kovarn: that is the cause of whatever
// else looks wrong in it.
void check_line_ends(const SourceFile& file, std::string_view what, FindingList& findings) {
  if (file.lf_only()) {
    findings.add_cause(
        file.shown,
        finding_at(file, 0, Severity::error,
                   "LF-only line ends: kovarn ends lines at CR, so it reads this whole file as "
                   "one line" +
                       std::string(what) + "; save it with CR LF line ends (check --fix does)"));
    return;
  }
  if (file.lf_ends > 0) {
    findings.add({file.shown, file.first_lf_line, Severity::error,
                  "this line ends with a LF alone: kovarn joins it to the next line (a LF alone "
                  "ends " +
                      std::to_string(file.lf_ends) +
                      " lines of the file); use CR LF line ends (check --fix does)"});
  }
  if (file.text_after_ctrl_z) {
    findings.add({file.shown, file.ctrl_z_line, Severity::error,
                  "a Ctrl-Z (byte 26) ends the file here for kovarn: nothing after it is ever "
                  "read"});
  }
}

}  // namespace

void check_text(const GameModel& game, const GameFacts&, FindingList& findings) {
  const std::string& name = game.name;
  if (game.header) {
    check_line_ends(*game.header,
                    " (a header after a comment line gives \"Game " + name +
                        " not found.\", any other \"Game not recognized.\")",
                    findings);
  }
  if (game.actions) {
    check_line_ends(game.actions->source, " (no command of act.vor is ever found)", findings);
  }
  for (const auto& [room_name, room] : game.rooms) {
    check_line_ends(room.source, " (kovarn ends with \"Room " + room_name + " not found.\")",
                    findings);
  }
  for (const auto& [picture_name, picture] : game.pictures) {
    if (picture) check_line_ends(*picture, " and draws it as one garbled record", findings);
  }
}

}  // namespace kovarn::author
