// The frames of the language server protocol on a byte stream: a "Content-Length: N" header,
// a blank line, then N bytes of JSON. A frame that cannot be read is reported as such and the
// stream goes on at the next header, so one bad message never ends the server.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace kovarn::author::lsp {

// The largest message read whole; a longer one is skipped and answered with an error.
inline constexpr std::size_t frame_size_limit = 64 * 1024 * 1024;

struct Frame {
  enum class Status { message, bad, end };
  Status status = Status::end;
  std::string body;     // the JSON text of a message
  std::string problem;  // what was wrong with a bad frame
};

// Blocks until a whole frame has arrived, the stream ends, or a frame proves bad.
Frame read_frame(std::istream& in);

// Writes one frame and flushes it.
void write_frame(std::ostream& out, std::string_view body);

}  // namespace kovarn::author::lsp
