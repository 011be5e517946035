// The page's side of the browser backend (src/platform/sdl/web_*.cpp), called from C++.

mergeInto(LibraryManager.library, {
  // Starts writing the data directory back to IndexedDB.
  lp_web_flush: function () {
    Module['lp'].flush();
  },
  // 1 while a write to IndexedDB is under way; a write that hangs holds the game up to a
  // second, then it goes on (the write still lands when it can).
  lp_web_flush_pending: function () {
    var lp = Module['lp'];
    if (!lp.flushing && !lp.flushAgain) return 0;
    return performance.now() - lp.flushStarted < 1000 ? 1 : 0;
  },
  // Hands a link to the page (Module.lp.openUrl); 1 when it opened.
  lp_web_open_url: function (urlPtr) {
    return Module['lp'].openUrl(UTF8ToString(urlPtr)) ? 1 : 0;
  },
  // After each drawn frame, with the milliseconds its step and draw took: the first frame's
  // time and a window of recent costs, for the benchmark.
  lp_web_frame_drawn: function (ms) {
    var lp = Module['lp'];
    if (!lp.firstFrameMs) lp.firstFrameMs = performance.now();
    lp.frameCosts = lp.frameCosts || [];
    lp.frameCosts.push([performance.now(), ms]);
    if (lp.frameCosts.length > 1200) lp.frameCosts.splice(0, 600);
  },
  // Calls the frame loop's lp_web_wake after `ms` milliseconds (an idle game's next deadline),
  // replacing any earlier wake-up; a negative `ms` only cancels (only an event wakes it).
  lp_web_wake_after: function (ms) {
    var lp = Module['lp'];
    if (lp.wakeTimer) clearTimeout(lp.wakeTimer);
    lp.wakeTimer = 0;
    if (ms < 0) return;
    lp.wakeTimer = setTimeout(function () {
      lp.wakeTimer = 0;
      Module['_lp_web_wake']();
    }, ms);
  },
});
