// The inventory store: the items the player holds live only in the file `inv` in the current
// directory (an empty first line, then one item per line, each ended by CR LF). Every question
// and change goes straight to the file; nothing is kept in memory.
#pragma once

#include <string>

namespace kovarn {

inline constexpr const char* inventory_file = "inv";
inline constexpr const char* inventory_scratch = "tmpinv";

// Appends the item as a new last line (creating `inv` when missing). When the file's text ends
// at a Ctrl-Z within its last 128 bytes, the line is written from that Ctrl-Z on.
void add_item(const std::string& item);

// True when a script line of `inv` equals the item exactly; false when `inv` cannot be read.
bool has_item(const std::string& item);

// Rewrites `inv` without every script line equal to the item (comment lines are dropped too),
// atomically through `tmpinv`. When `inv` cannot be opened nothing changes.
void remove_item(const std::string& item);

}  // namespace kovarn
