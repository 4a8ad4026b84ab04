// The header's controls that shape the page itself: the menu they are folded into on small
// screens, and the reading settings (behind their own button on wide ones): the text size, the
// colour scheme (the system's, or dark or light) and full screen.
// The text size and the scheme are kept in localStorage with the page's settings.
import {byId} from './config.js';
import {fitScreen, refit, toggleFullScreen} from './screen.js';

const SETTINGS_KEY = 'kovarn-settings';

function keptSettings() {
  try {
    const kept = JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}');
    return kept && typeof kept === 'object' ? kept : {};
  } catch (e) {
    return {};
  }
}

function keepSetting(name, value) {
  const settings = keptSettings();
  settings[name] = value;
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch (e) {
    // the choice lasts as long as the page where nothing can be kept
  }
}

function applyFontScale(value) {
  const scale = Number(value);
  if (!(scale >= 0.5 && scale <= 3)) return false;
  document.documentElement.style.setProperty('--kovarn-font-scale', String(scale));
  return true;
}

function applyScheme(value) {
  if (value === 'dark' || value === 'light') document.documentElement.dataset.scheme = value;
  else delete document.documentElement.dataset.scheme;
}

// A select that shows a kept setting and keeps the player's choice.
function wireSetting(id, name, apply) {
  const select = byId(id);
  const kept = keptSettings()[name];
  if (kept !== undefined && apply(kept) !== false && select) select.value = String(kept);
  if (!select) return;
  select.addEventListener('change', () => {
    apply(select.value);
    keepSetting(name, select.value);
    refit();
  });
}

// A button that opens the panel of holder (the header's menu on small screens, the reading
// settings): Esc or a click elsewhere folds it away, and so does a button pressed in it.
function wirePopup(holderId, buttonId) {
  const holder = byId(holderId);
  const button = byId(buttonId);
  if (!holder || !button) return;
  const open = (opened) => {
    holder.classList.toggle('open', opened);
    button.setAttribute('aria-expanded', String(opened));
    refit();
  };
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    open(!holder.classList.contains('open'));
  });
  holder.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && holder.classList.contains('open')) {
      event.stopPropagation();
      open(false);
      button.focus();
    }
  });
  holder.addEventListener('click', (event) => {
    const pressed = event.target.closest('button');
    if (pressed && pressed !== button && pressed.id !== 'kovarn-reading-button') open(false);
  });
  document.addEventListener('pointerdown', (event) => {
    if (!holder.contains(event.target)) open(false);
  });
}

function wireFullScreen() {
  const button = byId('kovarn-full-screen');
  if (!button) return;
  if (!document.fullscreenEnabled) {
    button.hidden = true;
    return;
  }
  button.addEventListener('click', toggleFullScreen);
  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement !== null;
    button.setAttribute('aria-pressed', String(full));
    fitScreen();
  });
}

export function wirePageControls() {
  wireSetting('kovarn-font-size', 'fontScale', applyFontScale);
  wireSetting('kovarn-scheme', 'scheme', applyScheme);
  wirePopup('kovarn-header', 'kovarn-menu-button');
  wirePopup('kovarn-reading', 'kovarn-reading-button');
  wireFullScreen();
}
