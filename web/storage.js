// The stored progress, read from the page's first moment: IndexedDB takes a while to open
// (longest on a first visit), and the program is downloading and compiling meanwhile. Run in
// index.html's head; the generated module's pre.js does the rest of the storage (writes,
// retries, telling the player) on the same object, Module.lp.
(function (lp) {
lp.marks = [['page', performance.now()]];
lp.writeTimeoutMs = 4000;

// The database keeps the layout earlier versions wrote, so their progress is found.
lp.store = {
  name: '/data',
  version: 21,
  objects: 'FILE_DATA',
  db: null,
};

lp.withTimeout = function (promise, ms, what) {
  return new Promise(function (ok, fail) {
    var timer = setTimeout(function () {
      fail(new DOMException(what + ' took longer than ' + ms + ' ms', 'TimeoutError'));
    }, ms);
    promise.then(function (v) { clearTimeout(timer); ok(v); },
                 function (e) { clearTimeout(timer); fail(e); });
  });
};
var lpWithTimeout = lp.withTimeout;

// The open database; a closed one (site data cleared, another version) is opened again.
lp.store.open = function () {
  var store = lp.store;
  if (store.db) return Promise.resolve(store.db);
  return lpWithTimeout(new Promise(function (ok, fail) {
    var req;
    try {
      req = indexedDB.open(store.name, store.version);
    } catch (e) {
      return fail(e);  // storage denied in this context
    }
    if (!req) return fail(new Error('no IndexedDB'));
    req.onupgradeneeded = function () {
      var db = req.result;
      var files = db.objectStoreNames.contains(store.objects)
        ? req.transaction.objectStore(store.objects) : db.createObjectStore(store.objects);
      if (!files.indexNames.contains('timestamp'))
        files.createIndex('timestamp', 'timestamp', {unique: false});
    };
    req.onsuccess = function () {
      var db = req.result;
      db.onclose = function () { if (store.db === db) store.db = null; };
      db.onversionchange = function () {
        db.close();
        if (store.db === db) store.db = null;
      };
      store.db = db;
      ok(db);
    };
    req.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      fail(req.error || new Error('IndexedDB refused to open'));
    };
    req.onblocked = function () { fail(new Error('IndexedDB is held by another version')); };
  }), lp.writeTimeoutMs, 'opening the storage');
};

lp.store.forget = function () {
  var db = lp.store.db;
  lp.store.db = null;
  if (db) try { db.close(); } catch (e) {}
};

// Whether the database may be there: a first visit has none, and asking is much quicker than
// opening (which makes it). Where the browser cannot say, or refuses, it is opened, so a
// failure is found and told the same way.
lp.store.there = function () {
  try {
    if (!indexedDB.databases) return Promise.resolve(true);
    return lpWithTimeout(indexedDB.databases(), lp.writeTimeoutMs, 'listing the storage')
      .then(function (list) {
        return list.some(function (d) { return d.name === lp.store.name; });
      }, function () { return true; });
  } catch (e) {
    return Promise.resolve(true);
  }
};

// Every stored entry, [path, value], read straight from IndexedDB (no file system needed).
// Nothing stored yet: nothing to read, and the first save makes the database.
lp.store.read = function () {
  return lp.store.there().then(function (there) {
    return there ? lp.store.readOpen() : [];
  });
};
lp.store.readOpen = function () {
  return lp.store.open().then(function (db) {
    return lpWithTimeout(new Promise(function (ok, fail) {
      var tx = db.transaction([lp.store.objects], 'readonly');
      var entries = [];
      tx.onabort = tx.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        fail(tx.error || new Error('reading the storage failed'));
      };
      tx.oncomplete = function () { ok(entries); };
      tx.objectStore(lp.store.objects).openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (!cursor) return;
        entries.push([String(cursor.key), cursor.value]);
        cursor.continue();
      };
    }), lp.writeTimeoutMs, 'reading the storage');
  });
};

// One tab writes: the first holds the lock for as long as it lives; a second one plays
// without saving, so the two never overwrite each other's progress.
lp.takeWriterLock = function () {
  if (!navigator.locks || !navigator.locks.request) return Promise.resolve(true);
  return new Promise(function (ok) {
    navigator.locks.request('lumopath-progress', {ifAvailable: true}, function (lock) {
      ok(!!lock);
      if (lock) return new Promise(function () {});  // held until the page goes
    }).catch(function () { ok(true); });
  });
};

// One tab writes (lp.writerLock: true here); the record is read either way, at the same
// time (reading needs no lock).
lp.writerLock = lp.takeWriterLock();
lp.storedRead = lp.store.read();
lp.storedRead.catch(function () {}).then(function () {  // failures: handled once the program is there
  lp.marks.push(['read', performance.now()]);
});
if (navigator.storage && navigator.storage.persist) {
  navigator.storage.persist().catch(function () {});
}
})(window.lpEarly = window.lpEarly || {});
