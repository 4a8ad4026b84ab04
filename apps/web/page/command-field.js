// The command field, for every device: the browser edits the line, which goes to the program
// whole when it is sent (Enter, or the soft keyboard's send key), so a predictive keyboard's
// composed word arrives once, as composed. Esc empties it, Tab in a line being typed goes into
// it (the program turns it into blanks to the next tab stop, as when typed on the screen),
// Ctrl+C with nothing selected is Break. At "Press any key..." a key ends the wait as on the
// screen, and the Continue button does the same. Up and Down recall the lines typed in this
// game (history.js). A paste longer than a command can be is cut, and the page says so. Also the
// editor page's hidden field for an on-screen keyboard.
import {byId} from './config.js';
import {recall} from './history.js';
import {press, status, typeText, waitsForAnyKey} from './program.js';
import {say} from './questions.js';
import {focusPlay, modifierKeys, onKeyDown} from './screen.js';

const commandForm = byId('kovarn-command');
const commandLine = byId('kovarn-command-line');
const continueButton = byId('kovarn-continue');

function onCommandKeyDown(event) {
  if (event.isComposing || event.metaKey) return;
  if (waitsForAnyKey()) {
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
    commandLine.setRangeText('\t', commandLine.selectionStart, commandLine.selectionEnd, 'end');
  } else if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && !event.altKey &&
             !event.ctrlKey && !event.shiftKey) {
    event.preventDefault();
    const line = recall(event.key === 'ArrowUp' ? -1 : 1, commandLine.value);
    if (line !== null) {
      commandLine.value = line;
      commandLine.setSelectionRange(line.length, line.length);
    }
  }
}

// A paste that does not fit the field's 255 characters is cut by the browser: the page says so.
function onCommandPaste(event) {
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  const kept = commandLine.value.length -
               (commandLine.selectionEnd - commandLine.selectionStart);
  const room = commandLine.maxLength > 0 ? commandLine.maxLength - kept : Infinity;
  if (text.replace(/[\r\n]+/g, '').length > room) {
    say('The pasted text was cut to fit: a command holds at most ' + commandLine.maxLength +
        ' characters.');
  }
}

// Text that came without a usable key event (a soft keyboard) while any key is awaited ends
// the wait, as its key would have.
function onCommandInput(event) {
  if (event.isComposing || !waitsForAnyKey()) return;
  commandLine.value = '';
  press(' ', false, false, false);
}

// A line sent while any key is awaited (typed before the wait came) first ends the wait.
function sendCommand(event) {
  event.preventDefault();
  const line = commandLine.value;
  commandLine.value = '';
  if (status.state === 'ended') return;  // nothing takes it until "Start again"
  if (waitsForAnyKey()) {
    press('Enter', false, false, false);
    if (!line) return;
  }
  typeText(line + '\r');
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
  if (waitsForAnyKey()) press(' ', false, false, false);
  focusPlay();
}

export function showContinue(show) {
  if (continueButton && continueButton.hidden === show) continueButton.hidden = !show;
}

export function wireCommandField() {
  const touchKeys = byId('kovarn-touch-keys');  // the editor page's hidden field
  if (touchKeys) {
    touchKeys.addEventListener('keydown', onKeyDown);
    touchKeys.addEventListener('input', onTouchInput);
  }
  if (!commandForm) return;
  commandForm.addEventListener('submit', sendCommand);
  commandLine.addEventListener('keydown', onCommandKeyDown);
  commandLine.addEventListener('input', onCommandInput);
  commandLine.addEventListener('paste', onCommandPaste);
  continueButton.addEventListener('click', continueGame);
}
