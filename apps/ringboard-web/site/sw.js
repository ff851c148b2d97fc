// Keeps the game so that it starts offline after the first visit. The cache is named after the
// build (scripts/web.sh writes its id here), so a new build replaces the old copy whole.
'use strict';
const BUILD = '@BUILD_ID@';
const CACHE = 'ringboard-' + BUILD;
const FILES = ['./', 'index.html', 'page.js', 'ringboard.js', 'ringboard.wasm', 'ringboard.data',
               'manifest.webmanifest', 'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png',
               'icons/icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('ringboard-') && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The game's own files come from the cache first; anything else (the SDK's requests to a
// backend) goes to the network untouched.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
