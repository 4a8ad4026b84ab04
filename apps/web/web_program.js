// The page's side of the web programs (web_program.cpp), as an emscripten JavaScript library.
mergeInto(LibraryManager.library, {
  kovarn_web_ended: function (status) {
    Module['kovarnPage'].ended(status);
  }
});
