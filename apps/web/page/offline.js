// Offline and installable: a published folder (not a page opened from a file, not the editor)
// registers its service worker (kovarn-sw.js, written by publish), which keeps the page and its
// game for the next visit, and links its web app manifest. It is registered once the game
// waits for its first command, so it costs the first room nothing. When a new publish is found, the
// page says that it plays from the next visit (the old files stay until then, never mixed).
import {byId, isEditor} from './config.js';
import {say} from './questions.js';

let asked = false;

function servedFromFolder() {
  return !isEditor && !byId('kovarn-pack-data') && /^https?:$/.test(location.protocol);
}

function linkManifest() {
  if (document.querySelector('link[rel="manifest"]')) return;
  const link = document.createElement('link');
  link.rel = 'manifest';
  link.href = 'manifest.webmanifest';
  document.head.appendChild(link);
}

function sayWhenNewVersion(registration) {
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    if (!worker || !navigator.serviceWorker.controller) return;  // the first one
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed') {
        say('A new version of this game has been published: it plays the next time the game ' +
            'is opened, once every page of it has been closed.');
      }
    });
  });
}

export function keepOffline() {
  if (asked || !servedFromFolder()) return;
  asked = true;
  let container;
  try {
    container = navigator.serviceWorker;  // refused in a sandboxed frame
  } catch (e) {
    return;
  }
  if (!container) return;
  container.register('kovarn-sw.js').then((registration) => {
    linkManifest();
    sayWhenNewVersion(registration);
  }, (error) => console.info('kovarn: no service worker:', error));
}
