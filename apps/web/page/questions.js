// What the page says and asks above the screen: a notice (kept until the next), the storage's
// notice, and the questions (play here, resume, replace a savegame, the program's end), each
// asked through ask().
import {byId} from './config.js';
import {refit} from './screen.js';

export function say(text, urgent) {
  const notice = byId('kovarn-notice');
  notice.textContent = text;
  notice.setAttribute('role', urgent ? 'alert' : 'status');
  notice.hidden = !text;
  refit();
}

export function storageNotice(text) {
  const element = byId('kovarn-storage-notice');
  if (!element || element.textContent === text) return;
  element.textContent = text;
  element.hidden = !text;
  refit();
}

// Shows a question's element, with the focus on one of its buttons when given, until one of
// the buttons is pressed; then hides it and gives the value of the button pressed.
export function ask(elementId, answers, focused) {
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

export function hideQuestion(elementId) {
  const element = byId(elementId);
  if (element) element.hidden = true;
}

export function askToPlayHere(text) {
  byId('kovarn-elsewhere-text').textContent = text;
  return ask('kovarn-elsewhere', {'kovarn-play-here': true}, 'kovarn-play-here');
}

// "resume" or "new".
export function askResume() {
  return ask('kovarn-choice', {'kovarn-resume': 'resume', 'kovarn-new-game': 'new'},
             'kovarn-resume');
}

export function askReplace(name) {
  byId('kovarn-ask-text').textContent =
      'There is a savegame named ' + name + ' here already. Replace it with the upload?';
  return ask('kovarn-ask', {'kovarn-ask-yes': true, 'kovarn-ask-no': false}, 'kovarn-ask-no');
}

export function showEnd(status) {
  const how = status === 0 ? 'The program has ended.'
            : status === 130 ? 'The program was stopped (Break).'
            : 'The program has ended with a failure (status ' + status + ').';
  byId('kovarn-end-text').textContent = how;
  byId('kovarn-end').hidden = false;
  refit();
  byId('kovarn-restart').focus();
}

export function describe(error) {
  if (!error) return 'unknown error';
  if (error.name === 'QuotaExceededError') return 'the storage is full';
  return error.message || error.name || String(error);
}
