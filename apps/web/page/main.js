// The page that plays kovarn (index.html) or runs kovarn-gfx (editor.html). It loads the
// program compiled to WebAssembly, keeps the savegames (or the editor's drawings) in the
// browser's IndexedDB (storage.js), draws the screen into the canvas #kovarn-screen scaled to
// fit the page (screen.js), turns the page's key events and its command field into keys
// (command-field.js, with the history of history.js), plays the beep, and fills the text view
// (text-view.js); page-controls.js has the menu and the reading settings, offline.js the
// service worker. One tab plays a
// game at a time (tab-lock.js): a second tab of the same game says so and offers to play
// there, and the first then stops, its files stored. The page's questions are in questions.js,
// its downloads and uploads in uploads.js.
//
// window.kovarn is its interface for embedding pages, tests and extra modules:
//   kovarn.state       "loading", "waiting" (for a key), "running" or "ended"
//   kovarn.exitStatus  the program's exit status once it has ended, null before
//   kovarn.transcript  everything the program wrote so far: kovarn-run's transcript bytes, each
//                      byte from 128 up as its code page 437 character
//   kovarn.type(text)  sends keys as kovarn-run reads its standard input (CR or LF is Enter,
//                      "\x03" Ctrl+C, "\b" Backspace, "\t" Tab, "\x1b" Esc)
// and a "kovarnstate" event on window at every change of state. While files are being written
// to IndexedDB, document.body.dataset.storing is "yes".
//
// kovarn.live is for an optional module that plays the game beside an author's work (a live
// preview's bar); the page itself never uses it. Each call returns a promise; calls are taken
// one after another, each once the one before is done.
//   live.loadPack(bytes)   starts a new game, in this page, from the game pack given (a
//                          Uint8Array, as publish packs the game; its game folder has the
//                          page's game's name); later starts use it too. Savegames stay.
//                          Resolves once the game waits for its first key.
//   live.restart()         starts a new game from the pack in use; resolves likewise.
//   live.replay(commands, bytes)
//                          starts a new game (from the pack given, as loadPack, when bytes are
//                          given) and types each line of commands (strings, without a line end)
//                          at its prompt in turn, answering every "Press any key..." before it
//                          with a key. Resolves to [{command, answer}]:
//                          answer is the transcript's text from after the command's line up to
//                          the program's next wait for a line (or its end).
//   live.commands()        the lines typed in this game so far, oldest first, before a resume
//                          too (the last 2,000; the game's name, which the page types itself,
//                          not among them); not a promise.
// It fires "kovarnstate" as ever, so the module can follow what the player does.
import {byId, config, autosaveFile, isEditor, keptFolders, root} from './config.js';
import {onState, press, program, setState, status, typeText, waitsForAnyKey}
    from './program.js';
import {beep, chooseFirstView, fitScreen, focusPlay, forgetCaret, paint, wireScreen}
    from './screen.js';
import {addTranscript, clearStory, onTypedLine, showTranscript, transcriptLength, transcriptSince,
        transcriptSoFar} from './text-view.js';
import {showContinue, wireCommandField} from './command-field.js';
import {askResume, askToPlayHere, describe, hideQuestion, say, showEnd} from './questions.js';
import {allStored, canStore, filesChanged, forgetChanges, openStorage, readKeptFiles,
        storageFailed, store} from './storage.js';
import {addTypedLine, addTypedLines, keepHistoryNow, startHistory, typedLines}
    from './history.js';
import {keepOffline} from './offline.js';
import {wirePageControls} from './page-controls.js';
import {claimGame, onTakeOver} from './tab-lock.js';
import {listAnew, refreshSavegames, savesMayHaveChanged, wireFiles} from './uploads.js';

// ---- The lines typed in this game (history.js).

let skipTyped = 0;  // typed lines still to come that the page typed itself (the game's name)

onTypedLine((line) => {
  if (skipTyped > 0) --skipTyped;
  else if (quiet) quiet.typed.push(line);
  else addTypedLine(line);
});

// While the live interface replays commands, the page's work at each wait (the text view, the
// savegames list, storing, the command field's state, the history kept), the program's paints
// of the screen and its automatic savegame wait for the replay's end, where they are done once;
// a frame wait goes on at once.
let quiet = null;  // {typed: [lines]} while replaying

// ---- The waits the program makes.

function waitForKey(wakeUp, anyKey) {
  program.wakeForKey = wakeUp;
  program.anyKeyWait = !isEditor && anyKey === true;
  if (quiet) {
    setState('waiting');
    return;
  }
  showTranscript(!isEditor && !program.anyKeyWait);
  refreshSavegames();
  store();
  if (status.state === 'loading') focusPlay();
  showContinue(program.anyKeyWait);
  setState('waiting');
  if (!program.anyKeyWait) keepOffline();  // at the first room's prompt, once it is shown
}

// The editor's key loop looks at the keyboard once a frame: between looks it waits for keys.
function nextFrame(wakeUp) {
  if (quiet) {
    Promise.resolve().then(wakeUp);
    return;
  }
  store();
  showTranscript(false);
  setState('waiting');
  let woken = false;
  const wake = () => {
    if (woken) return;
    woken = true;
    setState('running');
    wakeUp();
  };
  requestAnimationFrame(wake);
  setTimeout(wake, 100);  // a hidden page has no animation frames
}

// What the program calls (through web_host.js and web_program.js).
const pageSide = {
  attach(newHost, newPalette, newCp437) {
    program.host = newHost;
    if (!newHost) return;
    forgetCaret();
    const palette = new Uint32Array(16);
    // 0xRRGGBB to the canvas's bytes R, G, B, A in memory order.
    for (let i = 0; i < 16; ++i) {
      const rgb = newPalette[i];
      palette[i] = 0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
    }
    program.palette = palette;
    program.cp437 = newCp437;
  },
  paint,
  waitForKey,
  nextFrame,
  beep,
  transcript: addTranscript,
  filesChanged(written, removed) {
    filesChanged(written, removed);
    savesMayHaveChanged(written.concat(removed));
  },
  ended(exit) {
    program.host = 0;
    program.wakeForKey = null;
    showContinue(false);
    status.exitStatus = exit;
    // The end notice takes the focus before the last of the story is added, so placing the
    // focus lays out only the notice; the story's new text is laid out with the next frame,
    // as every answer's is.
    showEnd(exit);
    showTranscript(false);
    setState('ended');
    store();
  }
};

// ---- Loading and starting the program.

function decodeBase64(text) {
  const binary = atob(text.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function embedded(id) {
  const element = byId(id);
  return element ? decodeBase64(element.textContent) : null;
}

async function gamePack() {
  if (isEditor) return null;
  const inPage = embedded('kovarn-pack-data');
  if (inPage) return inPage;
  const response = await fetch(config.pack);
  if (!response.ok) throw new Error('cannot load ' + config.pack + ' (' + response.status + ')');
  return new Uint8Array(await response.arrayBuffer());
}

async function loadModule(wasm) {
  const settings = {
    kovarnPage: pageSide,
    noInitialRun: true,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text)
  };
  if (wasm) settings.wasmBinary = wasm;
  if (liveProgram) {
    settings.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(liveProgram, imports).then((instance) => receive(instance));
      return {};
    };
  }
  return KovarnModule(settings);
}

let wasmBinary = null;
let packBytes = null;

// Starts the program; fresh: a new game without asking; asked: the player has chosen to play
// here, taking the game over from another tab.
async function start(fresh, asked) {
  setState('loading');
  status.exitStatus = null;
  clearStory();
  hideQuestion('kovarn-end');
  hideQuestion('kovarn-choice');
  const packLoading = packBytes ? Promise.resolve(packBytes) : gamePack();
  if (!wasmBinary) wasmBinary = embedded('kovarn-wasm-data');
  const moduleLoading = loadModule(wasmBinary);
  await claimGame(asked === true);
  await openStorage();
  const loaded = await moduleLoading;
  packBytes = await packLoading;
  const FS = loaded.FS;
  FS.mkdirTree(root);
  for (const folder of keptFolders()) FS.mkdirTree(folder);
  await allStored();  // a program replaced in place has stored what it wrote
  try {
    await readKeptFiles(FS);
  } catch (error) {
    storageFailed(error);
  }
  if (program.gaveUp) return;  // taken over by another tab while loading
  program.module = loaded;
  forgetChanges();
  listAnew();
  if (isEditor) {
    loaded.callMain([root]);
    return;
  }
  FS.writeFile('/game.pack', packBytes);
  let mode = 'new';
  if (fresh !== true && FS.analyzePath(autosaveFile()).exists) {
    mode = await askResume();
    focusPlay();
  }
  if (program.gaveUp) return;
  skipTyped = mode === 'new' ? 1 : 0;
  startHistory(mode === 'resume');
  // Keys given before the program could take them follow the game's name, which the program
  // types itself at the game prompt.
  loaded.callMain([root, '/game.pack', config.game, mode]);
  if (program.typedAhead && program.host) {
    const text = program.typedAhead;
    program.typedAhead = '';
    typeText(text);
  }
}

// A fetch that fails is a TypeError whose text differs by browser: the player is told in plain
// words what happened and what to try.
function failedToLoad(error) {
  console.error(error);
  if (error instanceof TypeError) {
    say('The game could not be loaded: its files could not be fetched from the site (the ' +
        'network is down, or the site does not let this frame fetch them). Reload the page to ' +
        'try again.', true);
    return;
  }
  say('The game could not be loaded: ' + describe(error), true);
}

// ---- Another tab takes the game over: this one stores what it has, stops, and offers to
// play here again.

function stopHere() {
  program.gaveUp = true;
  program.typedAhead = '';
  program.host = 0;
  program.module = null;
  program.wakeForKey = null;
  showContinue(false);
  hideQuestion('kovarn-choice');
  setState('loading');
}

function offerPlayAgain() {
  askToPlayHere('This game is now played in another tab.').then(() => {
    program.gaveUp = false;
    start(false, true).catch(failedToLoad);
  });
}

onTakeOver(async () => {
  if (program.gaveUp) return;
  keepHistoryNow();
  if (program.module && canStore()) store();
  await allStored();
  stopHere();
  offerPlayAgain();
}, () => {
  stopHere();
  offerPlayAgain();
});

// ---- The live interface (see the top).

// Resolves once the program waits for a key or has ended.
function settled() {
  if (status.state === 'waiting' || status.state === 'ended') return Promise.resolve();
  return new Promise((resolve) => settledListeners.push(resolve));
}
const settledListeners = [];
onState((state) => {
  if (state === 'waiting' || state === 'ended') {
    for (const resolve of settledListeners.splice(0)) resolve();
  }
});

// The program compiled once for the live interface's starts in place, each of which then only
// instantiates it.
let liveProgram = null;

async function compiledProgram() {
  if (wasmBinary) return WebAssembly.compile(wasmBinary);
  const response = await fetch(config.program + '.wasm');
  if (!response.ok) throw new Error('cannot load ' + config.program + '.wasm');
  return WebAssembly.compile(await response.arrayBuffer());
}

// A new game in place of the one running (which is left suspended, never woken again).
async function startInPlace() {
  if (!liveProgram) liveProgram = await compiledProgram();
  store();
  program.host = 0;
  program.wakeForKey = null;
  program.module = null;
  await start(true);
  await settled();
}

async function replay(commands) {
  await startInPlace();
  const answers = [];
  quiet = {typed: []};
  program.module._kovarn_web_replaying(1);
  try {
    for (const command of commands) {
      while (waitsForAnyKey()) {
        press(' ', false, false, false);
        await settled();
      }
      if (status.state === 'ended') break;
      const before = transcriptLength();
      typeText(String(command) + '\r');
      await settled();
      while (waitsForAnyKey()) {
        press(' ', false, false, false);
        await settled();
      }
      let answer = transcriptSince(before);
      const echo = answer.indexOf('\n');
      if (echo >= 0) answer = answer.slice(echo + 1);
      answers.push({command: String(command), answer});
    }
  } finally {
    endQuiet();
  }
  return answers;
}

// The replay's end: the screen painted whole, and the page's work of the last wait done.
function endQuiet() {
  const {typed} = quiet;
  quiet = null;
  // The program paints the screen as it stands now, and writes what a wait writes.
  if (program.module && program.host) program.module._kovarn_web_replaying(0);
  if (typed.length) addTypedLines(typed);
  if (status.state === 'ended') return;
  showTranscript(!program.anyKeyWait);
  refreshSavegames();
  store();
  showContinue(program.anyKeyWait);
}

let liveQueue = Promise.resolve();
function queued(call) {
  const done = liveQueue.then(call);
  liveQueue = done.catch(() => {});
  return done;
}

const live = Object.freeze({
  loadPack(bytes) {
    return queued(() => {
      packBytes = new Uint8Array(bytes);
      return startInPlace();
    });
  },
  restart() {
    return queued(startInPlace);
  },
  replay(commands, bytes) {
    return queued(() => {
      if (bytes) packBytes = new Uint8Array(bytes);
      return replay([...commands]);
    });
  },
  commands() {
    return typedLines();
  }
});

window.kovarn = {
  get state() {
    return status.state;
  },
  get exitStatus() {
    return status.exitStatus;
  },
  get transcript() {
    return transcriptSoFar();
  },
  type: typeText,
  live
};

// ---- Wiring the page.

function wire() {
  const title = byId('kovarn-title');
  if (title) title.textContent = document.title;
  wireFiles();
  wirePageControls();
  byId('kovarn-restart').onclick = () => start(false).catch(failedToLoad);
  wireScreen();
  wireCommandField();
  chooseFirstView();
  fitScreen();
  focusPlay();
}

wire();
start(false).catch(failedToLoad);
