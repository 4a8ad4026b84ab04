// The program running in the page (its emscripten module and its host) and what the page and
// the program tell each other: the numbered kinds of transcript pieces (web_host.h) and the
// results of an upload (kovarn_web_main.cpp), named here once; keys handed over; the page's
// state, which window.kovarn shows.

// What each piece of the transcript is, as the host numbers it.
export const TranscriptKind = Object.freeze({
  printed: 0,      // printed text
  typed: 1,        // a line accepted at a prompt, with its line break
  statusBytes: 2,  // the status line as printed (the transcript's bytes)
  blanked: 3,      // a blanked window's line breaks (the transcript's bytes)
  statusLine: 4,   // the status row's text once drawn
  picture: 5       // the name of a picture shown
});
// The kinds whose bytes are the transcript's (kovarn-run's standard output).
export function inTranscript(kind) {
  return kind <= TranscriptKind.blanked;
}

// What kovarn_web_upload_savegame did.
export const UploadResult = Object.freeze({
  written: 0,
  noSavegame: 1,  // the file holds no savegame pack
  exists: 2,      // a savegame of that name is there; nothing written
  badName: 3,     // LOAD could never find the name; the name LOAD looks for is given
  notWritten: 4   // the savegame could not be written (the old one whole)
});

// The running program: its module, its host's address (0 when none runs), and its wait.
export const program = {
  module: null,
  host: 0,
  palette: null,      // 16 colours as 0xRRGGBB words
  cp437: null,        // 256 characters
  wakeForKey: null,   // resumes the program waiting for a key
  anyKeyWait: false,  // the program waits for any key ("Press any key...")
  typedAhead: '',     // text typed before the program could take it
  gaveUp: false       // another tab plays the game now: this one takes no keys, stores nothing
};

// window.kovarn's state, and the listeners of its changes within the page.
export const status = {state: 'loading', exitStatus: null};
const stateListeners = [];

export function onState(listener) {
  stateListeners.push(listener);
}

export function setState(state) {
  if (status.state === state) return;
  status.state = state;
  document.body.dataset.state = state;
  for (const listener of stateListeners) listener(state);
  window.dispatchEvent(new CustomEvent('kovarnstate', {detail: state}));
}

// Passes a string to the program as UTF-8 in its memory for the length of one call.
export function withString(text, call) {
  const module = program.module;
  const size = module.lengthBytesUTF8(text) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(text, pointer, size);
  try {
    return call(pointer);
  } finally {
    module._free(pointer);
  }
}

const resumeListeners = [];
export function onResume(listener) {
  resumeListeners.push(listener);
}

// Lets the program go on after it was given keys. It goes on once this script returns.
export function resume() {
  if (!program.wakeForKey) return;
  const wake = program.wakeForKey;
  program.wakeForKey = null;
  for (const listener of resumeListeners) listener();
  setState('running');
  wake();
}

// A key pressed (the browser's key name and modifiers).
export function press(key, ctrl, alt, shift) {
  if (!program.host) return;
  withString(key, (pointer) => program.module._kovarn_web_key_pressed(
      program.host, pointer, ctrl ? 1 : 0, alt ? 1 : 0, shift ? 1 : 0));
  resume();
}

// Keys as kovarn-run reads its standard input (CR or LF is Enter).
export function typeText(text) {
  text = String(text);
  if (program.gaveUp) return;
  if (!program.host) {
    program.typedAhead += text;
    return;
  }
  withString(text, (pointer) => program.module._kovarn_web_type(program.host, pointer));
  resume();
}

export function waitsForAnyKey() {
  return program.anyKeyWait && program.wakeForKey !== null;
}
