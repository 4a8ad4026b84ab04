// Reading and writing the protocol's frames.
#include "author/lsp/json_rpc.h"

#include <cctype>
#include <optional>

namespace kovarn::author::lsp {

namespace {

// One header line without its CR LF; nullopt at the end of the stream.
std::optional<std::string> header_line(std::istream& in) {
  std::string line;
  // getline fails only when nothing at all was read, so a last line without a line break is still
  // returned.
  if (!std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> length_of(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // Twelve digits at most, so the sum below cannot overflow a 64-bit size.
  if (value.empty() || value.size() > 12) return std::nullopt;
  std::size_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  return length;
}

}  // namespace

// Reads headers up to a blank line, then exactly the number of bytes they announce. An empty Frame
// has the status end.
Frame read_frame(std::istream& in) {
  std::optional<std::size_t> length;
  bool bad_header = false;
  bool any_header = false;
  for (;;) {
    std::optional<std::string> line = header_line(in);
    if (!line) return {};
    if (line->empty()) {
      if (!any_header) continue;  // blank lines between frames
      break;
    }
    any_header = true;
    const std::size_t colon = line->find(':');
    if (colon == std::string::npos) {
      // Reading goes on to the blank line so that the next frame starts in the right place. If a
      // usable length turns up as well, the bad line is forgiven.
      bad_header = true;
      continue;
    }
    if (same_letters(std::string_view(*line).substr(0, colon), "Content-Length")) {
      // The last Content-Length wins: an unreadable one clears a good one before it.
      length = length_of(std::string_view(*line).substr(colon + 1));
      if (!length) bad_header = true;
    }
  }
  Frame frame;
  // Without a length no body can be skipped, so the next call starts reading headers right after
  // the blank line.
  if (!length) {
    frame.status = Frame::Status::bad;
    frame.problem = bad_header ? "a header line that cannot be read" : "no Content-Length header";
    return frame;
  }
  if (*length > frame_size_limit) {
    // The body is passed over without being stored, leaving the stream at the next header.
    in.ignore(static_cast<std::streamsize>(*length));
    frame.status = in ? Frame::Status::bad : Frame::Status::end;
    frame.problem = "a message of " + std::to_string(*length) + " bytes, over the limit";
    return frame;
  }
  frame.body.resize(*length);
  in.read(frame.body.data(), static_cast<std::streamsize>(*length));
  // The stream ended within the body: the part that came is dropped and the end is reported.
  if (static_cast<std::size_t>(in.gcount()) != *length) return {};
  frame.status = Frame::Status::message;
  return frame;
}

// The length is counted in bytes, not characters. The flush matters because the other side may be
// waiting for this message before it sends more.
void write_frame(std::ostream& out, std::string_view body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out.flush();
}

}  // namespace kovarn::author::lsp
