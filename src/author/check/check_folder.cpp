// The folder's entries listed by the folder rule, each refused one a finding.
#include "author/check/check_folder.h"

#include <filesystem>

#include "files/game_folder.h"

namespace kovarn::author {

namespace {

// What kovarn does with such an entry and how to mend it.
std::string consequence(EntryFault fault) {
  // There is no default case, so a compiler can warn when a new fault has no text here. Each text
  // starts with a colon because the caller appends it straight to the description of the fault.
  switch (fault) {
    case EntryFault::link_outside:
      return ": kovarn and kovarn-author never read through it (kovarn plays as if the file were "
             "missing) and publish refuses the game; copy the file into the game folder";
    case EntryFault::link_loop:
      return ": kovarn plays as if the file were missing; remove the link";
    case EntryFault::missing:
      return ": kovarn plays as if the file were missing; remove the link";
    case EntryFault::special_file:
      return ": kovarn and kovarn-author never open it; remove it";
    case EntryFault::too_large:
      return ": kovarn and kovarn-author refuse to read it and publish refuses the game; make it "
             "smaller or remove it";
    case EntryFault::bad_name:
      return ": kovarn answers a GOTO, %P, %D or LOADDRAW to it as a missing room or picture and "
             "publish refuses the game; rename it";
    case EntryFault::unreadable:
      return ": kovarn plays as if the file were missing; give it read permission";
    case EntryFault::none:
    case EntryFault::folder:
      break;
  }
  return "";
}

}  // namespace

// Findings here concern a whole entry, not a line in it, so their line number is 0. A folder that
// cannot be listed gives one error and ends the check.
void check_folder_entries(const GameModel& game, const GameFacts&, FindingList& findings) {
  const GameFolderListing listing = list_game_folder(game.folder);
  if (listing.error) {
    findings.add(Finding{game.shown, 0, Severity::error,
                         "the game folder cannot be listed: " + listing.error.message()});
    return;
  }
  for (const GameEntry& entry : listing.entries) {
    // A folder is marked through the same field as the faults but is not one, so it is passed over
    // too.
    if (entry.fault == EntryFault::none || entry.fault == EntryFault::folder) continue;
    const std::string what =
        entry.fault == EntryFault::missing ? "a link that leads to nothing" : describe(entry.fault);
    findings.add(Finding{game.shown_path(entry.relative.string()), 0, Severity::error,
                         what + consequence(entry.fault)});
  }
}

// Gives a remark to append to a message about a reference, with its own leading blank, or an empty
// string when nothing was refused. The name is tested first, so a bad one is reported without
// looking up its file.
std::string refused_reference_hint(const GameFacts& facts, std::string_view folder,
                                   std::string_view name, std::string_view extension) {
  if (!is_game_name(name)) {
    return " (\"" + std::string(name) + "\" is " + describe(EntryFault::bad_name) +
           ": kovarn refuses it)";
  }
  const std::filesystem::path relative =
      std::filesystem::path(folder) / (std::string(name) + std::string(extension));
  // The key is the path inside the game folder, extension included: folder "rooms", name "hall"
  // and extension ".txt" look up rooms/hall.txt.
  auto refused = facts.refused.find(relative);
  if (refused == facts.refused.end()) return "";
  return " (" + relative.string() + " is " + describe(refused->second) +
         ", which kovarn never reads)";
}

}  // namespace kovarn::author
