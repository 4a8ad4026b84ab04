// The inventory store on the working file `inv`.
#include "interpreter/inventory.h"

#include <algorithm>
#include <string>

#include "files/script_file.h"

namespace kovarn {

FileResult reset_inventory(LineFile& inventory) {
  return inventory.replace(std::string(line_end));
}

namespace {

constexpr char ctrl_z = 26;
constexpr std::size_t ctrl_z_reach = 128;

}  // namespace

FileResult add_item(LineFile& inventory, const std::string& item) {
  const std::string line = item + std::string(line_end);
  // Text that ends at a Ctrl-Z within its last 128 bytes gets the new line from that Ctrl-Z on,
  // so that the line is not hidden behind it.
  const std::string& text = inventory.text();
  const std::size_t end = text.find(ctrl_z);
  if (end != std::string::npos && end + ctrl_z_reach >= text.size()) {
    return inventory.replace(text.substr(0, end) + line);
  }
  return inventory.append(line);
}

bool has_item(const LineFile& inventory, const std::string& item) {
  const auto& lines = inventory.lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return is_script_line(line) && line == item; });
}

std::string script_lines_text(const LineFile& file) {
  std::string text;
  for (const std::string& line : file.lines()) {
    if (!is_script_line(line)) continue;
    text += line;
    text += line_end;
  }
  return text;
}

FileResult remove_item(LineFile& inventory, const std::string& item) {
  std::string kept;
  for (const std::string& line : inventory.lines()) {
    if (!is_script_line(line) || line == item) continue;
    kept += line;
    kept += line_end;
  }
  return inventory.replace_if_changed(std::move(kept));
}

void list_inventory(Console& console, const LineFile& inventory) {
  console.print_text("You are carrying: ");
  bool listed = false;
  // Every line as it stands, comment lines included; the first line is compared with the empty
  // text, so the empty first line is never listed.
  std::string_view previous;
  for (const std::string& line : inventory.lines()) {
    if ((line.empty() || line.front() != '$') && line != previous) {
      if (listed) console.print_text(", ");
      console.print_text(line);
      listed = true;
    }
    previous = line;
  }
  console.print_text(listed ? "." : "Nothing.", true);
}

}  // namespace kovarn
