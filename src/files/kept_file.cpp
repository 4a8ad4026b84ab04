// The kept script file.
#include "files/kept_file.h"

namespace kovarn {

// Rewinds the kept file while path and stamp match, else reopens; the pointer returned leads into
// file_, which a later call may replace or empty.
ScriptFile* KeptScriptFile::rewound(const std::filesystem::path& path, FileStore& store) {
  const std::optional<FileStamp> stamp = store.stamp(path);
  if (!stamp) {
    close();
    return nullptr;
  }
  if (file_ && path.native() == path_.native() && *stamp == stamp_) {
    file_->rewind();
    return &*file_;
  }
  file_ = store.open_script(path, ScriptFile::Links::refused);
  path_ = path;
  // Stamped before the opening, so a change in between brings another opening next time.
  stamp_ = *stamp;
  return file_ ? &*file_ : nullptr;
}

void KeptScriptFile::close() {
  file_.reset();
}

}  // namespace kovarn
