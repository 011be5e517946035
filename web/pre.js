// Runs inside the generated module before the program starts: persistent storage, the
// page's arguments, and the audio contexts the browser only lets play after a gesture.

Module['lp'] = Module['lp'] || {};
var lp = Module['lp'];
lp.marks = lp.marks || [];
lp.marks.push(['script', performance.now()]);

// Only these query parameters reach the program (?seed=7&level=1-1&start-time=...): nothing
// else on the address line changes what it runs.
(function () {
  var allowed = {
    seed: /^[0-9]{1,10}$/,
    level: /^[0-9]{1,3}-[0-9]{1,3}$/,
    'start-time': /^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}$/,
  };
  var args = [];
  var params = new URLSearchParams(location.search);
  Object.keys(allowed).forEach(function (name) {
    var v = params.get(name);
    if (v !== null && allowed[name].test(v)) args.push('--' + name, v);
  });
  Module['arguments'] = args;
})();

// The data directory (/data: settings.dat and whatever else the game keeps there) lives in
// memory and is mirrored, file by file, into IndexedDB. The program starts only once the
// stored files are back in memory, so it never reads progress before it is there. Every
// failure (an error, a write that does not finish, storage blocked or deleted) is told to the
// player once; what is in memory is written again when storage answers again, and the game
// never waits for a write.
lp.dataDir = '/data';
lp.flushing = 0;
lp.flushAgain = false;
lp.flushes = 0;
lp.storageError = '';
lp.readOnlyStorage = false;  // the stored record could not be read, or another tab writes
lp.retryMs = 3000;

var lpWithTimeout = lp.withTimeout;  // the page's (web/storage.js)

// Plain words for the player, after "Progress can't be saved in this browser — ".
lp.storageWhy = function (err) {
  var name = (err && err.name) || '';
  var text = String((err && err.message) || err || '');
  if (name === 'QuotaExceededError' || /quota|space/i.test(text))
    return 'its storage is full. Free some space and the game saves again.';
  if (name === 'SecurityError' || /denied|blocked|permission/i.test(text))
    return 'site data is blocked for this page. Allow it to keep your progress.';
  if (name === 'TimeoutError')
    return 'storage is not answering (it may be full). The game keeps trying.';
  return 'storage stopped working. The game keeps trying while you play.';
};

// Every regular file under the data directory: path -> bytes.
lp.localFiles = function () {
  var files = {};
  (function walk(dir) {
    FS.readdir(dir).forEach(function (n) {
      if (n === '.' || n === '..') return;
      var path = dir + '/' + n;
      var mode = FS.stat(path).mode;
      if (FS.isDir(mode)) walk(path);
      else if (FS.isFile(mode)) files[path] = FS.readFile(path);
    });
  })(lp.dataDir);
  return files;
};

// Puts the entries read into the data directory.
lp.store.apply = function (entries) {
  entries.sort(function (a, b) { return a[0].length - b[0].length; });  // folders first
  entries.forEach(function (entry) {
    var path = entry[0], value = entry[1] || {};
    if (path.indexOf(lp.dataDir + '/') !== 0) return;
    if (value.contents === undefined) {
      if (!FS.analyzePath(path).exists) FS.mkdirTree(path);
      return;
    }
    FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
    FS.writeFile(path, new Uint8Array(value.contents), {canOwn: true});
  });
  return entries.length;
};

// Writes the whole data directory as it is in memory: changed files put, vanished ones
// deleted, in one transaction, so storage holds one moment of it.
lp.store.save = function () {
  var files = lp.localFiles();
  return lp.store.open().then(function (db) {
    return lpWithTimeout(new Promise(function (ok, fail) {
      var tx;
      try {
        tx = db.transaction([lp.store.objects], 'readwrite');
      } catch (e) {
        return fail(e);  // a connection closing under us
      }
      tx.onabort = tx.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        fail(tx.error || new Error('writing the storage failed'));
      };
      tx.oncomplete = function () { ok(); };
      var objects = tx.objectStore(lp.store.objects);
      var now = new Date();
      objects.getAllKeys().onsuccess = function (e) {
        e.target.result.forEach(function (key) {
          if (!(key in files) && String(key).indexOf(lp.dataDir + '/') === 0) {
            var dir = FS.analyzePath(String(key));
            if (!dir.exists || !FS.isDir(dir.object.mode)) objects.delete(key);
          }
        });
        Object.keys(files).forEach(function (path) {
          objects.put({timestamp: now, mode: 33206, contents: files[path]}, path);
        });
      };
    }), lp.writeTimeoutMs, 'saving');
  });
};

// The small line over the game that says what went wrong (web/index.html's #notice).
lp.told = {};
lp.tell = function (key, text) {
  if (lp.told[key]) return;
  lp.told[key] = true;
  console.warn('lumopath: ' + text);
  if (window.lpNotice) window.lpNotice.show(key, text);
};
lp.untell = function (key) {
  if (window.lpNotice) window.lpNotice.hide(key);
};

lp.storageFailed = function (err) {
  lp.storageError = String((err && err.name ? err.name + ': ' : '') + ((err && err.message) || err));
  lp.storageFailures = (lp.storageFailures || 0) + 1;
  lp.store.forget();  // the next try opens the database afresh
  lp.tell('storage', "Progress can't be saved in this browser \u2014 " + lp.storageWhy(err));
  if (!lp.retryTimer) {
    lp.retryTimer = setTimeout(function () {
      lp.retryTimer = 0;
      lp.flush();
    }, lp.retryMs);
  }
};

// Stores memory in IndexedDB. A flush asked for while one runs follows it, so the last save
// always reaches storage; a write that hangs counts as failed after a few seconds and the next
// one goes on without it.
lp.flush = function () {
  if (lp.readOnlyStorage) {
    if (lp.readFailed) lp.retryRead();
    return;
  }
  if (lp.flushing) {
    lp.flushAgain = true;
    return;
  }
  lp.flushing = 1;
  lp.flushStarted = performance.now();
  lp.store.save().then(function () {
    lp.flushes++;
    if (lp.storageError) {
      lp.storageError = '';
      lp.told.storage = false;  // a later failure is news again
      lp.untell('storage');
    }
  }, lp.storageFailed).then(function () {
    lp.flushing = 0;
    if (lp.flushAgain) {
      lp.flushAgain = false;
      lp.flush();
    }
  });
};

lp.flushSoon = function () {
  if (lp.flushQueued) return;
  lp.flushQueued = true;
  lp.soon(function () {
    lp.flushQueued = false;
    lp.flush();
  });
};

// The stored record could not be read at start: this visit plays on a fresh record and keeps
// it from the stored one. Once storage reads again and holds nothing, memory is stored after
// all; a stored record that is there is left as it is, for the next visit.
lp.retryRead = function () {
  if (lp.reading || lp.retryTimer) return;
  lp.reading = true;
  lp.store.open().then(function (db) {
    return new Promise(function (ok, fail) {
      var tx = db.transaction([lp.store.objects], 'readonly');
      var count = tx.objectStore(lp.store.objects).count();
      tx.oncomplete = function () { ok(count.result); };
      tx.onabort = tx.onerror = function () { fail(tx.error); };
    });
  }).then(function (stored) {
    lp.reading = false;
    if (stored > 0) {
      lp.tell('stored', "Progress can't be saved in this browser \u2014 your stored progress" +
              ' could not be read at start. Reload the page to play on from it.');
      return;
    }
    lp.readFailed = false;
    lp.readOnlyStorage = false;
    lp.untell('storage');
    lp.flush();
  }, function (err) {
    lp.reading = false;
    lp.store.forget();
    lp.retryTimer = setTimeout(function () {
      lp.retryTimer = 0;
      lp.retryRead();
    }, lp.retryMs);
  });
};

// The stored record is read from the page's first moment (web/storage.js, in index.html);
// a second tab is told here, now that it can be.
lp.writerLock.then(function (writer) {
  if (writer) return;
  lp.readOnlyStorage = true;
  lp.otherTab = true;
  lp.tell('tab', 'The game is open in another tab \u2014 progress made here is not saved.' +
          ' Close this tab and play on in the other one.');
});
// The program reads its levels without waiting for the stored record, and starts the game
// once the record is in memory (lp.afterStorage), so it never reads progress before it is there.
// Runs `f` as a task of its own, after whatever the page has waiting (a touch, a frame): the
// start goes in steps, none of which holds the page for long.
lp.soon = (function () {
  var queue = [];
  var channel = new MessageChannel();
  channel.port1.onmessage = function () {
    var f = queue.shift();
    if (f) callUserCallback(f);
  };
  return function (f) {
    queue.push(f);
    channel.port2.postMessage(0);
  };
})();
// main in a task of its own, after the one that runs the static constructors: together they
// held the page too long on a slow phone.
Module['noInitialRun'] = true;
Module['onRuntimeInitialized'] = function () {
  lp.soon(function () { callMain(Module['arguments']); });
};
lp.storageReady = false;
lp.storageWaiters = [];
lp.afterStorage = function (f) {
  if (lp.storageReady) f();
  else lp.storageWaiters.push(f);
};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  lp.marks.push(['wasm', performance.now()]);
  FS.mkdir(lp.dataDir);
  // Not before the lock has answered: a second tab must know it is one before it saves.
  lp.writerLock.then(function () { return lp.storedRead; }).then(lp.store.apply).catch(function (err) {
    // Play on from a fresh record, but never write it over the stored one, which may be fine
    // once the browser lets us read it again.
    lp.readOnlyStorage = true;
    lp.readFailed = true;
    lp.storageError = String(err);
    lp.store.forget();
    lp.tell('storage', "Progress can't be saved in this browser \u2014 " + lp.storageWhy(err));
    if (!lp.otherTab) lp.retryRead();
  }).then(function () {
    lp.marks.push(['storage', performance.now()]);
    lp.storageReady = true;
    lp.storageWaiters.splice(0).forEach(function (f) { f(); });
  });
});
window.addEventListener('online', function () { if (lp.storageError && lp.started) lp.flush(); });

// Every audio context the module makes, so a gesture can start them and a hidden page can
// stop them.
lp.audioContexts = [];
(function () {
  var Base = window.AudioContext || window.webkitAudioContext;
  if (!Base) return;
  function Tracked(options) {
    var ctx = options === undefined ? new Base() : new Base(options);
    lp.audioContexts.push(ctx);
    if (lp.hidden) ctx.suspend();
    return ctx;
  }
  Tracked.prototype = Base.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
})();
lp.hidden = document.visibilityState === 'hidden';
lp.unlocked = false;
lp.resumeAudio = function () {
  if (lp.hidden) return;
  lp.audioContexts.forEach(function (ctx) {
    if (ctx.state !== 'running' && ctx.state !== 'closed') ctx.resume().catch(function () {});
  });
};
// The first touch, click or key starts sound; the events that count as a gesture differ
// between browsers, so listen to all of them until one works.
(function () {
  var events = ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'click', 'keydown'];
  function unlock() {
    // The sound device opens here, inside the gesture, so it may start at once.
    if (lp.started && !lp.hidden) Module['_lp_web_open_audio']();
    lp.resumeAudio();
    var running = lp.audioContexts.length > 0 && lp.audioContexts.every(function (c) {
      return c.state === 'running';
    });
    if (running) {
      lp.unlocked = true;
      events.forEach(function (e) { window.removeEventListener(e, unlock, true); });
    }
  }
  events.forEach(function (e) { window.addEventListener(e, unlock, true); });
})();
// A page closed or sent to the back may never come back: store what it has.
window.addEventListener('pagehide', function () {
  if (typeof FS !== 'undefined' && lp.started) lp.flush();
});
document.addEventListener('visibilitychange', function () {
  lp.hidden = document.visibilityState === 'hidden';
  if (lp.hidden) {
    lp.audioContexts.forEach(function (ctx) {
      if (ctx.state !== 'running') return;
      ctx.lpHeld = true;
      ctx.suspend().catch(function () {});
    });
    // A page that goes away may never come back: store what it has.
    if (typeof FS !== 'undefined' && lp.started) lp.flush();
  } else {
    // What played before the page went away plays on; the rest still waits for a gesture.
    lp.audioContexts.forEach(function (ctx) {
      if (!ctx.lpHeld && !lp.unlocked) return;
      ctx.lpHeld = false;
      if (ctx.state === 'suspended') ctx.resume().catch(function () {});
    });
  }
});

// Mail links go to the mail program in place; web links open in a new tab, cut off from this
// page. Other schemes are refused: a javascript: link would run in the page.
lp.openUrl = function (url) {
  var scheme = url.split(':', 1)[0].toLowerCase();
  if (scheme === 'mailto') {
    window.location.href = url;
    return true;
  }
  if (scheme === 'http' || scheme === 'https') return !!window.open(url, '_blank', 'noopener');
  return false;
};

// What is on screen, as the desktop's --dump-tree writes it.
lp.dumpTree = function () {
  return JSON.parse(UTF8ToString(Module['_lp_web_dump_tree']()));
};
lp.frames = function () {
  return Module['_lp_web_frame_count']();
};

// Found words, said by a screen reader (the page's live region).
lp.announce = function (text) {
  var region = document.getElementById('said');
  if (!region) return;
  // The same word twice in a row is still news: clear first, then say.
  region.textContent = '';
  setTimeout(function () { region.textContent = text; }, 30);
};

// The settings popup's install offer (the page keeps the browser's beforeinstallprompt).
lp.install = function () {
  var prompt = lp.installPrompt;
  if (!prompt) return;
  prompt.prompt();
  prompt.userChoice.then(function (choice) {
    if (choice && choice.outcome === 'accepted') lp.installPrompt = null;
  }, function () {});
};

// A lost graphics context (a background tab on a phone short of memory) comes back blank:
// the game makes its textures again and draws.
Module['canvas'].addEventListener('webglcontextlost', function (e) {
  e.preventDefault();  // asks the browser to give it back
  lp.contextLost = (lp.contextLost || 0) + 1;
}, false);
Module['canvas'].addEventListener('webglcontextrestored', function () {
  lp.contextRestored = (lp.contextRestored || 0) + 1;
  if (lp.started) Module['_lp_web_graphics_restored']();
}, false);

// The back button or gesture: one history entry of our own, so back closes the popup on top
// or goes back a screen as Escape does; only on the menu does it leave the page.
// A browser skips entries added before the player touched the page, so the first one waits
// for a touch, click or key.
lp.armBack = function () {
  history.pushState({lumopath: true}, '');
};
(function () {
  var events = ['pointerdown', 'keydown'];
  function first() {
    events.forEach(function (e) { window.removeEventListener(e, first, true); });
    if (!(history.state && history.state.lumopath)) lp.armBack();
  }
  events.forEach(function (e) { window.addEventListener(e, first, true); });
})();
window.addEventListener('popstate', function () {
  if (!lp.started) return;
  if (Module['_lp_web_back']()) {
    lp.backs = (lp.backs || 0) + 1;
    lp.armBack();
  } else {
    history.back();  // our entry is gone already: this leaves
  }
});
