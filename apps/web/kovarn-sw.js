// The published page's service worker: after the first visit it keeps the page and its game in
// a cache of their own, so the game plays offline. Publishing fills in the version (made from
// the published files' bytes) and the files: a new publish is a new worker, which fetches all
// of them into a new cache and takes over once no page of the old one is open, then removes
// the old cache, so a page never gets old and new files mixed. Requests for anything else go
// to the network.
const version = 'unpublished';
const files = [];

const scope = new URL(self.registration.scope);
const prefix = 'kovarn ' + scope.pathname + ' ';
const cacheName = prefix + version;
const index = new URL('index.html', scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(
      files.map((file) => new Request(new URL(file, scope).href, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith(prefix) &&
                                                          name !== cacheName)
                                       .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  url.hash = '';
  const key = url.pathname === scope.pathname ? index : url.href;
  event.respondWith(caches.open(cacheName)
                        .then((cache) => cache.match(key, {ignoreSearch: true}))
                        .then((kept) => kept || fetch(request)));
});
