// UTF-8 sequences and code page 437 bytes.
#include "author/model/characters.h"

#include "console/cp437.h"

namespace kovarn::author {

// Converts game text between UTF-8 and code page 437. This decoder is the base of cp437_from_utf8,
// which walks a line sequence by sequence; the functions in the other direction go byte by byte
// through the cp437_characters table. The caller must pass an at that lies inside text, because
// the lead byte is read before any length test.
std::optional<Utf8Sequence> utf8_sequence_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t character = 0;
  // Leads start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. ASCII bytes also
  // end in nullopt.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
    // sign.
    character = (character << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  if ((length == 3 && character < 0x800) || (length == 4 && character < 0x10000) ||
      (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
    return std::nullopt;
  }
  return Utf8Sequence{character, length};
}

std::string utf8_of(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string as_cp437_shows(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) shown += utf8_of(cp437_characters[static_cast<unsigned char>(c)]);
  return shown;
}

// Unlike as_cp437_shows, this keeps bytes below 0x80, so tabs and line ends survive as themselves.
std::string text_of_bytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      append_utf8(text, cp437_characters[byte]);
    }
  }
  return text;
}

bool cp437_text_byte(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0xA8) return true;  // accented letters, currency, ª º ¿
  switch (byte) {
    case 0xAA:  // ¬
    case 0xAB:  // ½
    case 0xAC:  // ¼
    case 0xAD:  // ¡
    case 0xAE:  // «
    case 0xAF:  // »
    case 0xE1:  // ß
    case 0xE6:  // µ
    case 0xF1:  // ±
    case 0xF6:  // ÷
    case 0xF8:  // °
    case 0xFA:  // ·
    case 0xFD:  // ²
      return true;
    default:
      return false;
  }
}

// For example, the two bytes C3 A9 (é) become the single byte 0x82. missing is added to, not
// cleared, and gets a character again for each time it occurs.
std::string cp437_from_utf8(std::string_view line, std::vector<char32_t>& missing) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const std::optional<Utf8Sequence> sequence = utf8_sequence_at(line, i);
    if (!sequence) {
      // ASCII and bytes that start no valid sequence are copied singly, so text already in code
      // page 437 mostly passes through.
      out += line[i++];
      continue;
    }
    const int byte = cp437_byte(sequence->character);
    // A decoded character is never ASCII, so a result below 0x80 counts as no match.
    if (byte >= 0x80) {
      out += static_cast<char>(byte);
    } else {
      out += line.substr(i, sequence->length);
      missing.push_back(sequence->character);
    }
    i += sequence->length;
  }
  return out;
}

}  // namespace kovarn::author
