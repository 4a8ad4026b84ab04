// The inventory store: the items the player holds, in the working file `inv` (an empty first
// line, then one item per line, each ended by CR LF). The file is the record and is held in
// memory as well: questions are answered from memory, and every change is written through to
// the file before it returns.
#pragma once

#include <string>

#include "console/console.h"
#include "files/line_file.h"

namespace kovarn {

// The inventory of a new game: the one empty line. Fails when `inv` cannot be written.
FileResult reset_inventory(LineFile& inventory);

// Appends the item as a new last line (creating `inv` when missing); when the text ends at a
// Ctrl-Z within its last 128 bytes, the line is written from that Ctrl-Z on. Fails when it cannot
// be written; the inventory is then unchanged.
FileResult add_item(LineFile& inventory, const std::string& item);

// True when a script line of `inv` (one not beginning with "#") equals the item exactly.
bool has_item(const LineFile& inventory, const std::string& item);

// Rewrites `inv` without every script line equal to the item (comment lines are dropped too),
// atomically through `tmpinv`; nothing is written when no line would go. Fails when it cannot
// be written; the inventory is then unchanged.
FileResult remove_item(LineFile& inventory, const std::string& item);

// The script lines of the inventory, each followed by CR LF: what a savegame keeps of it.
std::string script_lines_text(const LineFile& file);

// The INV listing: "You are carrying: " and the items not hidden ("$"), or "Nothing".
void list_inventory(Console& console, const LineFile& inventory);

}  // namespace kovarn
