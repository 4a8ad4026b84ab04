// The characters of a game's text as kovarn's font shows them: code page 437, one byte a
// character. Text saved as UTF-8 by a modern editor holds sequences of two to four bytes that the
// font shows as two to four other characters; these helpers find them, show what the player will
// see, and turn them into code page 437 where it has the character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn::author {

// The bytes a UTF-8 editor may put before the first line, and hides.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A well-formed UTF-8 sequence of two to four bytes at text[at]: its character and length.
struct Utf8Sequence {
  char32_t character = 0;
  std::size_t length = 0;
};
std::optional<Utf8Sequence> utf8_sequence_at(std::string_view text, std::size_t at);

// The character as UTF-8.
std::string utf8_of(char32_t character);

// The bytes as code page 437 shows them, written as UTF-8 (for messages on a terminal).
std::string as_cp437_shows(std::string_view bytes);

// Game text as UTF-8 for an editor or a page: bytes below 128 as they are, the others as code
// page 437 shows them.
std::string text_of_bytes(std::string_view bytes);

// A byte above 127 that code page 437 shows as a letter or a sign authors use in text (accented
// letters, currency, punctuation, a few signs such as ° and ½), not as a box or a Greek sign.
bool cp437_text_byte(unsigned char byte);

// The line with each UTF-8 sequence turned into its code page 437 byte; the characters the code
// page lacks are left as they are and listed in missing.
std::string cp437_from_utf8(std::string_view line, std::vector<char32_t>& missing);

}  // namespace kovarn::author
