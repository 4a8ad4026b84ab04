// The page that plays kovarn (index.html) or runs kovarn-gfx (editor.html). It loads the
// program compiled to WebAssembly, keeps the play folder in the browser's IndexedDB, draws the
// screen into the canvas #kovarn-screen, turns the page's key events into keys, plays the beep,
// and fills the transcript pane. window.kovarn is its interface for embedding pages and tests:
//   kovarn.state       "loading", "waiting" (for a key), "running" or "ended"
//   kovarn.exitStatus  the program's exit status once it has ended, null before
//   kovarn.transcript  everything the program wrote so far: kovarn-run's transcript bytes, each
//                      byte from 128 up as its code page 437 character
//   kovarn.type(text)  sends keys as kovarn-run reads its standard input (CR or LF is Enter,
//                      "\x03" Ctrl+C, "\b" Backspace, "\t" Tab, "\x1b" Esc)
// and a "kovarnstate" event on window at every change of state. While the play folder is being
// written to IndexedDB, document.body.dataset.storing is "yes".
(function () {
  'use strict';

  const WIDTH = 640;
  const HEIGHT = 480;
  const CELL_WIDTH = 8;
  const CELL_HEIGHT = 16;
  const AUTOSAVE = 'autosave/game.sav';  // below the game's folder, beside its saves folder

  const config = JSON.parse(document.getElementById('kovarn-config').textContent);
  const isEditor = config.program === 'kovarn-gfx';
  const byId = (id) => document.getElementById(id);
  const canvas = byId('kovarn-screen');
  const context = canvas.getContext('2d', {alpha: false});
  const image = context.createImageData(WIDTH, HEIGHT);
  const imageWords = new Uint32Array(image.data.buffer);
  const caretBox = byId('kovarn-caret');
  const touchKeys = byId('kovarn-touch-keys');
  const pane = byId('kovarn-transcript');
  const notice = byId('kovarn-notice');

  // The folder the program plays in: one per page address, so two games published on one site
  // keep their own files and savegames (IndexedDB is kept per site, one database per folder).
  const folderOfPage = decodeURIComponent(location.pathname.replace(/[^/]*$/, ''));
  const root = '/' + config.program + folderOfPage.replace(/\/+$/, '');

  let module = null;       // the running program's emscripten module
  let host = 0;            // the program's host, for the keys
  let palette = null;      // 16 colours as 0xRRGGBB words
  let cp437 = null;        // 256 characters
  let wakeForKey = null;   // resumes the program waiting for a key
  let transcriptText = [];
  let transcriptBytes = [];
  let paneChunks = [];     // text for the pane not yet shown: [text, typed]
  let typedAhead = '';     // text typed before the program could take it
  let storing = null;      // the IndexedDB write under way
  let storeAgain = false;
  let unstored = false;    // keys were given since the play folder was last stored
  let storageWorks = true;
  let lastFrame = null;
  let lastCaret = null;

  const api = {
    state: 'loading',
    exitStatus: null,
    get transcript() {
      if (transcriptText.length > 1) transcriptText = [transcriptText.join('')];
      return transcriptText.length ? transcriptText[0] : '';
    },
    type(text) {
      text = String(text);
      if (!host) {
        typedAhead += text;
        return;
      }
      withString(text, (pointer) => module._kovarn_web_type(host, pointer));
      resume();
    }
  };
  window.kovarn = api;

  function setState(state) {
    if (api.state === state) return;
    api.state = state;
    document.body.dataset.state = state;
    window.dispatchEvent(new CustomEvent('kovarnstate', {detail: state}));
  }

  function say(text, urgent) {
    notice.textContent = text;
    notice.setAttribute('role', urgent ? 'alert' : 'status');
    notice.hidden = !text;
  }

  // Passes a string to the program as UTF-8 in its memory for the length of one call.
  function withString(text, call) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    try {
      call(pointer);
    } finally {
      module._free(pointer);
    }
  }

  // Lets the program go on after it was given keys. It goes on once this script returns, and
  // what it did is stored when it next waits.
  function resume() {
    unstored = true;
    if (!wakeForKey) return;
    const wake = wakeForKey;
    wakeForKey = null;
    setState('running');
    wake();
  }

  // ---- The screen: the canvas holds exactly the console's 640 x 480 pixels; the caret is drawn
  // over it by its own element, so the canvas's pixels are those of a screen dump.

  function paint(pixels, caret) {
    for (let i = 0; i < pixels.length; ++i) imageWords[i] = palette[pixels[i] & 15];
    context.putImageData(image, 0, 0);
    lastFrame = pixels;
    lastCaret = caret;
    placeCaret();
  }

  function cssColour(index) {
    const rgb = palette[index & 15];
    return 'rgb(' + (rgb & 255) + ',' + ((rgb >> 8) & 255) + ',' + ((rgb >> 16) & 255) + ')';
  }

  function placeCaret() {
    const caret = lastCaret;
    if (!caret || !caret.visible || caret.row < 1 || caret.column < 1 || caret.column > 80) {
      caretBox.hidden = true;
      return;
    }
    const scale = canvas.getBoundingClientRect().width / WIDTH;
    const height = caret.insert ? CELL_HEIGHT : 2;
    caretBox.hidden = false;
    caretBox.classList.toggle('inserting', caret.insert);
    caretBox.style.left = (caret.column - 1) * CELL_WIDTH * scale + 'px';
    caretBox.style.top = ((caret.row - 1) * CELL_HEIGHT + CELL_HEIGHT - height) * scale + 'px';
    caretBox.style.width = CELL_WIDTH * scale + 'px';
    caretBox.style.height = height * scale + 'px';
    caretBox.style.background = cssColour(caret.colour);
  }

  // The largest whole multiple of the screen's size, in device pixels, that fits the window.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const bar = byId('kovarn-controls').getBoundingClientRect().height;
    const room = Math.min(window.innerWidth * ratio / WIDTH,
                          (window.innerHeight - bar) * ratio / HEIGHT);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = WIDTH * scale / ratio + 'px';
    canvas.style.height = HEIGHT * scale / ratio + 'px';
    placeCaret();
  }

  // ---- The transcript: kept as bytes for the download, as text for kovarn.transcript, and
  // shown in the pane once the program waits, so a screen reader reads each command's answer
  // at once. The typed line is shown but not read out again.

  const ascii = new TextDecoder('ascii');

  function textOf(bytes, forPane) {
    // Mostly plain printable text and line breaks, decoded at once.
    if (!bytes.some((b) => b >= 127 || (b < 32 && b !== 10))) return ascii.decode(bytes);
    let text = '';
    for (const b of bytes) {
      if (b >= 128) text += String.fromCharCode(cp437[b]);
      else if (!forPane || b === 10 || (b >= 32 && b < 127)) text += String.fromCharCode(b);
      else if (b !== 7) text += String.fromCharCode(cp437[b]);
    }
    return text;
  }

  function addTranscript(bytes, typed) {
    transcriptBytes.push(bytes);
    transcriptText.push(textOf(bytes, false));
    const text = textOf(bytes, true);
    const last = paneChunks[paneChunks.length - 1];
    if (last && last[1] === typed) last[0] += text;
    else paneChunks.push([text, typed]);
  }

  function showTranscript() {
    if (!paneChunks.length) return;
    const atEnd = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 4;
    const fragment = document.createDocumentFragment();
    for (const [text, typed] of paneChunks) {
      if (!typed) {
        fragment.appendChild(document.createTextNode(text));
        continue;
      }
      const span = document.createElement('span');
      span.textContent = text;
      span.className = 'typed';
      span.setAttribute('aria-hidden', 'true');
      fragment.appendChild(span);
    }
    paneChunks = [];
    pane.appendChild(fragment);
    if (atEnd || pane.scrollHeight <= pane.clientHeight * 2) pane.scrollTop = pane.scrollHeight;
  }

  // ---- The beep: a tenth of a second of square wave at 880 Hz.

  let audio = null;
  function beep() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const level = audio.createGain();
      const now = audio.currentTime;
      tone.type = 'square';
      tone.frequency.value = 880;
      level.gain.setValueAtTime(0, now);
      level.gain.linearRampToValueAtTime(0.08, now + 0.003);
      level.gain.setValueAtTime(0.08, now + 0.097);
      level.gain.linearRampToValueAtTime(0, now + 0.1);
      tone.connect(level).connect(audio.destination);
      tone.start(now);
      tone.stop(now + 0.1);
    } catch (e) {
      // no sound where the browser has none
    }
  }

  // ---- Keys.

  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
                                'NumLock', 'ScrollLock', 'OS']);

  function press(key, ctrl, alt, shift) {
    if (!host) return;
    withString(key, (pointer) => module._kovarn_web_key_pressed(host, pointer, ctrl ? 1 : 0,
                                                                 alt ? 1 : 0, shift ? 1 : 0));
    resume();
  }

  function onKeyDown(event) {
    if (event.isComposing || event.key === 'Dead' || event.key === 'Unidentified') return;
    if (event.metaKey) return;  // the system's and the browser's own shortcuts
    if (event.key === 'Tab' && event.shiftKey) return;  // leaves the screen for the buttons
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      toggleFullScreen();
      return;
    }
    if (audio && audio.state === 'suspended') audio.resume();
    if (!modifierKeys.has(event.key)) event.preventDefault();
    press(event.key, event.ctrlKey, event.altKey, event.shiftKey);
  }

  // Text from an on-screen keyboard, which sends no usable key events.
  function onTouchInput(event) {
    if (event.inputType === 'deleteContentBackward') {
      press('Backspace', false, false, false);
    } else if (event.inputType === 'insertLineBreak') {
      press('Enter', false, false, false);
    } else if (event.data) {
      for (const character of event.data) press(character, false, false, false);
    }
    touchKeys.value = '';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else byId('kovarn-stage').requestFullscreen().catch(() => {});
  }

  function focusScreen() {
    if (document.activeElement !== touchKeys) canvas.focus({preventScroll: true});
  }

  // ---- The waits the program makes.

  function waitForKey(wakeUp) {
    wakeForKey = wakeUp;
    showTranscript();
    refreshSavegames();
    if (unstored) store();
    if (api.state === 'loading') showControls();
    setState('waiting');
  }

  // The editor's key loop looks at the keyboard once a frame: between looks it waits for keys.
  function nextFrame(wakeUp) {
    if (unstored) store();
    showTranscript();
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

  // ---- Storage: the play folder lives in IndexedDB and is written after every command.

  function syncFolder(populate) {
    return new Promise((resolve, reject) => {
      module.FS.syncfs(populate, (error) => (error ? reject(error) : resolve()));
    });
  }

  function store() {
    unstored = false;
    if (!module || !storageWorks) return;
    if (storing) {
      storeAgain = true;
      return;
    }
    const current = module;
    document.body.dataset.storing = 'yes';
    storing = syncFolder(false).then(() => {
      if (notice.dataset.storage) say('');
      delete notice.dataset.storage;
    }, (error) => {
      notice.dataset.storage = 'failed';
      say('Your progress could not be stored in this browser (' + describe(error) +
          '). Download your savegames to keep them.', true);
    }).finally(() => {
      storing = null;
      if (storeAgain && current === module) {
        storeAgain = false;
        store();
      } else {
        document.body.dataset.storing = 'no';
      }
    });
  }

  function describe(error) {
    if (!error) return 'unknown error';
    if (error.name === 'QuotaExceededError') return 'the storage is full';
    return error.message || error.name || String(error);
  }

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

  const pageSide = {
    attach(newHost, newPalette, newCp437) {
      host = newHost;
      if (!newHost) return;
      palette = new Uint32Array(16);
      // 0xRRGGBB to the canvas's bytes R, G, B, A in memory order.
      for (let i = 0; i < 16; ++i) {
        const rgb = newPalette[i];
        palette[i] = 0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
      }
      cp437 = newCp437;
      if (typedAhead) {
        const text = typedAhead;
        typedAhead = '';
        withString(text, (pointer) => module._kovarn_web_type(host, pointer));
      }
    },
    paint: paint,
    waitForKey: waitForKey,
    nextFrame: nextFrame,
    beep: beep,
    transcript: addTranscript,
    ended(status) {
      host = 0;
      showTranscript();
      api.exitStatus = status;
      setState('ended');
      store();
      showEnd(status);
    }
  };

  async function loadModule(wasm) {
    const settings = {
      kovarnPage: pageSide,
      noInitialRun: true,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text)
    };
    if (wasm) settings.wasmBinary = wasm;
    return KovarnModule(settings);
  }

  let wasmBinary = null;
  let packBytes = null;

  async function start(fresh) {
    setState('loading');
    api.exitStatus = null;
    transcriptText = [];
    transcriptBytes = [];
    paneChunks = [];
    pane.textContent = '';
    byId('kovarn-end').hidden = true;
    if (byId('kovarn-choice')) byId('kovarn-choice').hidden = true;
    const packLoading = packBytes ? Promise.resolve(packBytes) : gamePack();
    if (!wasmBinary) wasmBinary = embedded('kovarn-wasm-data');
    module = await loadModule(wasmBinary);
    packBytes = await packLoading;
    const FS = module.FS;
    FS.mkdirTree(root);
    try {
      FS.mount(module.IDBFS, {}, root);
      await syncFolder(true);
    } catch (error) {
      storageWorks = false;
      say('This browser does not let the page keep your progress (' + describe(error) +
          '). You can play, and download your savegames to keep them.', true);
    }
    if (isEditor) {
      module.callMain([root]);
      return;
    }
    FS.writeFile('/game.pack', packBytes);
    const autosave = root + '/' + config.game + '/' + AUTOSAVE;
    let mode = 'new';
    if (fresh !== true && FS.analyzePath(autosave).exists) mode = await askResume();
    module.callMain([root, '/game.pack', config.game, mode]);
  }

  function askResume() {
    const choice = byId('kovarn-choice');
    choice.hidden = false;
    byId('kovarn-resume').focus();
    return new Promise((resolve) => {
      byId('kovarn-resume').onclick = () => resolve('resume');
      byId('kovarn-new-game').onclick = () => resolve('new');
    }).then((mode) => {
      choice.hidden = true;
      focusScreen();
      return mode;
    });
  }

  function showControls() {
    focusScreen();
  }

  function showEnd(status) {
    const how = status === 0 ? 'The program has ended.'
              : status === 130 ? 'The program was stopped (Break).'
              : 'The program has ended with a failure (status ' + status + ').';
    byId('kovarn-end-text').textContent = how;
    byId('kovarn-end').hidden = false;
    byId('kovarn-restart').focus();
  }

  // ---- Files the player takes along: the transcript, savegames, drawings.

  function download(name, parts) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(parts, {type: 'application/octet-stream'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function savesFolder() {
    return root + '/' + config.game + '/saves';
  }

  function listFolder(folder, suffix) {
    try {
      return module.FS.readdir(folder).filter((name) => name.endsWith(suffix) &&
                                                        name.length > suffix.length);
    } catch (e) {
      return [];
    }
  }

  // The savegames in the list, newest first.
  function refreshSavegames() {
    const list = byId('kovarn-savegames');
    if (!list || !module) return;
    const names = listFolder(savesFolder(), '.sav').map((file) => file.slice(0, -4));
    const chosen = list.value;
    list.textContent = '';
    for (const name of names.sort()) {
      const option = document.createElement('option');
      option.value = option.textContent = name;
      list.appendChild(option);
    }
    if (names.includes(chosen)) list.value = chosen;
    byId('kovarn-download-save').disabled = names.length === 0;
  }

  function downloadSavegame() {
    const name = byId('kovarn-savegames').value;
    const out = '/savegame.pack';
    let written = 0;
    withString(savesFolder(), (saves) => withString(name, (named) => withString(out,
        (path) => { written = module._kovarn_web_pack_savegame(saves, named, path); })));
    if (!written) {
      say('The savegame ' + name + ' could not be read.', true);
      return;
    }
    download(config.game + '-' + name + '.kovarn-save', [module.FS.readFile(out)]);
    module.FS.unlink(out);
  }

  async function uploadSavegame(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const packPath = '/upload.pack';
    module.FS.writeFile(packPath, bytes);
    const nameBuffer = module._malloc(256);
    let name = null;
    withString(savesFolder(), (saves) => withString(packPath, (path) => {
      if (module._kovarn_web_unpack_savegame(saves, path, nameBuffer, 256)) {
        name = module.UTF8ToString(nameBuffer);
      }
    }));
    module._free(nameBuffer);
    module.FS.unlink(packPath);
    if (name === null) {
      say(file.name + ' is no kovarn savegame.', true);
      return;
    }
    refreshSavegames();
    store();
    say('The savegame ' + name + ' is here: type LOAD ' + name + ' to play it.');
  }

  // The drawing saved last: the newest drawing file in the editor's folder.
  function lastDrawing() {
    let newest = null;
    for (const name of listFolder(root, '.gfx')) {
      const time = module.FS.stat(root + '/' + name).mtime.getTime();
      if (!newest || time >= newest.time) newest = {name, time};
    }
    return newest && newest.name;
  }

  async function uploadDrawing(file) {
    const name = file.name.replace(/^.*[\\/]/, '');
    if (!/\.gfx$/i.test(name) || /[\x00-\x1f\x7f]/.test(name) || name.startsWith('.')) {
      say(file.name + ' is no drawing file (NAME.gfx).', true);
      return;
    }
    const stem = name.slice(0, -4);
    module.FS.writeFile(root + '/' + stem + '.gfx', new Uint8Array(await file.arrayBuffer()));
    store();
    say('The drawing ' + stem + ' is here: restore it with I and the name ' + stem + '.');
  }

  // A button that opens its file input; the chosen file goes to upload.
  function wireUpload(buttonId, inputId, upload) {
    const button = byId(buttonId);
    const input = byId(inputId);
    if (!button || !input) return;
    button.onclick = () => input.click();
    input.onchange = () => {
      const file = input.files[0];
      input.value = '';
      if (file && module) {
        upload(file).catch((error) => say('The upload failed: ' + describe(error), true))
            .finally(focusScreen);
      }
    };
  }

  function wire() {
    if (byId('kovarn-download-save')) {
      byId('kovarn-download-save').onclick = () => {
        downloadSavegame();
        focusScreen();
      };
    }
    wireUpload('kovarn-upload-save', 'kovarn-upload-save-file', uploadSavegame);
    wireUpload('kovarn-upload-drawing', 'kovarn-upload-drawing-file', uploadDrawing);
    if (byId('kovarn-download-drawing')) {
      byId('kovarn-download-drawing').onclick = () => {
        const name = module && lastDrawing();
        if (name) download(name, [module.FS.readFile(root + '/' + name)]);
        else say('No drawing has been saved yet (U saves one).', true);
        focusScreen();
      };
    }
    byId('kovarn-download-transcript').onclick = () => {
      download((config.game || config.program) + '-transcript.txt', transcriptBytes);
      focusScreen();
    };
    byId('kovarn-restart').onclick = () => start(false);
    canvas.addEventListener('keydown', onKeyDown);
    touchKeys.addEventListener('keydown', onKeyDown);
    touchKeys.addEventListener('input', onTouchInput);
    canvas.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'touch' || event.pointerType === 'pen') touchKeys.focus();
      else canvas.focus();
    });
    // A key typed while nothing on the page has the focus goes to the screen.
    document.addEventListener('keydown', (event) => {
      if (event.target === document.body && api.state !== 'ended' && !event.metaKey) {
        canvas.focus();
        onKeyDown(event);
      }
    });
    window.addEventListener('resize', fitScreen);
    fitScreen();
    focusScreen();
  }

  wire();
  start(false).catch((error) => {
    console.error(error);
    say('The game could not be loaded: ' + describe(error), true);
  });
})();
