// Between the editor's Unicode text and kovarn's code page 437 bytes, and their columns.
#include "author/lsp/text_map.h"

#include "console/cp437.h"

namespace kovarn::author::lsp {

namespace {

// One character of the editor's text: its length in the text (UTF-8), in kovarn's bytes and in
// the editor's units.
struct CharacterWidths {
  std::size_t text = 1;
  std::size_t bytes = 1;
  std::size_t units = 1;
};

// The one place where a character is measured for all three counts, so the column functions agree
// with each other. For é the result is text 2, bytes 1 and units 1 in UTF-16; for U+1F600, which
// code page 437 lacks, it is text 4, bytes 4 and units 2.
CharacterWidths widths_at(std::string_view line, std::size_t at, Encoding encoding) {
  std::size_t pos = at;
  const char32_t c = next_utf8_character(line, pos);
  CharacterWidths widths;
  widths.text = pos - at;
  const bool one_byte = c < 0x80 || cp437_byte(c) >= 0;
  // Must match what bytes_of_text writes: one byte for a character the code page has, otherwise
  // its UTF-8 bytes unchanged. If the two differed, columns after such a character would shift.
  widths.bytes = one_byte ? 1 : widths.text;
  switch (encoding) {
    case Encoding::utf16:
      // Characters from U+10000 up take a surrogate pair in UTF-16.
      widths.units = c >= 0x10000 ? 2 : 1;
      break;
    case Encoding::utf8:
      widths.units = widths.text;
      break;
    case Encoding::utf32:
      widths.units = 1;
      break;
  }
  return widths;
}

// Gives -1 for a character that is not a hex digit, which path_of_uri tests before it uses the
// value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8:
      return "utf-8";
    case Encoding::utf32:
      return "utf-32";
    case Encoding::utf16:
      break;
  }
  return "utf-16";
}

std::string bytes_of_text(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t c = next_utf8_character(text, pos);
    const int byte = c < 0x80 ? static_cast<int>(c) : cp437_byte(c);
    if (byte >= 0) {
      bytes += static_cast<char>(byte);
    } else {
      // The character is copied from the source text, so its length here equals widths.text in
      // widths_at.
      bytes.append(text.substr(at, pos - at));
    }
  }
  return bytes;
}

bool in_code_page_437(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_utf8_character(text, pos);
    if (c >= 0x80 && cp437_byte(c) < 0) return false;
  }
  return true;
}

// The views point into text, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, so that the pair ends one line instead of adding an empty
    // one.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // What follows the last line end is a line too, even when empty: "a\r\nb\n" gives "a", "b" and
  // "", and an empty text gives one empty line.
  lines.push_back(text.substr(start));
  return lines;
}

namespace {

// Where a walk along a line's characters stopped: the editor's text, the game's bytes and the
// encoding's units passed.
struct Walked {
  std::size_t text = 0, bytes = 0, units = 0;
};

// Walks the line a character at a time while more(walked) holds.
template <typename More>
Walked walk(std::string_view line, Encoding encoding, More more) {
  Walked walked;
  // The test comes before each whole character, so a target inside a character stops the walk at
  // that character's end.
  while (walked.text < line.size() && more(walked)) {
    const CharacterWidths widths = widths_at(line, walked.text, encoding);
    walked.text += widths.text;
    walked.bytes += widths.bytes;
    walked.units += widths.units;
  }
  return walked;
}

}  // namespace

// For a line of é, U+1F600 and x in UTF-16, column 1 gives 1, while column 3, inside the second
// character's four bytes, gives 3.
std::size_t position_of_column(std::string_view line, std::size_t column, Encoding encoding) {
  return walk(line, encoding, [&](const Walked& w) { return w.bytes < column; }).units;
}

// In that same line, position 2 falls between the surrogates and gives byte column 5, just past
// the pair.
std::size_t column_of_position(std::string_view line, std::size_t position, Encoding encoding) {
  return walk(line, encoding, [&](const Walked& w) { return w.units < position; }).bytes;
}

std::size_t offset_of_position(std::string_view line, std::size_t position, Encoding encoding) {
  return walk(line, encoding, [&](const Walked& w) { return w.units < position; }).text;
}

std::size_t line_length(std::string_view line, Encoding encoding) {
  // No byte count reaches npos, so the walk ends only at the end of the line.
  return position_of_column(line, std::string_view::npos, encoding);
}

std::string uri_of_path(const std::string& path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // Unsigned, so that a byte of 0x80 or more gives a digit index from 0 to 15 and not a negative
    // one. The two bytes of é become %C3%A9.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += digits[byte >> 4];
      uri += digits[byte & 15];
    }
  }
  return uri;
}

std::string path_of_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.substr(0, scheme.size()) != scheme) return "";
  uri.remove_prefix(scheme.size());
  // "file://host/path": only the local host is a file here.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return "";
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return "";
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // A % without two hex digits after it is kept as it stands.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      path += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

}  // namespace kovarn::author::lsp
