// Reading the plain text files of a game: the script file reader (lines end at CR, a LF right
// after it belongs to the line end, NUL bytes dropped, Ctrl-Z ends the file, rewind) and the
// field read. Writing files is in file_writes.h.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kovarn {

// A read of a game file that failed (an I/O error, not its end): a failure of the operation that
// reads it, never taken for the end of the file, which would cut the game's text short.
class ScriptReadError : public std::system_error {
 public:
  ScriptReadError(const std::string& path, int error)
      : std::system_error(error, std::generic_category(), "cannot read " + path), path_(path) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A text file open for reading with a read position. Reads in pieces, so lines and files of any
// length work; movable, closes its file when destroyed.
class ScriptFile {
 public:
  // Whether the file may be reached through a symbolic link.
  enum class Links { followed, refused };
  // Opens path for reading; nullopt when it is missing, unreadable or not a regular file (a
  // folder, a FIFO, a device), or, with links refused, a symbolic link. Never blocks.
  static std::optional<ScriptFile> open(const std::filesystem::path& path,
                                        Links links = Links::followed);
  // A script file over text held in memory, read by the same rules.
  static ScriptFile from_text(std::string_view text);

  // True when no character remains before the end (the physical end or the first Ctrl-Z).
  // Every read of the file (at_end, the line and field reads, peek) throws ScriptReadError when
  // the system fails to read it.
  bool at_end();
  // The next line without its line end; nullopt (the end-of-file failure) when at end.
  std::optional<std::string> read_line();
  // The same into line, whose storage is reused; false (line empty) when at end.
  bool read_line(std::string& line);
  // Passes over the next line and its line end; false when at end.
  bool skip_line();
  // Passes over lines up to and including the first one equal to text that does not begin with
  // "#"; false (at the end) when there is none. Only for a file held whole; see
  // find_script_line.
  bool skip_past_script_line(std::string_view text);
  // Whether the buffer holds the whole text, so that lines can be looked at where they lie.
  bool held_whole() const { return whole_; }
  // Back to the first byte.
  void rewind();
  // The path it was opened with; empty for text held in memory.
  const std::string& path() const { return path_; }
  // How many lines read_line and skip_line have passed since the first byte: the number,
  // counted from 1, of the line read last.
  std::size_t lines_read() const { return lines_read_; }

  // Byte-level access for the field read: the next character (NUL bytes are never seen),
  // or -1 at the end.
  int peek();
  int get();

  // The characters read from the file but not yet taken (never a NUL, never past the end);
  // empty when at_end() has to read on. consume(n) takes n of them.
  std::string_view buffered() const { return {buffer_.get() + pos_, len_ - pos_}; }
  void consume(std::size_t n) { pos_ += n; }
  // For a file held whole (from_text, or a file small enough to be read in one piece): the read
  // position as an offset into its text with the NUL bytes dropped.
  std::size_t position() const { return pos_; }

 private:
  ScriptFile(std::FILE* file, std::size_t capacity, bool regular);
  // Reads the next piece into the buffer, as much as fits or up to the end; a read interrupted
  // by a signal goes on. Throws ScriptReadError when the read fails.
  std::size_t read_piece();
  // Takes the characters of n bytes at the buffer's start: NUL bytes dropped, cut at a Ctrl-Z
  // (which ends the file). Returns how many are left.
  std::size_t clean_piece(std::size_t n);
  bool fill();
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;  // none for text held in memory
  std::string path_;                         // for the message of a failed read
  std::unique_ptr<char[]> buffer_;           // left uninitialised: every byte used is read first
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t lines_read_ = 0;
  bool ended_ = false;    // a Ctrl-Z or the physical end has been reached
  bool regular_ = false;  // a regular file: a short read means its end
  bool at_start_ = true;  // the next piece read is the file's first
  bool whole_ = false;    // the buffer holds the whole text, so a rewind needs no reading
};

// Reads lines until one whose first character is not "#" and returns it; nullopt when the file
// runs out first.
std::optional<std::string> read_script_line(ScriptFile& file);
// The same into line, whose storage is reused, for loops that read many lines; false when the
// file runs out first.
bool read_script_line(ScriptFile& file, std::string& line);
// Reads script lines up to and including the first one equal to text; false when the file runs
// out first. The label search: lines held in memory are compared where they lie, not copied.
bool find_script_line(ScriptFile& file, std::string_view text);

// The field read: blanks (space, tab, LF) at the start skipped; a quoted field runs to the next
// quote (line ends inside belong to it), then blanks and one comma or line end are consumed;
// otherwise the field runs to the first comma, CR or end, trailing spaces removed, LFs inside
// dropped, and the ending comma or CR (with a LF right after it) consumed. nullopt when the
// file is at its end.
std::optional<std::string> read_field(ScriptFile& file);
// The same into field, whose storage is reused; false when the file is at its end.
bool read_field(ScriptFile& file, std::string& field);

// Consumes what ends a field: one comma, or a CR with a LF right after it, if the next
// character is one.
void consume_field_end(ScriptFile& file);

// Every text line is written with CR LF after it.
inline constexpr std::string_view line_end = "\r\n";

}  // namespace kovarn
