// The page's side of the web programs (web_program.cpp), as an emscripten JavaScript library.
mergeInto(LibraryManager.library, {
  kovarn_web_ended: function (status) {
    Module['kovarnPage'].ended(status);
  },
  // The files the program wrote and removed in the folders the page keeps, each path ending in
  // a line break.
  kovarn_web_files_changed: function (written, removed) {
    var paths = function (list) {
      return UTF8ToString(list).split('\n').filter(function (path) { return path; });
    };
    Module['kovarnPage'].filesChanged(paths(written), paths(removed));
  },
  // fsync writes nothing by itself: the page writes the files that changed to IndexedDB
  // whenever the program waits for a key, so after every command. emscripten's own fsync would
  // write at once, suspending the program in the middle of its command for every file it
  // flushes.
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return 0;
  }
});
