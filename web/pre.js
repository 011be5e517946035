// Runs inside the generated module before the program starts: persistent storage, the
// page's arguments, and the audio contexts the browser only lets play after a gesture.

Module['lp'] = Module['lp'] || {};
var lp = Module['lp'];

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

// settings.dat lives in IndexedDB under /data. The program starts only once the stored
// files are back in memory, so it never reads progress before it is there.
lp.dataDir = '/data';
lp.flushing = 0;
lp.flushAgain = false;
lp.flushes = 0;
lp.storageError = '';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(lp.dataDir);
  FS.mount(IDBFS, {}, lp.dataDir);
  addRunDependency('lp-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      // Play on from a fresh record, but never write it over the stored one, which may be
      // fine once the browser lets us read it again.
      lp.storageError = String(err);
      lp.readOnlyStorage = true;
      console.warn('lumopath: cannot read the stored progress (' + err + '); this visit plays' +
                   ' on a fresh record and stores nothing');
    }
    removeRunDependency('lp-storage');
  });
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(function () {});
  }
});

// Writes memory back to IndexedDB. A flush asked for while one runs follows it, so the last
// save always reaches storage.
lp.flush = function () {
  if (lp.readOnlyStorage) return;
  if (lp.flushing) {
    lp.flushAgain = true;
    return;
  }
  lp.flushing = 1;
  lp.flushStarted = performance.now();
  FS.syncfs(false, function (err) {
    lp.flushing = 0;
    lp.flushes++;
    if (err) {
      lp.storageError = String(err);
      console.warn('lumopath: cannot store the progress: ' + err);
    }
    if (lp.flushAgain) {
      lp.flushAgain = false;
      lp.flush();
    }
  });
};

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
