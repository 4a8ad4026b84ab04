// The lines typed in this game, kept by the page for this game (in localStorage, so a resumed
// game has them; a new game starts with none), and their recall in the command field: Up goes
// back through them, Down forward and, past the newest, to the line being typed.
import {gameFolder} from './config.js';

const KEPT = 2000;  // lines kept, the newest
const key = () => 'kovarn-history ' + gameFolder();

let lines = [];
let recalled = -1;  // the index of the line shown in the field; -1 while typing a new one
let draft = '';     // the line being typed when the recall began

function readKept() {
  try {
    const kept = JSON.parse(localStorage.getItem(key()) || '[]');
    return Array.isArray(kept) ? kept.filter((line) => typeof line === 'string') : [];
  } catch (e) {
    return [];
  }
}

function keep() {
  clearTimeout(keepTimer);
  keepTimer = 0;
  try {
    localStorage.setItem(key(), JSON.stringify(lines));
  } catch (e) {
    // kept as long as the page where nothing can be kept
  }
}

// Lines typed in a row are kept together, a moment after the last (writing them all out costs
// more than a command), and at once when the page is left.
let keepTimer = 0;
const KEEP_AFTER = 500;  // milliseconds
function keepSoon() {
  if (!keepTimer) keepTimer = setTimeout(keep, KEEP_AFTER);
}
export function keepHistoryNow() {
  if (keepTimer) keep();
}
window.addEventListener('pagehide', keepHistoryNow);

// A game starts: resumed, it goes on with the lines kept; new, with none.
export function startHistory(resumed) {
  lines = resumed ? readKept() : [];
  recalled = -1;
  if (!resumed) keep();
}

export function addTypedLine(line) {
  addTypedLines([line]);
}

// Several lines at once, kept with one write.
export function addTypedLines(added) {
  lines.push(...added);
  if (lines.length > KEPT) lines.splice(0, lines.length - KEPT);
  recalled = -1;
  keepSoon();
}

export function typedLines() {
  return lines.slice();
}

// The line to show for Up (step -1) or Down (step 1) with current in the field; null when
// there is none further that way. Empty lines and a line the same as the one shown are skipped.
export function recall(step, current) {
  let at = recalled < 0 ? lines.length : recalled;
  if (recalled < 0) draft = current;
  for (at += step; at >= 0 && at < lines.length; at += step) {
    if (lines[at].trim() && lines[at] !== current) break;
  }
  if (at < 0) return null;
  if (at >= lines.length) {
    if (recalled < 0) return null;
    recalled = -1;
    return draft;
  }
  recalled = at;
  return lines[at];
}
