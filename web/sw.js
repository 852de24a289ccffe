// The offline copy of the game: every file of the build is cached when the worker installs,
// and served from the cache first. The version is the build's digest (web/worker.sh), so a
// new build installs a new worker, which takes over and deletes the older caches.
const CACHE = 'magpile-@BUILD@';
const FILES = ['./', 'index.html', 'magpile.js', 'magpile.wasm', 'magpile.data',
               'magpile-sounds.js', 'magpile-sounds.data', 'manifest.webmanifest', 'icon-192.png',
               'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  // The page's address may carry a query ("?level=4"): the same cached page serves it.
  const key = url.pathname.endsWith('/') ? './' : event.request;
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(key, {ignoreSearch: true}).then((hit) => hit || fetch(event.request))));
});
