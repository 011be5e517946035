// Keeps every file of the game in the browser's cache, so it opens without a network.
// All files but the page carry a hash of their content in their names: one that an earlier
// copy already holds is taken from there, the rest from the browser's HTTP cache, where the
// page has just put them, so nothing is downloaded twice. A new copy waits until the page
// asks it to take over (the player's "reload").
const CACHE = 'lumopath-@LP_CACHE_VERSION@';
const PAGE = './';
const FILES = [
@LP_CACHE_FILES@];

async function keep(cache, file) {
  const old = await caches.match(file);
  if (old) return cache.put(file, old);
  // force-cache: a hashed name never changes, so whatever the HTTP cache holds is right.
  const response = await fetch(file, {cache: 'force-cache'});
  if (!response.ok) throw new Error(file + ': ' + response.status);
  return cache.put(file, response);
}

async function tell(message) {
  const pages = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
  pages.forEach((page) => page.postMessage(message));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      const cache = await caches.open(CACHE);
      const page = await fetch(PAGE, {cache: 'no-cache'});
      if (!page.ok) throw new Error('the page: ' + page.status);
      await cache.put(PAGE, page);
      for (const file of FILES) await keep(cache, file);
    } catch (e) {
      await caches.delete(CACHE);
      await tell({failed: e && e.name === 'QuotaExceededError' ? 'the storage is full' : String(e)});
      throw e;
    }
    // The first copy starts at once; a later one waits for the page.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(
        keys.filter((k) => k.startsWith('lumopath-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Cache first: the files of one build never change. The page itself is looked up without its
// query, so ?level=... opens offline too. What the game fetches later (the word meanings) is
// kept once it has come, so it opens offline from then on.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, {ignoreSearch: request.mode === 'navigate'}).then((hit) => {
        if (hit) return hit;
        return fetch(request).then((response) => {
          if (response.ok && url.pathname.includes('/assets/')) {
            cache.put(request, response.clone()).catch(() => {});
          }
          return response;
        });
      })));
});
