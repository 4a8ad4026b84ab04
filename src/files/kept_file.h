// A script file kept open between the uses of one operation after another, and opened again
// once its file changes on disk, so a file read for every command costs a look at its stamp.
#pragma once

#include <filesystem>
#include <optional>

#include "files/file_store.h"
#include "files/file_writes.h"
#include "files/script_file.h"

namespace kovarn {

class KeptScriptFile {
 public:
  // The file at path at its first byte: the one kept open while the file's stamp is unchanged,
  // else the file opened anew (never through a link at path). nullptr when it is not a regular
  // file that can be opened.
  ScriptFile* rewound(const std::filesystem::path& path, FileStore& store = disk_store());
  // Closes the file kept open.
  void close();

 private:
  std::filesystem::path path_;
  FileStamp stamp_;
  std::optional<ScriptFile> file_;
};

}  // namespace kovarn
