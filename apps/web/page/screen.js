// The screen: the canvas holds exactly the console's 640 x 480 pixels, scaled to fit the page;
// the caret is drawn over it by its own element, so the canvas's pixels are those of a screen
// dump. Also the two views (the screen first, or the text view first with the screen small
// above it), the keys pressed on the screen, the beep and full screen.
import {byId, isEditor} from './config.js';
import {press, program, status, waitsForAnyKey} from './program.js';

export const WIDTH = 640;
export const HEIGHT = 480;
const CELL_WIDTH = 8;
const CELL_HEIGHT = 16;
const VIEW_KEY = 'kovarn-view';  // the player's choice of view, in localStorage

const canvas = byId('kovarn-screen');
const context = canvas.getContext('2d', {alpha: false});
const caretBox = byId('kovarn-caret');

// The program hands over the screen in the canvas's colours, in its own memory, with the
// rows that changed since the last frame (a command mostly scrolls the text window and leaves
// the picture as it was): only those go to the canvas. The image is a view of that memory,
// made again when the memory has grown (which replaces its buffer).
let image = null;
let lastCaret = null;
let screenScale = 1;  // CSS pixels per screen pixel
let placed = '';      // the caret as last placed, so that an unchanged one is not placed again
let touchUsed = false;  // the last pointer on the screen was a finger or a pen

export function paint(buffer, offset, top, bottom, caret) {
  if (!image || image.data.buffer !== buffer || image.data.byteOffset !== offset) {
    image = new ImageData(new Uint8ClampedArray(buffer, offset, WIDTH * HEIGHT * 4), WIDTH,
                          HEIGHT);
  }
  if (top >= 0) context.putImageData(image, 0, 0, 0, top, WIDTH, bottom - top + 1);
  lastCaret = caret;
  placeCaret();
}

// A new program's caret is placed anew.
export function forgetCaret() {
  placed = '';
}

function cssColour(index) {
  const rgb = program.palette[index & 15];
  return 'rgb(' + (rgb & 255) + ',' + ((rgb >> 8) & 255) + ',' + ((rgb >> 16) & 255) + ')';
}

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
export function screenScaleFor(width, height, ratio) {
  const fits = Math.max(0, Math.min(width / WIDTH, height / HEIGHT));
  if (fits >= 1) return Math.max(Math.floor(fits), Math.floor(fits * ratio) / ratio);
  const step = 160 * ratio;  // 640 x 480 is 4 x 3 steps of 160
  return Math.floor(fits * step) / step;
}

function viewportHeight() {
  return window.visualViewport ? window.visualViewport.height : window.innerHeight;
}

let textView = false;

export function inTextView() {
  return textView;
}

// The game's page is one viewport high (the editor's page scrolls).
const onePage = document.body.classList.contains('kovarn-page');
const SMALLEST_SCREEN = 120;   // CSS pixels high: a smaller screen gives way to the story

// Sizes the screen to fit the page's width and the height left to it below what stands above
// it, less the command field, and in the text view less a third of the page for the story (the
// screen at most half of it); in the screen view the story has what the screen leaves. Where
// that leaves a screen too small to be read, it gives way to the story.
export function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const height = viewportHeight();
  document.body.style.setProperty('--kovarn-viewport-height', height + 'px');
  const frame = byId('kovarn-frame');
  const width = document.documentElement.clientWidth;
  const above = Math.ceil(frame.getBoundingClientRect().top + window.scrollY);
  let room = height - above;
  if (onePage) {
    const commandForm = byId('kovarn-command');
    const command = commandForm ? commandForm.offsetHeight : 0;
    const story = byId('kovarn-text');
    const storyMargin = story ? parseFloat(getComputedStyle(story).marginTop) || 0 : 0;
    room -= command + storyMargin + (textView ? height * 0.3 : 0);
    if (textView) room = Math.min(room, height * 0.5);
  } else if (textView) {
    room = Math.min(room - height * 0.3, height * 0.5);
  }
  screenScale = screenScaleFor(width, room, ratio);
  const away = onePage && HEIGHT * screenScale < SMALLEST_SCREEN;
  if (away) screenScale = 0;
  if (frame.classList.contains('away') !== away) {
    frame.classList.toggle('away', away);
    if (away && document.activeElement === canvas) focusPlay();
  }
  canvas.classList.toggle('smooth', screenScale * ratio < 1);
  canvas.style.width = WIDTH * screenScale + 'px';
  canvas.style.height = HEIGHT * screenScale + 'px';
  placeCaret();
}

export function screenAway() {
  return byId('kovarn-frame').classList.contains('away');
}

// A notice or question shown or hidden moves the screen: it is refitted at the next frame,
// with whatever else changed by then, so the program's answer never waits for a layout.
let fitDue = false;
export function refit() {
  if (fitDue) return;
  fitDue = true;
  requestAnimationFrame(() => {
    fitDue = false;
    fitScreen();
  });
}

function keptView() {
  try {
    return localStorage.getItem(VIEW_KEY);
  } catch (e) {
    return null;
  }
}

export function chooseView(text, keep) {
  textView = text;
  document.body.classList.toggle('kovarn-text-view', text);
  const button = byId('kovarn-view-switch');
  if (button) button.setAttribute('aria-pressed', String(text));
  if (keep) {
    try {
      localStorage.setItem(VIEW_KEY, text ? 'text' : 'screen');
    } catch (e) {
      // the choice lasts as long as the page where nothing can be kept
    }
  }
  fitScreen();
}

// The first view: the player's choice kept, else the text view on a screen narrower than the
// game's.
export function chooseFirstView() {
  const viewSwitch = byId('kovarn-view-switch');
  if (viewSwitch) viewSwitch.onclick = () => chooseView(!textView, true);
  const kept = keptView();
  chooseView(viewSwitch !== null && (kept ? kept === 'text' : window.innerWidth < WIDTH), false);
}

// ---- The beep: a tenth of a second of square wave at 880 Hz.

let audio = null;
export function beep() {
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

// ---- Keys on the screen, as on the desktop.

export const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
                                     'NumLock', 'ScrollLock', 'OS']);

export function onKeyDown(event) {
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

// The game's page goes to full screen whole (its header holds the way back); the editor's
// its screen.
export function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    const element = onePage ? document.documentElement : byId('kovarn-stage');
    if (element.requestFullscreen) element.requestFullscreen().catch(() => {});
  }
}

// Where keys go when the page gives the focus back: the command field for a player who plays
// with it (a finger on the screen, or the text view), else the screen, as on a desktop.
export function focusPlay() {
  const commandLine = byId('kovarn-command-line');
  const active = document.activeElement;
  if (active === commandLine) return;
  if (commandLine && (touchUsed || textView || screenAway())) {
    commandLine.focus({preventScroll: true});
  }
  else canvas.focus({preventScroll: true});
}

export function focusScreen() {
  canvas.focus({preventScroll: true});
}

// A tap or click on the screen: a finger gives the command field the focus (so the soft
// keyboard stays up) and the mouse events that follow it change nothing; a mouse focuses the
// screen. Either ends a "Press any key...". A key typed while nothing on the page has the
// focus goes to the screen.
export function wireScreen() {
  canvas.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('pointerdown', (event) => {
    touchUsed = event.pointerType === 'touch' || event.pointerType === 'pen';
    const field = byId('kovarn-command-line') || byId('kovarn-touch-keys');
    if (touchUsed && field) {
      event.preventDefault();
      field.focus({preventScroll: true});
    } else {
      canvas.focus({preventScroll: true});
    }
    if (!isEditor && waitsForAnyKey()) press(' ', false, false, false);
  });
  canvas.addEventListener('mousedown', (event) => {
    if (touchUsed) event.preventDefault();
  });
  canvas.addEventListener('touchend', (event) => {
    event.preventDefault();  // no mouse events after the tap, which would take the focus
  });
  document.addEventListener('keydown', (event) => {
    if (event.target === document.body && status.state !== 'ended' && !event.metaKey) {
      canvas.focus();
      onKeyDown(event);
    }
  });
  window.addEventListener('resize', fitScreen);
  if (window.visualViewport) {
    // An on-screen keyboard shortens the visual viewport: the page follows it, and the
    // command field stays in view.
    window.visualViewport.addEventListener('resize', () => {
      fitScreen();
      const commandLine = byId('kovarn-command-line');
      if (commandLine && document.activeElement === commandLine) {
        commandLine.scrollIntoView({block: 'nearest'});
      }
    });
  }
}
