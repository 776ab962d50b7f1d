// The page's service worker: the first visit keeps the whole site in a cache, and from then on
// the site is served from it, so the game plays offline. The cache is named by the site's hash
// (filled in by the build): a new site is a new cache, and the old one goes once it takes over.
'use strict';
const Cache = 'zoltari-@SITE_HASH@';
const Files = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('zoltari-') && n !== Cache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The cache first, whatever the query (?seed=N is the same page); the network for the rest.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(Cache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
