// Keeps every file of the game in the browser's cache, so it opens without a network.
// The build names the cache after a hash of the files; a new build replaces the old copy.
const CACHE = 'lumopath-@LP_CACHE_VERSION@';
const FILES = [
  './',
@LP_CACHE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(
        keys.filter((k) => k.startsWith('lumopath-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Cache first: the files of one build never change. The page itself is looked up without its
// query, so ?level=... opens offline too.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, {ignoreSearch: request.mode === 'navigate'})
        .then((hit) => hit || fetch(request))));
});
