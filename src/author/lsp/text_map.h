// The editor's text and the bytes kovarn reads: an editor holds a game file as Unicode (decoded
// from code page 437), kovarn reads one byte a character. The text is turned into code page 437
// where the code page has the character (the rest is kept as UTF-8, which check then reports as
// it does in a file saved so), and a column in those bytes is turned into a position the editor
// counts in UTF-16 code units, UTF-8 bytes or characters, whichever was agreed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "author/model/characters.h"

namespace kovarn::author::lsp {

enum class Encoding { utf16, utf8, utf32 };

// "utf-16", "utf-8", "utf-32".
std::string_view encoding_name(Encoding encoding);

// The bytes kovarn reads for the editor's text.
std::string bytes_of_text(std::string_view text);
// The text an editor shows for game file bytes: text_of_bytes (model/characters.h).

// Every character of the text is one code page 437 has.
bool in_code_page_437(std::string_view text);

// The editor's lines: split at CR LF, a lone CR and a lone LF, as the editor counts lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The position in the editor's line (its Unicode text, UTF-8) of the byte column (counted from
// 0) in the bytes kovarn reads for that line; past the end gives the line's length.
std::size_t position_of_column(std::string_view line, std::size_t column, Encoding encoding);
// The byte column for a position the editor gives in that line.
std::size_t column_of_position(std::string_view line, std::size_t position, Encoding encoding);
// The offset in the line's UTF-8 text of a position the editor gives.
std::size_t offset_of_position(std::string_view line, std::size_t position, Encoding encoding);
// The line's length in the editor's units.
std::size_t line_length(std::string_view line, Encoding encoding);

// "file:///path" for a path, with the characters a URI cannot hold written as %XX, and back
// (an empty path for a URI that is not a file's).
std::string uri_of_path(const std::string& path);
std::string path_of_uri(std::string_view uri);

}  // namespace kovarn::author::lsp
