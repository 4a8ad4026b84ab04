// The scratch file and the copies between it and drawing files.
#include "editor/drawing_store.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "drawing/drawing.h"
#include "files/script_file.h"

namespace kovarn {

namespace {

// The editor's one message for every failure of its files.
void report_file_failure(Console& console) {
  console.print_text("File not found.", true);
}

// Opens the scratch file in the given mode, unbuffered, so every record reaches the file in
// the one write that append_segment makes.
bool open_scratch_as(DrawingStore& store, const char* mode) {
  close_scratch(store);
  store.scratch.reset(std::fopen(scratch_file_name, mode));
  if (!store.scratch) return false;
  std::setvbuf(store.scratch.get(), nullptr, _IONBF, 0);
  return true;
}

// The name a file is written under before it is renamed over path: in path's own folder, so
// the rename never crosses file systems.
std::string replacement_name(const std::string& path) {
  return (std::filesystem::path(path).parent_path() / "tmpgfx.new").string();
}

// Every record of a drawing file from its position to its end, each read with the field read
// and ended by CR LF.
std::string copy_records(ScriptFile& file) {
  std::string records;
  while (std::optional<std::string> record = read_field(file)) {
    records += *record;
    records += line_end;
  }
  return records;
}

// Makes the scratch file hold exactly records and opens it again for appending. The old content
// stays whole until the new is complete.
bool replace_scratch(DrawingStore& store, std::string_view records) {
  if (!replace_file(scratch_file_name, replacement_name(scratch_file_name), records)) {
    return false;
  }
  // The open handle still points at the old, now unlinked file. Should opening the new one
  // fail, the next append_segment tries again.
  open_scratch_as(store, "ab");
  return true;
}

}  // namespace

bool open_scratch(DrawingStore& store) {
  return open_scratch_as(store, "wb");
}

void close_scratch(DrawingStore& store) {
  store.scratch.reset();
}

bool append_segment(DrawingStore& store, double x1, double y1, double x2, double y2,
                    double colour) {
  if (!store.scratch && !open_scratch_as(store, "ab")) return false;
  std::FILE* file = store.scratch.get();
  std::string line = format_segment_record(x1, y1, x2, y2, colour);
  line += line_end;
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long before = std::ftell(file);
  if (std::fwrite(line.data(), 1, line.size(), file) == line.size()) return true;
  // A write cut short (a full disk) must not leave half a record behind. Should even cutting
  // it back fail, the next append starts over on a freshly opened file.
  std::clearerr(file);
  if (before < 0 || ::ftruncate(fileno(file), before) != 0) close_scratch(store);
  return false;
}

void save_drawing(DrawingStore& store, Console& console) {
  const std::string path = console.prompt_text("What name do you want to save as? ") + ".gfx";
  if (store.scratch) std::fflush(store.scratch.get());
  std::optional<ScriptFile> scratch = ScriptFile::open(scratch_file_name);
  if (!scratch || !replace_file(path, replacement_name(path), copy_records(*scratch))) {
    report_file_failure(console);
  }
}

void restore_drawing(DrawingStore& store, Console& console) {
  const std::string path = console.prompt_text("What file do you want to load? ") + ".gfx";
  std::optional<ScriptFile> drawing = ScriptFile::open(path);
  if (!drawing || !replace_scratch(store, copy_records(*drawing))) {
    report_file_failure(console);
    return;
  }
  drawing->rewind();
  draw_segment_file(*drawing, console);
}

void discard_scratch(DrawingStore& store) {
  close_scratch(store);
  std::remove(scratch_file_name);
}

}  // namespace kovarn
