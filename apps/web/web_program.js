// The page's side of the web programs (web_program.cpp), as an emscripten JavaScript library.
mergeInto(LibraryManager.library, {
  kovarn_web_ended: function (status) {
    Module['kovarnPage'].ended(status);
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
