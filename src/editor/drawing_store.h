// The editor's drawing store: the scratch file "tmpgfx" in the editor's folder, which holds the
// drawing being edited as segment records and always has every placed segment written to it, and
// the copies between it and named drawing files (save and restore), whose names are taken in the
// same folder.
#pragma once

#include <filesystem>
#include <utility>

#include "console/console.h"
#include "files/file_writes.h"

namespace kovarn {

// The scratch file's name in the editor's folder.
inline constexpr const char* scratch_file_name = "tmpgfx";

struct DrawingStore {
  explicit DrawingStore(std::filesystem::path editor_folder) : folder(std::move(editor_folder)) {}
  std::filesystem::path folder;  // where tmpgfx is kept and drawing names are taken
  // Open for appending while the key loop runs; closed when it could not be opened.
  RecordFile scratch;
  // Every record of the drawing being edited, each with CR LF, as the scratch file holds them
  // when every write to it succeeded; saving writes these, so a scratch file left incomplete by
  // a failed write never replaces a drawing.
  std::string records;
  bool failure_said = false;  // the last scratch write failed and was said
};

// Creates "tmpgfx" empty (a left-over one is emptied without being read) and keeps it open; the
// drawing held is empty too. Fails when it cannot be created.
FileResult open_scratch(DrawingStore& store);

// Closes the scratch file; it stays on disk.
void close_scratch(DrawingStore& store);

// Adds the segment's record and CR LF to the drawing held and writes it at the end of the
// scratch file at once. Fails when the record could not be written whole; the file then holds
// what it held before.
FileResult append_segment(DrawingStore& store, double x1, double y1, double x2, double y2,
                          double colour);

// "U": asks for a name and writes the drawing's records to name + ".gfx", replacing an old file
// of that name only once the new one is complete. "File not found." when it cannot, or when
// something other than a regular file stands under that name.
void save_drawing(DrawingStore& store, Console& console);

// "I": asks for a name, makes the scratch file a copy of name + ".gfx" and draws that file over
// the canvas. "File not found." when it cannot be opened; nothing changes then.
void restore_drawing(DrawingStore& store, Console& console);

// Says a failed scratch write once ("The scratch file tmpgfx could not be written: REASON."),
// until a write succeeds again.
void report_scratch_failure(DrawingStore& store, Console& console, const FileResult& written);

// Closes the scratch file and deletes it.
void discard_scratch(DrawingStore& store);

}  // namespace kovarn
