// The script file reader and the field read.
#include "files/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kovarn {

namespace {

constexpr std::size_t piece_size = 64 * 1024;
constexpr char ctrl_z = 26;

}  // namespace

std::optional<ScriptFile> ScriptFile::open(const std::filesystem::path& path, Links links) {
  // Opened without waiting, so a FIFO in a file's place cannot block; only a regular file is
  // read (a device such as /dev/zero would never end).
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refused ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::FILE* file = nullptr;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (file = ::fdopen(fd, "rb")) == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  // A small file gets a buffer just big enough to hold it whole, so opening it is cheap.
  std::size_t capacity = piece_size;
  if (info.st_size >= 0 && static_cast<std::size_t>(info.st_size) < piece_size) {
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  ScriptFile opened(file, capacity, true);
  opened.path_ = path.string();
  return opened;
}

ScriptFile::ScriptFile(std::FILE* file, std::size_t capacity, bool regular)
    : file_(file), buffer_(new char[capacity]), capacity_(capacity), regular_(regular) {
  // The pieces are read straight into buffer_; a stdio buffer would only copy them once more.
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
}

ScriptFile ScriptFile::from_text(std::string_view text) {
  ScriptFile file(nullptr, text.size() + 1, false);
  std::memcpy(file.buffer_.get(), text.data(), text.size());
  file.len_ = file.clean_piece(text.size());
  file.ended_ = true;
  file.at_start_ = false;
  file.whole_ = true;
  return file;
}

std::size_t ScriptFile::clean_piece(std::size_t n) {
  char* data = buffer_.get();
  if (const void* stop = std::memchr(data, ctrl_z, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
    ended_ = true;
  }
  if (char* nul = static_cast<char*>(std::memchr(data, '\0', n))) {
    char* out = nul;
    for (const char* in = nul; in < data + n; ++in) {
      if (*in != '\0') *out++ = *in;
    }
    n = static_cast<std::size_t>(out - data);
  }
  return n;
}

// Reads the next piece into the buffer, with its NUL bytes taken out and cut at a Ctrl-Z.
// False when nothing is left before the end.
bool ScriptFile::fill() {
  if (ended_) return false;  // keeps the buffer, which a rewind may use again
  const bool first_piece = at_start_;
  at_start_ = false;
  pos_ = 0;
  len_ = 0;
  while (len_ == 0 && !ended_) {
    const std::size_t n = read_piece();
    if (n == 0) {
      ended_ = true;
      break;
    }
    if (regular_ && n < capacity_) ended_ = true;
    len_ = clean_piece(n);
  }
  whole_ = first_piece && ended_;
  return len_ > 0;
}

std::size_t ScriptFile::read_piece() {
  std::FILE* file = file_.get();
  std::size_t n = 0;
  while (n < capacity_) {
    n += std::fread(buffer_.get() + n, 1, capacity_ - n, file);
    if (std::feof(file)) break;
    if (std::ferror(file)) {
      const int error = errno;
      std::clearerr(file);
      if (error != EINTR) throw ScriptReadError(path_, error);
    }
  }
  return n;
}

bool ScriptFile::at_end() {
  return pos_ == len_ && !fill();
}

bool ScriptFile::read_line(std::string& line) {
  line.clear();
  if (pos_ == len_ && !fill()) return false;
  ++lines_read_;
  const char* start = buffer_.get() + pos_;
  const void* cr = std::memchr(start, '\r', len_ - pos_);
  if (cr != nullptr) {
    // The usual case: the whole line is in the buffer.
    const auto length = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    line.assign(start, length);
    pos_ += length + 1;
  } else {
    line.assign(start, len_ - pos_);
    pos_ = len_;
    while (fill()) {
      start = buffer_.get();
      cr = std::memchr(start, '\r', len_);
      const std::size_t length =
          cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : len_;
      line.append(start, length);
      if (cr == nullptr) {
        pos_ = len_;
        continue;
      }
      pos_ = length + 1;
      break;
    }
    if (cr == nullptr) return true;  // a last line without a CR
  }
  if (pos_ < len_ ? buffer_[pos_] == '\n' : peek() == '\n') ++pos_;
  return true;
}

std::optional<std::string> ScriptFile::read_line() {
  std::optional<std::string> line(std::in_place);  // built in place for every return
  if (!read_line(*line)) line.reset();
  return line;
}

bool ScriptFile::skip_line() {
  if (at_end()) return false;
  ++lines_read_;
  for (;;) {
    const char* start = buffer_.get() + pos_;
    if (const void* cr = std::memchr(start, '\r', len_ - pos_)) {
      pos_ += static_cast<std::size_t>(static_cast<const char*>(cr) - start) + 1;
      if (peek() == '\n') ++pos_;
      return true;
    }
    pos_ = len_;
    if (!fill()) return true;
  }
}

bool ScriptFile::skip_past_script_line(std::string_view text) {
  const char* data = buffer_.get();
  while (pos_ < len_) {
    ++lines_read_;
    const char* start = data + pos_;
    const void* cr = std::memchr(start, '\r', len_ - pos_);
    const std::size_t length = cr != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(cr) - start)
                                   : len_ - pos_;
    pos_ += length;
    if (cr != nullptr) {
      ++pos_;
      if (pos_ < len_ && data[pos_] == '\n') ++pos_;
    }
    if (length == text.size() && (length == 0 || *start != '#') &&
        std::memcmp(start, text.data(), length) == 0) {
      return true;
    }
  }
  return false;
}

void ScriptFile::rewind() {
  lines_read_ = 0;
  if (whole_) {
    pos_ = 0;
    return;
  }
  std::rewind(file_.get());
  pos_ = 0;
  len_ = 0;
  ended_ = false;
  at_start_ = true;
}

int ScriptFile::peek() {
  if (at_end()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int ScriptFile::get() {
  const int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

bool read_script_line(ScriptFile& file, std::string& line) {
  // Comment lines are passed over in the buffer, without being copied out.
  while (file.peek() == '#') file.skip_line();
  return file.read_line(line);
}

bool find_script_line(ScriptFile& file, std::string_view text) {
  if (!file.at_end() && file.held_whole()) return file.skip_past_script_line(text);
  std::string line;
  while (!file.at_end()) {
    if (!read_script_line(file, line)) return false;
    if (line == text) return true;
  }
  return false;
}

std::optional<std::string> read_script_line(ScriptFile& file) {
  std::optional<std::string> line(std::in_place);  // built in place for every return
  if (!read_script_line(file, *line)) line.reset();
  return line;
}

void consume_field_end(ScriptFile& file) {
  const int c = file.peek();
  if (c == ',') {
    file.get();
  } else if (c == '\r') {
    file.get();
    if (file.peek() == '\n') file.get();
  }
}

namespace {

void read_quoted_field(ScriptFile& file, std::string& field) {
  file.get();  // the opening quote
  for (int c = file.get(); c >= 0 && c != '"'; c = file.get()) field += static_cast<char>(c);
  while (file.peek() == ' ' || file.peek() == '\t') file.get();
  consume_field_end(file);
}

void read_plain_field(ScriptFile& file, std::string& field) {
  // Taken from the buffer a piece at a time, up to the comma or CR that ends the field.
  while (!file.at_end()) {
    const std::string_view rest = file.buffered();
    std::size_t taken = 0;
    while (taken < rest.size() && rest[taken] != ',' && rest[taken] != '\r') ++taken;
    field.append(rest.data(), taken);
    file.consume(taken);
    if (taken < rest.size()) break;
  }
  std::erase(field, '\n');  // line feeds inside a field are dropped
  while (!field.empty() && field.back() == ' ') field.pop_back();
  consume_field_end(file);
}

bool is_leading_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

bool read_field(ScriptFile& file, std::string& field) {
  field.clear();
  while (is_leading_blank(file.peek())) file.get();
  if (file.at_end()) return false;
  if (file.peek() == '"') {
    read_quoted_field(file, field);
  } else {
    read_plain_field(file, field);
  }
  return true;
}

std::optional<std::string> read_field(ScriptFile& file) {
  std::optional<std::string> field(std::in_place);
  if (!read_field(file, *field)) field.reset();
  return field;
}

}  // namespace kovarn
