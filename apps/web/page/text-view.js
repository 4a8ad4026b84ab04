// The transcript and the text view. The transcript is kept as bytes for the download and as
// text for kovarn.transcript. The text view shows what the text window shows: printed lines,
// each typed command once, the status line as a line of its own when it changes, a picture's
// description; the line breaks of a blanked window and blank runs are left out. The game's
// lines are reflowed into paragraphs (a line break is kept where the game means one: before an
// empty, indented or list line, and after a short line). Each answer reads after the command
// that caused it; the prompt, shown, is hidden from screen readers. What comes in is shown
// once the program waits, in one append; older answers are folded away so the page keeps a
// bounded number of elements.
import {byId, config, gameFolder} from './config.js';
import {TranscriptKind, inTranscript, program} from './program.js';

const TURNS_KEPT = 200;    // the text view's answers kept as elements, at most
const TURNS_GROUPED = 20;  // answers in one group of the text view
// A line at least this long that the next line follows is taken as broken to fit the screen's
// 80 columns, and joined with it; a shorter one ends where the game meant it to.
const FULL_LINE = 60;

const story = byId('kovarn-story') || byId('kovarn-transcript');
const ascii = new TextDecoder('ascii');
const utf8 = new TextDecoder('utf-8');

let transcriptText = [];
let transcriptBytes = [];
let transcriptSize = 0;  // the length of the transcript's text

// Everything the program wrote so far, each byte from 128 up as its code page 437 character.
export function transcriptSoFar() {
  if (transcriptText.length > 1) transcriptText = [transcriptText.join('')];
  return transcriptText.length ? transcriptText[0] : '';
}

// transcriptSoFar().length, and its text from start on, without joining the whole of it (the
// live interface asks after every command it replays).
export function transcriptLength() {
  return transcriptSize;
}
export function transcriptSince(start) {
  let at = transcriptText.length;
  let size = transcriptSize;
  while (at > 0 && size > start) size -= transcriptText[--at].length;
  return transcriptText.slice(at).join('').slice(start - size);
}

// The transcript's bytes, for its download.
export function transcriptParts() {
  return transcriptBytes;
}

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
  const cp437 = program.cp437;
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
let lineEnded = -1;       // the length of the line just ended, its break not yet written; -1 none
let printedLength = 0;    // the length of the line being printed, as the game printed it
let lineStart = 0;        // where that line starts in turnText (past its end: flushed already)
let joined = false;       // that line was joined to the one before it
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
  endLineBreak();
  lineStart = Infinity;  // the line being printed, if any, is in the page now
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

// The break after the line just ended, as a line break.
function endLineBreak() {
  if (lineEnded < 0) return;
  lineEnded = -1;
  turnText += '\n';
}

// A line the game printed after the one just ended goes on that one's line (with a blank)
// when that was a full line and this one starts neither indented nor as a list's item.
function joinsLineBefore(line) {
  return lineEnded >= FULL_LINE && !/^[\s\-*\u2022\u00f9\u00fa]|^\d+[.)]\s/.test(line);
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
      if (atLineStart) {
        joined = joinsLineBefore(line);
        if (joined) {
          turnText += ' ';
          lineEnded = -1;
        } else {
          endLineBreak();
        }
        lineStart = turnText.length;
        printedLength = 0;
      }
      turnText += line;
      printedLength += line.length;
      atLineStart = false;
      blankLines = 0;
    }
    if (end < 0) break;
    if (!atLineStart) {
      lineEnded = printedLength;
      atLineStart = true;
    } else if (!newPage && blankLines === 0 && (turn || turnText || turnsShown)) {
      endLineBreak();
      turnText += '\n';
      blankLines = 1;
    }
    start = end + 1;
  }
}

// The partial line printed last, when the program then waits for a line, is its prompt: shown
// on a line of its own, and hidden from screen readers, which read the command and its answer
// without it.
function hidePrompt() {
  if (lineEnded >= 0 || atLineStart || lineStart > turnText.length) return;
  const prompt = turnText.slice(lineStart);
  if (!prompt.trim()) return;
  turnText = turnText.slice(0, lineStart);
  if (joined) turnText = turnText.slice(0, -1) + '\n';
  flushText();
  const element = document.createElement('span');
  element.className = 'prompt';
  element.setAttribute('aria-hidden', 'true');
  element.textContent = prompt;
  currentTurn().appendChild(element);
}

function addElement(className, text) {
  startPageIfDue();
  const typed = className === 'typed';
  if (typed) hidePrompt();
  flushText();
  const element = document.createElement(typed ? 'span' : 'div');
  element.className = className;
  element.textContent = text;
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
  if (!program.module || !config.game) return null;
  const file = gameFolder() + '/gfx/' + name + '.txt';
  try {
    return utf8.decode(program.module.FS.readFile(file)).replace(/\r\n?/g, '\n').trim() || null;
  } catch (e) {
    return null;
  }
}

const typedListeners = [];
// Calls listener with each line accepted at a prompt, as typed.
export function onTypedLine(listener) {
  typedListeners.push(listener);
}

// A piece of what the program wrote, of the kind given (TranscriptKind).
export function addTranscript(bytes, kind) {
  const plain = isPlain(bytes);
  let text = null;
  if (inTranscript(kind)) {
    text = textOf(bytes, false, plain);
    transcriptBytes.push(bytes);
    transcriptText.push(text);
    transcriptSize += text.length;
  }
  if (kind === TranscriptKind.typed && typedListeners.length) {
    const line = text.replace(/\n$/, '');
    for (const listener of typedListeners) listener(line);
  }
  if (!story) return;
  const viewText = () => (plain && text !== null ? text : textOf(bytes, true, plain));
  if (kind === TranscriptKind.printed) {
    addStoryText(viewText());
  } else if (kind === TranscriptKind.typed) {
    addElement('typed', viewText());
  } else if (kind === TranscriptKind.blanked) {
    flushText();
    turn = null;
    newPage = true;
    atLineStart = true;
    blankLines = 0;
  } else if (kind === TranscriptKind.statusLine) {
    const status = statusText(textOf(bytes, true, plain));
    if (status !== lastStatus) {
      lastStatus = status;
      addElement('status', status);
    }
  } else if (kind === TranscriptKind.picture) {
    const description = pictureDescription(textOf(bytes, false, plain));
    if (description) addElement('picture', description);
  }
}

// Shows what was gathered in one append, and folds the oldest answers away. The answers are
// kept in groups of TURNS_GROUPED, so that laying out a new answer goes over a few groups and
// one group's answers rather than over every answer kept, and folding takes away the oldest
// group whole. lineWait: the program waits for a line, so what it printed last is its prompt.
export function showTranscript(lineWait) {
  if (lineWait) hidePrompt();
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

export function clearStory() {
  transcriptText = [];
  transcriptBytes = [];
  transcriptSize = 0;
  fragment = document.createDocumentFragment();
  turn = null;
  turnText = '';
  newPage = true;
  atLineStart = true;
  blankLines = 0;
  lineEnded = -1;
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
