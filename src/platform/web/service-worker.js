// Keeps the page's files, so that after one visit the page opens without a network, also
// from a phone's home screen. The cache is named by the build (scripts/web.sh writes its
// digest in place of the mark below): a new build installs a cache of its own, takes over
// and removes the old one, so a visitor gets the new page at the next visit.
'use strict';
const CACHE = 'chromaswirler-@BUILD@';
// What the page needs to run; the icons are kept once the browser has fetched them.
const PAGE = ['./', 'chromaswirler.js', 'chromaswirler.wasm', 'recorder.js',
              'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
                      .then((cache) => cache.addAll(PAGE.map((f) => new Request(f, {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('chromaswirler-') && n !== CACHE)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

// The page's own files from the cache, the network only for what is not there. The page
// with any settings in its address (?Mirror=4) is the one page: the query is the program's.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const navigation = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
      cache.match(navigation ? './' : request, {ignoreSearch: navigation}).then((kept) => {
        if (kept) return kept;
        return fetch(request).then((response) => {
          if (response.ok && /\.png$/.test(new URL(request.url).pathname))
            cache.put(request, response.clone());
          return response;
        });
      })));
});
