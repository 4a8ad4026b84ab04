// The page that plays kovarn (index.html) or runs kovarn-gfx (editor.html). It loads the
// program compiled to WebAssembly, keeps the play folder's changed files in the browser's
// IndexedDB, draws the screen into the canvas #kovarn-screen scaled to fit the page, turns the
// page's key events and its command field into keys, plays the beep, and fills the text view.
// One tab plays a game at a time (a Web Lock per play folder): a second tab of the same game
// says so and offers to play there, and the first then stops, its files stored.
// window.kovarn is its interface for embedding pages and tests:
//   kovarn.state       "loading", "waiting" (for a key), "running" or "ended"
//   kovarn.exitStatus  the program's exit status once it has ended, null before
//   kovarn.transcript  everything the program wrote so far: kovarn-run's transcript bytes, each
//                      byte from 128 up as its code page 437 character
//   kovarn.type(text)  sends keys as kovarn-run reads its standard input (CR or LF is Enter,
//                      "\x03" Ctrl+C, "\b" Backspace, "\t" Tab, "\x1b" Esc)
// and a "kovarnstate" event on window at every change of state. While files are being written
// to IndexedDB, document.body.dataset.storing is "yes".
(function () {
  'use strict';

  const WIDTH = 640;
  const HEIGHT = 480;
  const CELL_WIDTH = 8;
  const CELL_HEIGHT = 16;
  const AUTOSAVE = 'autosave/game.sav';  // below the game's folder, beside its saves folder
  const TURNS_KEPT = 200;                // the text view's answers kept as elements, at most
  const TURNS_GROUPED = 20;              // answers in one group of the text view
  const UPLOAD_LIMIT = 1024 * 1024;      // a savegame is a few kilobytes
  const VIEW_KEY = 'kovarn-view';        // the player's choice of view, in localStorage

  const config = JSON.parse(document.getElementById('kovarn-config').textContent);
  const isEditor = config.program === 'kovarn-gfx';
  const byId = (id) => document.getElementById(id);
  const canvas = byId('kovarn-screen');
  const context = canvas.getContext('2d', {alpha: false});
  const caretBox = byId('kovarn-caret');
  const story = byId('kovarn-story') || byId('kovarn-transcript');
  const commandForm = byId('kovarn-command');
  const commandLine = byId('kovarn-command-line');
  const continueButton = byId('kovarn-continue');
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
  let anyKeyWait = false;  // the program waits for any key ("Press any key...")
  let transcriptText = [];
  let transcriptBytes = [];
  let typedAhead = '';     // text typed before the program could take it
  let unstored = false;    // keys were given since the play folder was last stored
  let lastCaret = null;
  let touchUsed = false;   // the last pointer on the screen was a finger or a pen
  let gaveUp = false;      // another tab plays the game now: this one stores nothing more

  const api = {
    state: 'loading',
    exitStatus: null,
    get transcript() {
      if (transcriptText.length > 1) transcriptText = [transcriptText.join('')];
      return transcriptText.length ? transcriptText[0] : '';
    },
    type(text) {
      text = String(text);
      if (gaveUp) return;  // another tab plays the game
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
    refit();
  }

  // Passes a string to the program as UTF-8 in its memory for the length of one call.
  function withString(text, call) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    try {
      return call(pointer);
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
    showContinue(false);
    setState('running');
    wake();
  }

  // ---- The screen: the canvas holds exactly the console's 640 x 480 pixels; the caret is drawn
  // over it by its own element, so the canvas's pixels are those of a screen dump.

  // The program hands over the screen in the canvas's colours, in its own memory, with the
  // rows that changed since the last frame (a command mostly scrolls the text window and leaves
  // the picture as it was): only those go to the canvas. The image is a view of that memory,
  // made again when the memory has grown (which replaces its buffer).
  let image = null;

  function paint(buffer, offset, top, bottom, caret) {
    if (!image || image.data.buffer !== buffer || image.data.byteOffset !== offset) {
      image = new ImageData(new Uint8ClampedArray(buffer, offset, WIDTH * HEIGHT * 4), WIDTH,
                            HEIGHT);
    }
    if (top >= 0) context.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top + 1);
    lastCaret = caret;
    placeCaret();
  }

  function cssColour(index) {
    const rgb = palette[index & 15];
    return 'rgb(' + (rgb & 255) + ',' + ((rgb >> 8) & 255) + ',' + ((rgb >> 16) & 255) + ')';
  }

  let screenScale = 1;  // CSS pixels per screen pixel

  let placed = '';  // the caret as last placed, so that an unchanged one is not placed again

  function placeCaret() {
    const caret = lastCaret;
    const visible = caret && caret.visible && caret.row >= 1 && caret.column >= 1 &&
                    caret.column <= 80;
    const key = visible ? [caret.row, caret.column, caret.insert, caret.colour, screenScale].join()
                      : 'hidden';
    if (key === placed) return;
    placed = key;
    if (!visible) {
      caretBox.hidden = true;
      return;
    }
    const scale = screenScale;
    const height = caret.insert ? CELL_HEIGHT : 2;
    caretBox.hidden = false;
    caretBox.classList.toggle('inserting', caret.insert);
    caretBox.style.left = (caret.column - 1) * CELL_WIDTH * scale + 'px';
    caretBox.style.top = ((caret.row - 1) * CELL_HEIGHT + CELL_HEIGHT - height) * scale + 'px';
    caretBox.style.width = CELL_WIDTH * scale + 'px';
    caretBox.style.height = height * scale + 'px';
    caretBox.style.background = cssColour(caret.colour);
  }

  // The screen's scale for a room of width x height CSS pixels: the largest whole multiple of
  // its size that fits, taken in device pixels where that is no smaller (so that each of its
  // pixels covers whole device pixels); where not even the whole size fits, the largest factor
  // that does, with both sides whole device pixels. Returns CSS pixels per screen pixel.
  function screenScaleFor(width, height, ratio) {
    const fits = Math.max(0, Math.min(width / WIDTH, height / HEIGHT));
    if (fits >= 1) return Math.max(Math.floor(fits), Math.floor(fits * ratio) / ratio);
    const step = 160 * ratio;  // 640 x 480 is 4 x 3 steps of 160
    return Math.floor(fits * step) / step;
  }

  function viewportHeight() {
    return window.visualViewport ? window.visualViewport.height : window.innerHeight;
  }

  // Sizes the screen to fit the page's width and the height left to it: in the screen view the
  // height below what stands above it, in the text view at most half the page, leaving the
  // rest to the story and the command field.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const height = viewportHeight();
    document.body.style.setProperty('--kovarn-viewport-height', height + 'px');
    const frame = byId('kovarn-frame');
    const width = document.documentElement.clientWidth;
    const above = Math.ceil(frame.getBoundingClientRect().top + window.scrollY);
    let room = height - above;
    if (textView) {
      const command = commandForm ? commandForm.offsetHeight : 0;
      room = Math.min(room - command - height * 0.3, height * 0.5);
    }
    screenScale = screenScaleFor(width, room, ratio);
    canvas.classList.toggle('smooth', screenScale * ratio < 1);
    canvas.style.width = WIDTH * screenScale + 'px';
    canvas.style.height = HEIGHT * screenScale + 'px';
    placeCaret();
  }

  // A notice or question shown or hidden moves the screen: it is refitted at the next frame,
  // with whatever else changed by then, so the program's answer never waits for a layout.
  let fitDue = false;
  function refit() {
    if (fitDue) return;
    fitDue = true;
    requestAnimationFrame(() => {
      fitDue = false;
      fitScreen();
    });
  }

  // ---- The two views: the screen first, or the text view first with the screen above it.

  let textView = false;

  function keptView() {
    try {
      return localStorage.getItem(VIEW_KEY);
    } catch (e) {
      return null;
    }
  }

  function chooseView(text, keep) {
    textView = text;
    document.body.classList.toggle('kovarn-text-view', text);
    const button = byId('kovarn-view-switch');
    if (button) {
      button.setAttribute('aria-pressed', String(text));
    }
    if (keep) {
      try {
        localStorage.setItem(VIEW_KEY, text ? 'text' : 'screen');
      } catch (e) {
        // the choice lasts as long as the page where nothing can be kept
      }
    }
    fitScreen();
  }

  // ---- The transcript and the text view. The transcript is kept as bytes for the download
  // and as text for kovarn.transcript. The text view shows what the text window shows: printed
  // lines, each typed command once, the status line as a line of its own when it changes, a
  // picture's description; the line breaks of a blanked window and blank runs are left out.
  // What comes in is shown once the program waits, in one append; older answers are folded
  // away so the page keeps a bounded number of elements.

  const ascii = new TextDecoder('ascii');
  const utf8 = new TextDecoder('utf-8');
  const PRINTED = 0, TYPED = 1, STATUS_BYTES = 2, BLANKED = 3, STATUS_LINE = 4, PICTURE = 5;

  // Mostly plain printable text and line breaks, which reads the same in the transcript and in
  // the text view, and is decoded at once.
  function isPlain(bytes) {
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b >= 127 || (b < 32 && b !== 10)) return false;
    }
    return true;
  }

  function textOf(bytes, forView, plain = isPlain(bytes)) {
    if (plain) return ascii.decode(bytes);
    let text = '';
    for (const b of bytes) {
      if (b >= 128) text += String.fromCharCode(cp437[b]);
      else if (!forView || b === 10 || (b >= 32 && b < 127)) text += String.fromCharCode(b);
      else if (b !== 7) text += String.fromCharCode(cp437[b]);
    }
    return text;
  }

  let fragment = document.createDocumentFragment();  // answers gathered, not yet shown
  let turn = null;          // the element of the answer being gathered
  let turnText = '';        // its printed text not yet put into it
  let newPage = true;       // the window was blanked: what comes next starts a page
  let atLineStart = true;
  let blankLines = 0;       // empty lines in a row just shown
  let lastStatus = null;
  let turnsShown = 0;
  let group = null;         // the group of answers shown last

  function currentTurn() {
    if (!turn) {
      turn = document.createElement('div');
      turn.className = newPage ? 'turn page' : 'turn';
      newPage = false;
      fragment.appendChild(turn);
    }
    return turn;
  }

  function flushText() {
    if (!turnText) return;
    currentTurn().appendChild(document.createTextNode(turnText));
    turnText = '';
  }

  // What follows a blanked window starts an element of its own, marked as a new page.
  function startPageIfDue() {
    if (!newPage) return;
    flushText();
    turn = null;
  }

  // Printed text, line by line: empty lines at the start of a page and after another empty
  // line are left out.
  function addStoryText(text) {
    let start = 0;
    while (start < text.length) {
      const end = text.indexOf('\n', start);
      const line = end < 0 ? text.slice(start) : text.slice(start, end);
      if (line) {
        startPageIfDue();
        turnText += line;
        atLineStart = false;
        blankLines = 0;
      }
      if (end < 0) break;
      if (!atLineStart) {
        turnText += '\n';
        atLineStart = true;
      } else if (!newPage && blankLines === 0 && (turn || turnText || turnsShown)) {
        turnText += '\n';
        blankLines = 1;
      }
      start = end + 1;
    }
  }

  function addElement(className, text) {
    startPageIfDue();
    flushText();
    const typed = className === 'typed';
    const element = document.createElement(typed ? 'span' : 'div');
    element.className = className;
    element.textContent = text;
    if (typed) element.setAttribute('aria-hidden', 'true');
    currentTurn().appendChild(element);
    atLineStart = true;
    blankLines = 0;
  }

  // The status row as "Title — score/maximum".
  function statusText(row) {
    const bar = row.lastIndexOf('|');
    if (bar < 0) return row.trim();
    return row.slice(0, bar).trim() + ' \u2014 ' + row.slice(bar + 1).trim();
  }

  function pictureDescription(name) {
    if (!module || !config.game) return null;
    const file = root + '/' + config.game + '/gfx/' + name + '.txt';
    try {
      return utf8.decode(module.FS.readFile(file)).replace(/\r\n?/g, '\n').trim() || null;
    } catch (e) {
      return null;
    }
  }

  function addTranscript(bytes, kind) {
    const plain = isPlain(bytes);
    let text = null;
    if (kind <= BLANKED) {
      text = textOf(bytes, false, plain);
      transcriptBytes.push(bytes);
      transcriptText.push(text);
    }
    if (!story) return;
    const viewText = () => (plain && text !== null ? text : textOf(bytes, true, plain));
    if (kind === PRINTED) {
      addStoryText(viewText());
    } else if (kind === TYPED) {
      addElement('typed', viewText());
    } else if (kind === BLANKED) {
      flushText();
      turn = null;
      newPage = true;
      atLineStart = true;
      blankLines = 0;
    } else if (kind === STATUS_LINE) {
      const status = statusText(textOf(bytes, true, plain));
      if (status !== lastStatus) {
        lastStatus = status;
        addElement('status', status);
      }
    } else if (kind === PICTURE) {
      const description = pictureDescription(textOf(bytes, false, plain));
      if (description) addElement('picture', description);
    }
  }

  // Shows what was gathered in one append, and folds the oldest answers away. The answers are
  // kept in groups of TURNS_GROUPED, so that laying out a new answer goes over a few groups and
  // one group's answers rather than over every answer kept, and folding takes away the oldest
  // group whole.
  function showTranscript() {
    flushText();
    turn = null;
    const added = fragment.childNodes.length;
    if (!added) return;
    while (fragment.firstChild) {
      if (!group || group.childElementCount >= TURNS_GROUPED) {
        group = document.createElement('div');
        group.className = 'turns';
        story.appendChild(group);
      }
      let room = TURNS_GROUPED - group.childElementCount;
      if (room >= fragment.childNodes.length) {
        group.appendChild(fragment);
      } else {
        const part = document.createDocumentFragment();
        while (room-- > 0) part.appendChild(fragment.firstChild);
        group.appendChild(part);
      }
    }
    turnsShown += added;
    const folded = byId('kovarn-folded');
    while (turnsShown > TURNS_KEPT) {
      const oldest = folded ? folded.nextElementSibling : story.firstElementChild;
      if (!oldest || oldest === group) break;
      turnsShown -= oldest.childElementCount;
      oldest.remove();
      if (folded) folded.hidden = false;
    }
  }

  function clearStory() {
    transcriptText = [];
    transcriptBytes = [];
    fragment = document.createDocumentFragment();
    turn = null;
    turnText = '';
    newPage = true;
    atLineStart = true;
    blankLines = 0;
    lastStatus = null;
    turnsShown = 0;
    group = null;
    if (!story) return;
    const folded = byId('kovarn-folded');
    story.textContent = '';
    if (folded) {
      folded.hidden = true;
      story.appendChild(folded);
    }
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

  // ---- Keys: on the screen as on the desktop, and the command field for every device.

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

  // The command field is edited by the browser; the line goes to the program whole when it is
  // sent (Enter, or the soft keyboard's send key), so a predictive keyboard's composed word
  // arrives once, as composed. Esc empties it, Tab in a line being typed goes into it (the
  // program turns it into blanks to the next tab stop, as when typed on the screen), Ctrl+C
  // with nothing selected is Break. At "Press any key..." a key ends the wait as on the screen.
  function onCommandKeyDown(event) {
    if (event.isComposing || event.metaKey) return;
    if (anyKeyWait && wakeForKey) {
      if (event.key === 'Tab' || modifierKeys.has(event.key) || event.key === 'Unidentified' ||
          event.key === 'Process') {
        return;
      }
      event.preventDefault();
      press(event.key, event.ctrlKey, event.altKey, event.shiftKey);
      return;
    }
    const selected = commandLine.selectionStart !== commandLine.selectionEnd;
    if ((event.key === 'c' && event.ctrlKey && !selected) || event.key === 'Pause') {
      event.preventDefault();
      commandLine.value = '';
      press(event.key, true, false, false);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      commandLine.value = '';
    } else if (event.key === 'Tab' && !event.shiftKey && commandLine.value) {
      event.preventDefault();
      commandLine.setRangeText('\t', commandLine.selectionStart, commandLine.selectionEnd,
                               'end');
    }
  }

  // Text that came without a usable key event (a soft keyboard) while any key is awaited ends
  // the wait, as its key would have.
  function onCommandInput(event) {
    if (event.isComposing || !anyKeyWait || !wakeForKey) return;
    commandLine.value = '';
    press(' ', false, false, false);
  }

  // A line sent while any key is awaited (typed before the wait came) first ends the wait.
  function sendCommand(event) {
    event.preventDefault();
    const line = commandLine.value;
    commandLine.value = '';
    if (api.state === 'ended') return;  // nothing takes it until "Start again"
    if (anyKeyWait && wakeForKey) {
      press('Enter', false, false, false);
      if (!line) return;
    }
    api.type(line + '\r');
  }

  // Text from an on-screen keyboard into the editor page's hidden field, which sends no usable
  // key events.
  function onTouchInput(event) {
    if (event.inputType === 'deleteContentBackward') {
      press('Backspace', false, false, false);
    } else if (event.inputType === 'insertLineBreak') {
      press('Enter', false, false, false);
    } else if (event.data) {
      for (const character of event.data) press(character, false, false, false);
    }
    event.target.value = '';
  }

  function continueGame() {
    if (anyKeyWait && wakeForKey) press(' ', false, false, false);
    focusPlay();
  }

  function showContinue(show) {
    if (continueButton && continueButton.hidden === show) continueButton.hidden = !show;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else byId('kovarn-stage').requestFullscreen().catch(() => {});
  }

  // Where keys go when the page gives the focus back: the command field for a player who plays
  // with it (a finger on the screen, or the text view), else the screen, as on a desktop.
  function focusPlay() {
    const active = document.activeElement;
    if (active === commandLine) return;
    if (commandLine && (touchUsed || textView)) commandLine.focus({preventScroll: true});
    else canvas.focus({preventScroll: true});
  }

  // ---- The waits the program makes.

  function waitForKey(wakeUp, anyKey) {
    wakeForKey = wakeUp;
    anyKeyWait = !isEditor && anyKey === true;
    showTranscript();
    refreshSavegames();
    if (unstored) store();
    if (api.state === 'loading') focusPlay();
    showContinue(anyKeyWait);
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

  // ---- Storage: the files of the play folder in IndexedDB, one record a file (as emscripten's
  // IDBFS keeps them, so a folder kept by an earlier page is read), loaded when the program
  // starts. When the program waits, the files that changed since the last look are written and
  // the files it removed are deleted, in one transaction; files this tab never had are never
  // touched, so what another tab stored stays.

  const STORE = 'FILE_DATA';
  let db = null;            // the open database; null where nothing can be kept
  let known = new Map();    // path -> {node, timestamp, size} as last stored or loaded
  let lastLook = 0;         // Date.now() at the last look
  let pendingWrites = 0;
  let folderChanges = 0;    // writes, removals and renames the memory file system made so far
  let watched = false;      // folderChanges counts them all (else every look goes through)
  let lookedAt = -1;        // folderChanges at the last look

  // Counts the changes the program's memory file system makes: the operations of its folders'
  // and files' nodes and of its files' streams that change something. A wait after which none
  // was made (most commands write nothing) neither looks through the play folder nor stores.
  function watchFolder(FS) {
    watched = false;
    const tables = FS.filesystems && FS.filesystems.MEMFS && FS.filesystems.MEMFS.ops_table;
    if (!tables || !tables.dir || !tables.file) return;
    const changing = ['setattr', 'mknod', 'rename', 'unlink', 'rmdir', 'symlink', 'write',
                      'allocate', 'msync'];
    for (const kind of ['dir', 'file', 'link']) {
      for (const ops of [tables[kind] && tables[kind].node, tables[kind] && tables[kind].stream]) {
        if (!ops) continue;
        for (const name of changing) {
          const operation = ops[name];
          if (typeof operation !== 'function' || operation.counted) continue;
          const counted = function () {
            ++folderChanges;
            return operation.apply(this, arguments);
          };
          counted.counted = true;
          ops[name] = counted;
        }
      }
    }
    watched = true;
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(root, 21);
      const timer = setTimeout(() => reject(new Error('IndexedDB does not answer')), 5000);
      request.onupgradeneeded = () => {
        const created = request.result;
        if (!created.objectStoreNames.contains(STORE)) {
          created.createObjectStore(STORE).createIndex('timestamp', 'timestamp', {unique: false});
        }
      };
      request.onsuccess = () => {
        clearTimeout(timer);
        resolve(request.result);
      };
      request.onerror = () => {
        clearTimeout(timer);
        reject(request.error);
      };
      request.onblocked = () => {
        clearTimeout(timer);
        reject(new Error('IndexedDB is blocked'));
      };
    });
  }

  function readStoredFolder(FS) {
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(STORE, 'readonly');
      const entries = [];
      const request = transaction.objectStore(STORE).openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return;
        entries.push([cursor.key, cursor.value]);
        cursor.continue();
      };
      transaction.oncomplete = () => {
        entries.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
        for (const [path, entry] of entries) {
          if (typeof path !== 'string' || !(path === root || path.startsWith(root + '/'))) {
            continue;
          }
          const time = entry.timestamp instanceof Date ? entry.timestamp.getTime() : Date.now();
          if (FS.isDir(entry.mode)) {
            FS.mkdirTree(path);
          } else if (entry.contents) {
            FS.mkdirTree(path.replace(/\/[^/]*$/, ''));
            FS.writeFile(path, new Uint8Array(entry.contents));
            FS.utime(path, time, time);
          }
        }
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    });
  }

  // Every file and folder below the play folder, with the state of its node, read from the
  // memory file system's nodes (their names are the keys of a folder's contents).
  function lookAtFolder() {
    const FS = module.FS;
    const seen = new Map();
    const walk = (path, folder) => {
      for (const name in folder.contents) {
        const node = folder.contents[name];
        const child = path + '/' + name;
        if (FS.isDir(node.mode)) {
          seen.set(child, {node, timestamp: node.timestamp, size: -1});
          walk(child, node);
        } else if (FS.isFile(node.mode)) {
          seen.set(child, {node, timestamp: node.timestamp, size: node.usedBytes});
        }
      }
    };
    try {
      walk(root, FS.lookupPath(root).node);
    } catch (e) {
      // no play folder
    }
    return seen;
  }

  // What changed since the last look: a file whose node, time or size changed, or one written
  // in the millisecond of the last look (it may have changed after it); a folder that is new.
  function changes() {
    const now = Date.now();
    const seen = lookAtFolder();
    const written = [];
    for (const [path, state] of seen) {
      const before = known.get(path);
      const folder = state.size < 0;
      if (!before || before.node !== state.node ||
          (!folder && (before.timestamp !== state.timestamp || before.size !== state.size ||
                       state.timestamp >= lastLook))) {
        written.push([path, state]);
      }
    }
    const removed = [];
    for (const path of known.keys()) {
      if (!seen.has(path)) removed.push(path);
    }
    known = seen;
    lastLook = now;
    return {written, removed};
  }

  function store() {
    unstored = false;
    if (!module || !db || gaveUp) return;
    if (watched && lookedAt === folderChanges) return;
    lookedAt = folderChanges;
    const {written, removed} = changes();
    if (!written.length && !removed.length) return;
    let transaction;
    try {
      transaction = db.transaction(STORE, 'readwrite');
      const files = transaction.objectStore(STORE);
      for (const [path, state] of written) {
        const node = state.node;
        const entry = {timestamp: new Date(node.timestamp), mode: node.mode};
        if (state.size >= 0) {
          entry.contents = node.contents ? node.contents.slice(0, node.usedBytes)
                                         : new Uint8Array(0);
        }
        files.put(entry, path);
      }
      for (const path of removed) files.delete(path);
    } catch (error) {
      storageFailed(error);
      return;
    }
    ++pendingWrites;
    document.body.dataset.storing = 'yes';
    const done = () => {
      if (--pendingWrites === 0) {
        document.body.dataset.storing = 'no';
        for (const resolve of whenStored.splice(0)) resolve();
      }
    };
    transaction.oncomplete = () => {
      storageNotice('');
      done();
    };
    transaction.onabort = () => {
      storageFailed(transaction.error);
      // What failed is tried again at the next look.
      for (const [path] of written) known.delete(path);
      lookedAt = -1;
      done();
    };
  }

  const whenStored = [];
  function allStored() {
    if (pendingWrites === 0) return Promise.resolve();
    return new Promise((resolve) => whenStored.push(resolve));
  }

  function storageNotice(text) {
    const element = byId('kovarn-storage-notice');
    if (!element || element.textContent === text) return;
    element.textContent = text;
    element.hidden = !text;
    refit();
  }

  function storageFailed(error) {
    storageNotice('Your progress could not be stored in this browser (' + describe(error) +
                  '). Download your savegames to keep them.');
  }

  function describe(error) {
    if (!error) return 'unknown error';
    if (error.name === 'QuotaExceededError') return 'the storage is full';
    return error.message || error.name || String(error);
  }

  // ---- One tab at a time: the tab that plays a game holds a Web Lock named after its play
  // folder. Another tab of the game asks the player first; "Play here" tells the holder (over a
  // BroadcastChannel) to store its files and stop, and takes the lock when it lets go (or
  // takes it from a tab that does not answer). Without Web Locks every tab plays, each
  // storing only its own changes.

  const lockName = 'kovarn ' + root;
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel(lockName) : null;
  let holding = false;
  let releaseLock = null;

  function requestLock(options) {
    return new Promise((resolve, reject) => {
      navigator.locks.request(lockName, options, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        holding = true;
        resolve(true);
        return new Promise((release) => {
          releaseLock = release;
        });
      }).catch((error) => {
        if (holding) lostGame();  // taken by a tab that wanted it and got no answer
        else reject(error);
      });
    });
  }

  function waitForLock(milliseconds) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), milliseconds);
    return requestLock({signal: abort.signal}).then(
        (got) => {
          clearTimeout(timer);
          return got;
        },
        () => false);
  }

  // Shows a question's element, with the focus on one of its buttons when given, until one of
  // the buttons is pressed; then hides it and gives the value of the button pressed.
  function ask(elementId, answers, focused) {
    const element = byId(elementId);
    element.hidden = false;
    refit();
    if (focused) byId(focused).focus();
    return new Promise((resolve) => {
      for (const [button, value] of Object.entries(answers)) {
        byId(button).onclick = () => resolve(value);
      }
    }).then((value) => {
      element.hidden = true;
      refit();
      return value;
    });
  }

  function askToPlayHere(text) {
    byId('kovarn-elsewhere-text').textContent = text;
    return ask('kovarn-elsewhere', {'kovarn-play-here': true});
  }

  async function claimGame(asked) {
    if (holding || !('locks' in navigator)) return;
    // A tab just closed or reloaded may still hold it for a moment.
    if (!asked && await waitForLock(1000)) return;
    if (!asked) await askToPlayHere('This game is open in another tab.');
    if (channel) channel.postMessage({takeOver: true});
    if (await waitForLock(3000)) return;
    await requestLock({steal: true});
  }

  // Another tab plays the game now: this one stores what it has, stops, and lets go.
  async function giveUpGame() {
    if (!holding || gaveUp) return;
    if (module && db) store();
    await allStored();
    stopHere();
    holding = false;
    if (releaseLock) releaseLock();
    releaseLock = null;
    offerPlayAgain();
  }

  function lostGame() {
    holding = false;
    releaseLock = null;
    stopHere();
    offerPlayAgain();
  }

  function stopHere() {
    gaveUp = true;
    typedAhead = '';
    host = 0;
    module = null;
    wakeForKey = null;
    showContinue(false);
    if (byId('kovarn-choice')) byId('kovarn-choice').hidden = true;
    setState('loading');
  }

  function offerPlayAgain() {
    askToPlayHere('This game is now played in another tab.').then(() => {
      gaveUp = false;
      start(false, true).catch(failedToLoad);
    });
  }

  if (channel) {
    channel.onmessage = (event) => {
      if (event.data && event.data.takeOver) giveUpGame();
    };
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
      placed = '';
      palette = new Uint32Array(16);
      // 0xRRGGBB to the canvas's bytes R, G, B, A in memory order.
      for (let i = 0; i < 16; ++i) {
        const rgb = newPalette[i];
        palette[i] = 0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
      }
      cp437 = newCp437;
    },
    paint: paint,
    waitForKey: waitForKey,
    nextFrame: nextFrame,
    beep: beep,
    transcript: addTranscript,
    ended(status) {
      host = 0;
      wakeForKey = null;
      showContinue(false);
      api.exitStatus = status;
      // The end notice takes the focus before the last of the story is added, so placing the
      // focus lays out only the notice; the story's new text is laid out with the next frame,
      // as every answer's is.
      showEnd(status);
      showTranscript();
      setState('ended');
      store();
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
  let storageTried = false;

  async function openStorage() {
    if (storageTried) return;
    storageTried = true;
    try {
      db = await openDatabase();
    } catch (error) {
      db = null;
      storageNotice('This browser does not let the page keep your progress (' + describe(error) +
                    '): nothing will be kept once the page is closed. You can play, and ' +
                    'download your savegames to keep them.');
    }
  }

  // Starts the program; asked: the player has chosen to play here, taking the game over from
  // another tab.
  async function start(fresh, asked) {
    setState('loading');
    api.exitStatus = null;
    clearStory();
    byId('kovarn-end').hidden = true;
    if (byId('kovarn-choice')) byId('kovarn-choice').hidden = true;
    const packLoading = packBytes ? Promise.resolve(packBytes) : gamePack();
    if (!wasmBinary) wasmBinary = embedded('kovarn-wasm-data');
    const moduleLoading = loadModule(wasmBinary);
    await claimGame(asked === true);
    await openStorage();
    const loaded = await moduleLoading;
    packBytes = await packLoading;
    const FS = loaded.FS;
    watchFolder(FS);
    FS.mkdirTree(root);
    if (db) {
      try {
        await readStoredFolder(FS);
      } catch (error) {
        storageFailed(error);
      }
    }
    if (gaveUp) return;  // taken over by another tab while loading
    module = loaded;
    known = lookAtFolder();
    lastLook = Date.now();
    lookedAt = folderChanges;
    listedAt = -1;
    if (isEditor) {
      module.callMain([root]);
      return;
    }
    FS.writeFile('/game.pack', packBytes);
    const autosave = root + '/' + config.game + '/' + AUTOSAVE;
    let mode = 'new';
    if (fresh !== true && FS.analyzePath(autosave).exists) mode = await askResume();
    if (gaveUp) return;
    // Keys given before the program could take them follow the game's name, which the program
    // types itself at the game prompt.
    module.callMain([root, '/game.pack', config.game, mode]);
    if (typedAhead && host) {
      const text = typedAhead;
      typedAhead = '';
      api.type(text);
    }
  }

  function askResume() {
    return ask('kovarn-choice', {'kovarn-resume': 'resume', 'kovarn-new-game': 'new'},
               'kovarn-resume').then((mode) => {
      focusPlay();
      return mode;
    });
  }

  function showEnd(status) {
    const how = status === 0 ? 'The program has ended.'
              : status === 130 ? 'The program was stopped (Break).'
              : 'The program has ended with a failure (status ' + status + ').';
    byId('kovarn-end-text').textContent = how;
    byId('kovarn-end').hidden = false;
    refit();
    byId('kovarn-restart').focus();
  }

  function failedToLoad(error) {
    console.error(error);
    say('The game could not be loaded: ' + describe(error), true);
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

  let listed = null;   // the savegames' names in the list, joined
  let listedAt = -1;   // folderChanges when the list was last compared with the folder

  // The savegames in the list, sorted; the list is rebuilt only when they changed.
  function refreshSavegames() {
    const list = byId('kovarn-savegames');
    if (!list || !module) return;
    if (watched && listedAt === folderChanges) return;
    listedAt = folderChanges;
    const names = listFolder(savesFolder(), '.sav').map((file) => file.slice(0, -4)).sort();
    const joined = names.join('\n');
    if (joined === listed) return;
    listed = joined;
    const chosen = list.value;
    list.textContent = '';
    for (const name of names) {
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

  const UPLOADED = 0, NO_SAVEGAME = 1, EXISTS = 2, BAD_NAME = 3, NOT_WRITTEN = 4;

  // Writes the uploaded pack through the program (as SAVE writes a savegame); returns the
  // result and the name it gave.
  function writeUpload(replace) {
    const nameBuffer = module._malloc(256);
    try {
      const result = withString(savesFolder(), (saves) => withString('/upload.pack',
          (path) => module._kovarn_web_upload_savegame(saves, path, replace ? 1 : 0,
                                                       nameBuffer, 256)));
      return [result, module.UTF8ToString(nameBuffer)];
    } finally {
      module._free(nameBuffer);
    }
  }

  function askReplace(name) {
    byId('kovarn-ask-text').textContent =
        'There is a savegame named ' + name + ' here already. Replace it with the upload?';
    return ask('kovarn-ask', {'kovarn-ask-yes': true, 'kovarn-ask-no': false}, 'kovarn-ask-no');
  }

  async function uploadSavegame(file) {
    if (file.size > UPLOAD_LIMIT) {
      say(file.name + ' is ' + (file.size / 1048576).toFixed(1) + ' MB: a savegame is at most ' +
          UPLOAD_LIMIT / 1048576 + ' MB, so this is none.', true);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!module) return;
    module.FS.writeFile('/upload.pack', bytes);
    try {
      let [result, name] = writeUpload(false);
      if (result === EXISTS) {
        if (!(await askReplace(name))) {
          say('The savegame ' + name + ' was left as it was.');
          return;
        }
        if (!module) return;
        [result, name] = writeUpload(true);
      }
      if (result === NO_SAVEGAME) {
        say(file.name + ' is no kovarn savegame.', true);
      } else if (result === BAD_NAME) {
        say('The savegame in ' + file.name + ' has a name that LOAD cannot find (LOAD upper-' +
            'cases the name typed and reads at most 8 characters' +
            (name ? ': typed after LOAD, it would look for ' + name : '') + '), so it was not ' +
            'taken.', true);
      } else if (result === NOT_WRITTEN) {
        say('The savegame ' + name + ' could not be written here.', true);
      } else {
        refreshSavegames();
        store();
        say('The savegame ' + name + ' is here: type LOAD ' + name + ' to play it.');
      }
    } finally {
      if (module) module.FS.unlink('/upload.pack');
    }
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
            .finally(focusPlay);
      }
    };
  }

  // A tap or click on the screen: a finger gives the command field the focus (so the soft
  // keyboard stays up) and the mouse events that follow it change nothing; a mouse focuses the
  // screen. Either ends a "Press any key...".
  function wireScreen() {
    canvas.addEventListener('pointerdown', (event) => {
      touchUsed = event.pointerType === 'touch' || event.pointerType === 'pen';
      const field = commandLine || byId('kovarn-touch-keys');
      if (touchUsed && field) {
        event.preventDefault();
        field.focus({preventScroll: true});
      } else {
        canvas.focus({preventScroll: true});
      }
      if (anyKeyWait && wakeForKey) press(' ', false, false, false);
    });
    canvas.addEventListener('mousedown', (event) => {
      if (touchUsed) event.preventDefault();
    });
    canvas.addEventListener('touchend', (event) => {
      event.preventDefault();  // no mouse events after the tap, which would take the focus
    });
  }

  function wireCommandField() {
    if (!commandForm) return;
    commandForm.addEventListener('submit', sendCommand);
    commandLine.addEventListener('keydown', onCommandKeyDown);
    commandLine.addEventListener('input', onCommandInput);
    continueButton.addEventListener('click', continueGame);
  }

  function wire() {
    const title = byId('kovarn-title');
    if (title) title.textContent = document.title;
    if (byId('kovarn-download-save')) {
      byId('kovarn-download-save').onclick = () => downloadSavegame();
    }
    wireUpload('kovarn-upload-save', 'kovarn-upload-save-file', uploadSavegame);
    wireUpload('kovarn-upload-drawing', 'kovarn-upload-drawing-file', uploadDrawing);
    if (byId('kovarn-download-drawing')) {
      byId('kovarn-download-drawing').onclick = () => {
        const name = module && lastDrawing();
        if (name) download(name, [module.FS.readFile(root + '/' + name)]);
        else say('No drawing has been saved yet (U saves one).', true);
        canvas.focus({preventScroll: true});
      };
    }
    byId('kovarn-download-transcript').onclick = () => {
      download((config.game || config.program) + '-transcript.txt', transcriptBytes);
    };
    byId('kovarn-restart').onclick = () => start(false).catch(failedToLoad);
    canvas.addEventListener('keydown', onKeyDown);
    wireScreen();
    wireCommandField();
    const touchKeys = byId('kovarn-touch-keys');  // the editor page's hidden field
    if (touchKeys) {
      touchKeys.addEventListener('keydown', onKeyDown);
      touchKeys.addEventListener('input', onTouchInput);
    }
    // A key typed while nothing on the page has the focus goes to the screen.
    document.addEventListener('keydown', (event) => {
      if (event.target === document.body && api.state !== 'ended' && !event.metaKey) {
        canvas.focus();
        onKeyDown(event);
      }
    });
    const viewSwitch = byId('kovarn-view-switch');
    if (viewSwitch) viewSwitch.onclick = () => chooseView(!textView, true);
    const kept = keptView();
    chooseView(viewSwitch !== null && (kept ? kept === 'text' : window.innerWidth < WIDTH),
               false);
    window.addEventListener('resize', fitScreen);
    if (window.visualViewport) {
      // An on-screen keyboard shortens the visual viewport: the page follows it, and the
      // command field stays in view.
      window.visualViewport.addEventListener('resize', () => {
        fitScreen();
        if (document.activeElement === commandLine) {
          commandLine.scrollIntoView({block: 'nearest'});
        }
      });
    }
    fitScreen();
    focusPlay();
  }

  wire();
  start(false).catch(failedToLoad);
})();
