// The live bar that kovarn-author serve adds to the game's page (publish never does): the page
// follows the author's saves. The server tells of each reading of the game on /events
// (server-sent events: {version, pack, broken, findings}); for a new pack the bar loads it in
// place and replays the commands typed since the page opened, from the start, through the page's
// live interface (window.kovarn.live, page/main.js), so the player stands where they stood, in
// the new game. The bar then names the first command whose answer differs from the one it gave
// before, the old answer beside the new with the difference marked, or says "same answers"; a
// replay the game no longer lets reach its end stops at the first command it could not type,
// and the bar says so. A reading that cannot be played keeps the game as it was and shows its
// findings (FILE:LINE: ...). The controls: restart, replay up to a command, save the commands as
// a walkthrough in the game's tests/ folder, and the switch between the screen and the text view.
//
// For tests and benchmarks the bar's element (#kovarn-live-bar) carries data-pack (the pack
// played), data-result ("ready", "replaying", "same", "changed", "stopped", "broken"),
// data-changed (the number of the first command whose answer changed) and data-took (the
// milliseconds from the server's notice to the verdict: the pack fetched, loaded and replayed).

const live = window.kovarn && window.kovarn.live;

// ---- The commands typed and the answers they had.

// The commands the bar replays: those typed since the page opened, kept when a replay stops
// before its end, so the next save replays them all again.
let script = [];
// answers[i]: the answer command i had when last played; undefined when not seen.
let answers = [];
let replaying = false;
let lastCount = 0;        // live.commands().length when the page last waited
let lastWaitLength = 0;   // the transcript's length then
let answerStart = 0;      // where the answer of the newest command began in the transcript

// An answer as the page's replay cuts it: from after the command's own line.
function answerFrom(text) {
  const echo = text.indexOf('\n');
  return echo >= 0 ? text.slice(echo + 1) : '';
}

// Follows the player: each time the program waits, the newest command's answer so far (a
// "Press any key..." wait comes in the middle of an answer).
function followPlayer() {
  if (replaying || !live) return;
  const typed = live.commands();
  const transcript = window.kovarn.transcript;
  if (typed.length === lastCount + 1) {
    // One command typed since the last wait: its answer begins where that wait was.
    answerStart = lastWaitLength;
    script.push(typed[typed.length - 1]);
  } else if (typed.length !== lastCount) {
    // A new game, or one resumed: its commands, their answers not seen.
    script = typed.slice();
    answers = [];
    answerStart = -1;
  }
  if (typed.length > 0 && answerStart >= 0 && answerStart <= transcript.length) {
    answers[script.length - 1] = answerFrom(transcript.slice(answerStart));
  }
  lastCount = typed.length;
  lastWaitLength = transcript.length;
}

// After the bar replayed: what the page now holds is what the replay gave.
function settleAfterReplay(results) {
  answers = results.map((result) => result.answer);
  lastCount = live.commands().length;
  lastWaitLength = window.kovarn.transcript.length;
  answerStart = lastWaitLength;
}

// ---- Differences, marked as kovarn-author test marks them.

// Marks under the characters of a and b that an alignment by edit distance does not pair.
function differenceMarks(a, b) {
  const m = a.length;
  const n = b.length;
  if ((m + 1) * (n + 1) > 4000000) {
    return [Array(m).fill(true), Array(n).fill(true)];
  }
  const cost = new Uint32Array((m + 1) * (n + 1));
  const at = (i, j) => i * (n + 1) + j;
  for (let j = 0; j <= n; ++j) cost[at(0, j)] = j;
  for (let i = 1; i <= m; ++i) {
    cost[at(i, 0)] = i;
    for (let j = 1; j <= n; ++j) {
      const change = cost[at(i - 1, j - 1)] + (a[i - 1] === b[j - 1] ? 0 : 1);
      cost[at(i, j)] = Math.min(change, cost[at(i - 1, j)] + 1, cost[at(i, j - 1)] + 1);
    }
  }
  const marksA = Array(m + 1).fill(false);
  const marksB = Array(n + 1).fill(false);
  let i = m;
  let j = n;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 &&
        cost[at(i, j)] === cost[at(i - 1, j - 1)] + (a[i - 1] === b[j - 1] ? 0 : 1)) {
      if (a[i - 1] !== b[j - 1]) marksA[i - 1] = marksB[j - 1] = true;
      --i;
      --j;
    } else if (i > 0 && cost[at(i, j)] === cost[at(i - 1, j)] + 1) {
      marksA[--i] = true;
      marksB[j] = true;
    } else {
      marksB[--j] = true;
      marksA[i] = true;
    }
  }
  return [marksA, marksB];
}

function markLine(marks, indent) {
  let line = ' '.repeat(indent);
  for (const mark of marks) line += mark ? '^' : ' ';
  return line.trimEnd();
}

// "before:" and "now:" lines of the first line where two answers differ, each with its marks.
export function sideBySide(before, now) {
  const beforeLines = before.split('\n');
  const nowLines = now.split('\n');
  let line = 0;
  while (line < beforeLines.length && line < nowLines.length &&
         beforeLines[line] === nowLines[line]) {
    ++line;
  }
  const a = beforeLines[line] ?? '';
  const b = nowLines[line] ?? '';
  const [marksA, marksB] = differenceMarks(a, b);
  const shown = (label, text, marks) => '    ' + label + text +
      (marks.includes(true) ? '\n' + markLine(marks, 4 + label.length) : '');
  return {
    line: line + 1,
    text: shown('before:  ', a, marksA) + '\n' + shown('now:     ', b, marksB)
  };
}

// ---- The bar.

const bar = document.createElement('section');
bar.id = 'kovarn-live-bar';
bar.setAttribute('aria-label', 'Live preview');
bar.innerHTML = `
  <div class="kovarn-live-row">
    <span id="kovarn-live-status" role="status">Live: connecting…</span>
    <span class="kovarn-live-controls">
      <button type="button" id="kovarn-live-restart">Restart</button>
      <label>Replay up to command
        <input type="number" id="kovarn-live-upto" min="0" value="0" size="5"></label>
      <button type="button" id="kovarn-live-replay">Replay</button>
      <label>Walkthrough <input type="text" id="kovarn-live-name" size="14" maxlength="64"
        pattern="[A-Za-z0-9_][A-Za-z0-9_\\-]*" placeholder="NAME" spellcheck="false"></label>
      <button type="button" id="kovarn-live-save">Save</button>
      <button type="button" id="kovarn-live-view">Text view</button>
    </span>
  </div>
  <pre id="kovarn-live-details" hidden></pre>`;
document.body.insertBefore(bar, document.body.firstChild);
const byId = (id) => document.getElementById(id);
const statusLine = byId('kovarn-live-status');
const details = byId('kovarn-live-details');
const upTo = byId('kovarn-live-upto');

function show(result, text, more) {
  bar.dataset.result = result;
  statusLine.textContent = text;
  details.textContent = more || '';
  details.hidden = !more;
  window.dispatchEvent(new Event('resize'));  // the page fits its screen to what is left
}

function quoted(command) {
  return '"' + command + '"';
}

// What a replay showed, against the answers the commands had before.
function reportReplay(commands, results, took) {
  const timing = ' (' + commands.length + (commands.length === 1 ? ' command' : ' commands') +
      ' replayed in ' + Math.round(took) + ' ms)';
  if (results.length < commands.length) {
    const stop = results.length;
    const status = window.kovarn.exitStatus;
    show('stopped', 'The replay stopped at command ' + (stop + 1) + ', ' +
         quoted(commands[stop]) + ': the game ended before it' +
         (status === null ? '' : ' (exit status ' + status + ')') + timing);
    return;
  }
  for (let i = 0; i < results.length; ++i) {
    if (answers[i] !== undefined && answers[i] !== results[i].answer) {
      const difference = sideBySide(answers[i], results[i].answer);
      bar.dataset.changed = String(i + 1);
      show('changed', 'Command ' + (i + 1) + ', ' + quoted(commands[i]) +
           ', answers differently now' + timing,
           'Command ' + (i + 1) + ' ' + quoted(commands[i]) + ', line ' + difference.line +
           ' of its answer:\n' + difference.text);
      return;
    }
  }
  show('same', 'Same answers' + timing);
}

async function replayScript(commands, loading) {
  replaying = true;
  delete bar.dataset.changed;
  bar.dataset.result = 'replaying';
  const started = performance.now();
  try {
    const results = await live.replay(commands, loading);
    reportReplay(commands, results, performance.now() - started);
    settleAfterReplay(results);
  } finally {
    replaying = false;
  }
}

// ---- Following the saves.

let packPlayed = 0;   // the pack the page plays (the one it opened with counts as 1)
let pending = null;   // the newest reading not yet acted on
let working = false;

async function fetchPack() {
  const response = await fetch('game.pack', {cache: 'no-store'});
  if (!response.ok) throw new Error('game.pack: ' + response.status);
  return {
    number: Number(response.headers.get('X-Kovarn-Pack')),
    bytes: new Uint8Array(await response.arrayBuffer())
  };
}

async function act(reading) {
  if (reading.broken) {
    show('broken', 'The game as saved cannot be played; this is the last good one:',
         reading.findings.join('\n'));
    return;
  }
  if (reading.pack === packPlayed) {
    if (bar.dataset.result === 'broken') show('ready', 'Live: the game is as it was');
    return;
  }
  const started = performance.now();
  const pack = await fetchPack();
  packPlayed = pack.number;
  await replayScript(script.slice(), pack.bytes);
  bar.dataset.took = String(Math.round(performance.now() - started));
  bar.dataset.pack = String(packPlayed);
}

// One reading at a time, the newest of those that came meanwhile; a page that does not play
// (another tab plays the game) waits until it does.
async function work() {
  if (working) return;
  working = true;
  try {
    while (pending && window.kovarn.state !== 'loading') {
      const reading = pending;
      pending = null;
      try {
        await act(reading);
      } catch (error) {
        show('broken', 'The new game could not be loaded: ' + error.message);
      }
    }
  } finally {
    working = false;
  }
}

function listen() {
  const events = new EventSource('events');
  events.addEventListener('game', (event) => {
    const reading = JSON.parse(event.data);
    if (packPlayed === 0) {
      // The page opened with this pack.
      packPlayed = reading.pack;
      bar.dataset.pack = String(packPlayed);
      if (reading.broken) act(reading);
      else show('ready', 'Live: the page follows your saves');
      return;
    }
    pending = reading;
    work();
  });
  events.addEventListener('error', () => {
    if (events.readyState === EventSource.CLOSED) show('broken', 'Live: the server has gone');
  });
}

// ---- The controls.

function queuedControl(action) {
  return async () => {
    if (replaying || working) return;
    try {
      await action();
    } catch (error) {
      show('broken', error.message);
    }
  };
}

byId('kovarn-live-restart').addEventListener('click', queuedControl(async () => {
  replaying = true;
  try {
    await live.restart();
  } finally {
    replaying = false;
  }
  script = [];
  answers = [];
  settleAfterReplay([]);
  show('ready', 'Restarted');
}));

byId('kovarn-live-replay').addEventListener('click', queuedControl(async () => {
  const count = Math.max(0, Math.min(script.length, Math.floor(Number(upTo.value) || 0)));
  script = script.slice(0, count);
  answers = answers.slice(0, count);
  await replayScript(script.slice(), null);
}));

async function saveWalkthrough(name, replace) {
  const body = script.map((command) => command + '\n').join('');
  const response = await fetch('walkthrough?name=' + encodeURIComponent(name) +
                               (replace ? '&replace=1' : ''), {
    method: 'POST',
    headers: {'Content-Type': 'text/plain; charset=utf-8'},
    body
  });
  return {status: response.status, text: (await response.text()).trim()};
}

byId('kovarn-live-save').addEventListener('click', queuedControl(async () => {
  const name = byId('kovarn-live-name').value.trim();
  let saved = await saveWalkthrough(name, false);
  if (saved.status === 409 && saved.text.endsWith('there already') &&
      window.confirm(saved.text + '. Replace it?')) {
    saved = await saveWalkthrough(name, true);
  }
  bar.dataset.saved = String(saved.status);
  if (saved.status === 201) {
    show(bar.dataset.result || 'ready', 'Saved ' + script.length + ' commands as ' + saved.text);
  } else {
    show(bar.dataset.result || 'ready', 'Not saved: ' + saved.text);
  }
}));

const viewSwitch = byId('kovarn-live-view');
viewSwitch.addEventListener('click', () => {
  const pageSwitch = byId('kovarn-view-switch');
  if (pageSwitch) pageSwitch.click();
  viewSwitch.textContent = document.body.classList.contains('kovarn-text-view') ? 'Screen view'
                                                                                 : 'Text view';
});

window.addEventListener('kovarnstate', (event) => {
  if (event.detail === 'waiting' || event.detail === 'ended') {
    followPlayer();
    upTo.max = String(script.length);
    if (!replaying) upTo.value = String(script.length);
    work();
  }
});

if (!live) {
  show('broken', 'This page has no live interface; rebuild the web front end (./dev.sh web)');
} else {
  listen();
}
