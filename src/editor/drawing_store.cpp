// The scratch file and the copies between it and drawing files.
#include "editor/drawing_store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "drawing/drawing.h"
#include "files/file_writes.h"
#include "files/script_file.h"

namespace kovarn {

namespace {

// The editor's one message for every failure of its files.
void report_file_failure(Console& console) {
  console.print_text("File not found.", true);
}

std::filesystem::path scratch_path(const DrawingStore& store) {
  return store.folder / scratch_file_name;
}

// Opens the scratch file for appending, emptied first when asked.
FileResult open_scratch_as(DrawingStore& store, bool empty_first) {
  return store.scratch.open(scratch_path(store), empty_first);
}

// The name a file is written under before it is renamed over path: in path's own folder, so
// the rename never crosses file systems.
std::filesystem::path replacement_name(const std::filesystem::path& path) {
  return path.parent_path() / "tmpgfx.new";
}

// The drawing file a typed name stands for, in the editor's folder.
std::filesystem::path drawing_path(const DrawingStore& store, const std::string& name) {
  return store.folder / (name + ".gfx");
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
  const std::filesystem::path scratch = scratch_path(store);
  if (!replace_file(scratch, replacement_name(scratch), records)) return false;
  // The open handle still points at the old, now unlinked file. Should opening the new one
  // fail, the next append_segment tries again.
  open_scratch_as(store, false);
  return true;
}

}  // namespace

FileResult open_scratch(DrawingStore& store) {
  store.records.clear();
  return open_scratch_as(store, true);
}

void report_scratch_failure(DrawingStore& store, Console& console, const FileResult& written) {
  if (!written && !store.failure_said) {
    console.print_text(std::string("The scratch file ") + scratch_file_name +
                           " could not be written: " + written.reason() + ".",
                       true);
  }
  store.failure_said = !written;
}

void close_scratch(DrawingStore& store) {
  store.scratch.close();
}

FileResult append_segment(DrawingStore& store, double x1, double y1, double x2, double y2,
                          double colour) {
  std::string line = format_segment_record(x1, y1, x2, y2, colour);
  line += line_end;
  store.records += line;
  if (!store.scratch.is_open()) {
    if (FileResult opened = open_scratch_as(store, false); !opened) return opened;
  }
  // A write cut short (a full disk) leaves no half record behind. Should even cutting it back
  // fail, the file is closed and the next append starts over on a freshly opened one.
  return store.scratch.append(line);
}

void save_drawing(DrawingStore& store, Console& console) {
  const std::filesystem::path path =
      drawing_path(store, console.prompt_text("What name do you want to save as? "));
  if (!is_regular_or_missing(path) || !replace_file(path, replacement_name(path), store.records)) {
    report_file_failure(console);
  }
}

void restore_drawing(DrawingStore& store, Console& console) {
  const std::filesystem::path path =
      drawing_path(store, console.prompt_text("What file do you want to load? "));
  std::optional<ScriptFile> drawing = ScriptFile::open(path, ScriptFile::Links::refused);
  std::string records;
  // A file whose read fails is one that cannot be loaded: the drawing in hand stays.
  try {
    if (drawing) records = copy_records(*drawing);
  } catch (const ScriptReadError&) {
    drawing.reset();
  }
  if (!drawing || !replace_scratch(store, records)) {
    report_file_failure(console);
    return;
  }
  store.records = std::move(records);
  store.failure_said = false;
  drawing->rewind();
  try {
    draw_segment_file(*drawing, console);
  } catch (const ScriptReadError&) {
    report_file_failure(console);  // the records are loaded; the canvas shows part of them
  }
}

void discard_scratch(DrawingStore& store) {
  close_scratch(store);
  remove_file(scratch_path(store));
}

}  // namespace kovarn
