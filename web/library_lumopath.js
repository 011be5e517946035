// The page's side of the browser backend (src/platform/sdl/web_*.cpp), called from C++.

mergeInto(LibraryManager.library, {
  // SDL's renderer asks whether each of its shaders compiled right after compiling it, which
  // makes the page wait for every compile in turn before it can go on with the start. Its
  // shaders are fixed and compile everywhere WebGL runs: the answer is yes at once, the
  // compiles run while the start goes on, and the real answers are looked at once the first
  // frame is on screen (lp_web_check_shaders).
  emscripten_glGetShaderiv__sig: 'viii',
  emscripten_glGetShaderiv__deps: ['glGetShaderiv'],
  emscripten_glGetShaderiv: function(shader, pname, p) {
    if (pname == 0x8B81 /* GL_COMPILE_STATUS */ && p) {
      (Module['lp'].unaskedShaders = Module['lp'].unaskedShaders || []).push(GL.shaders[shader]);
      HEAP32[p >> 2] = 1;
      return;
    }
    _glGetShaderiv(shader, pname, p);
  },
  // One shader at a time, each in an idle moment of its own: every answer is a wait for the GPU.
  lp_web_check_shaders: function() {
    var lp = Module['lp'];
    var s = (lp.unaskedShaders || []).shift();
    if (!s) {
      lp.shaderCheck = 0;
      return;
    }
    if (GLctx && !GLctx.isContextLost() && GLctx.isShader(s) && !GLctx.getShaderParameter(s, 0x8B81))
      console.warn('lumopath: a shader of the renderer did not compile: ' +
                   GLctx.getShaderInfoLog(s));
    if (window.requestIdleCallback) requestIdleCallback(_lp_web_check_shaders, {timeout: 5000});
    else setTimeout(_lp_web_check_shaders, 50);
  },
  // A moment of the start (Module.lp.marks: [name, ms since navigation]), for the benchmark.
  lp_web_mark: function (namePtr) {
    Module['lp'].marks.push([UTF8ToString(namePtr), performance.now()]);
  },
  // One line of the debug log to the page's console (where stderr goes), whole.
  lp_web_log: function (text, length) {
    err(UTF8ToString(text, length));
  },
  // Writes the data directory back to IndexedDB, in a task of its own right after this one:
  // the game's step goes on at once, and the files it changes together go in one write.
  lp_web_flush: function () {
    Module['lp'].flushSoon();
  },
  // A short buzz (a found word, a level's end); nothing where the device has none.
  lp_web_vibrate: function (ms) {
    if (navigator.vibrate) try { navigator.vibrate(ms); } catch (e) {}
  },
  // Words for a screen reader, through the page's live region.
  lp_web_announce: function (textPtr) {
    Module['lp'].announce(UTF8ToString(textPtr));
  },
  // 1 while the browser offers to install the game (its beforeinstallprompt came).
  lp_web_can_install: function () {
    return Module['lp'].installPrompt ? 1 : 0;
  },
  lp_web_install: function () {
    Module['lp'].install();
  },
  // The start cannot go on: the loading screen says why (Module.lp.onStartFailed).
  lp_web_start_failed: function (whyPtr) {
    var lp = Module['lp'];
    if (lp.onStartFailed) lp.onStartFailed(UTF8ToString(whyPtr));
  },
  // Hands a link to the page (Module.lp.openUrl); 1 when it opened.
  lp_web_open_url: function (urlPtr) {
    return Module['lp'].openUrl(UTF8ToString(urlPtr)) ? 1 : 0;
  },
  // After each drawn frame, with the milliseconds its step and draw took: the first frame's
  // time and a window of recent costs, for the benchmark.
  lp_web_frame_drawn__deps: ['lp_web_check_shaders'],
  lp_web_frame_drawn: function (ms) {
    var lp = Module['lp'];
    if (lp.unaskedShaders && lp.unaskedShaders.length && !lp.shaderCheck)
      lp.shaderCheck = setTimeout(_lp_web_check_shaders, 2000);
    if (!lp.firstFrameMs) {
      lp.firstFrameMs = performance.now();
      if (lp.marks) lp.marks.push(['frame', lp.firstFrameMs]);
      if (lp.onFirstFrame) lp.onFirstFrame();
    }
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
