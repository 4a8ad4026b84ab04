// The page's half of the web host (web_host.cpp), as an emscripten JavaScript library. Each
// function hands over to the page object given to the module as Module.kovarnPage
// (apps/web/page/main.js), which owns the canvas, the keyboard, the sound and the transcript.
// The two waits suspend the program until the page calls wakeUp.
mergeInto(LibraryManager.library, {
  kovarn_web_attach: function (host, palette, cp437) {
    var colours = host ? HEAPU32.slice(palette >> 2, (palette >> 2) + 16) : null;
    var characters = host ? HEAPU16.slice(cp437 >> 1, (cp437 >> 1) + 256) : null;
    Module['kovarnPage'].attach(host, colours, characters);
  },
  // canvas: the screen's 640 x 480 pixels as R, G, B, A bytes, of which rows top to bottom
  // changed since the last paint (top -1: none).
  kovarn_web_paint: function (canvas, top, bottom, caretRow, caretColumn, insert, visible,
                              colour) {
    Module['kovarnPage'].paint(HEAPU8.buffer, canvas, top, bottom, {
      row: caretRow,
      column: caretColumn,
      insert: insert !== 0,
      visible: visible !== 0,
      colour: colour
    });
  },
  kovarn_web_wait_event: function (anyKey) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['kovarnPage'].waitForKey(wakeUp, anyKey !== 0);
    });
  },
  kovarn_web_next_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['kovarnPage'].nextFrame(wakeUp);
    });
  },
  kovarn_web_beep: function () {
    Module['kovarnPage'].beep();
  },
  // kind: TranscriptKind in apps/web/page/program.js, the host's Kind in order (the first four
  // are the transcript's bytes).
  kovarn_web_transcript: function (bytes, length, kind) {
    Module['kovarnPage'].transcript(HEAPU8.slice(bytes, bytes + length), kind);
  }
});
