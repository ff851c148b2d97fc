// The page around the game: the program's settings, the read-only QA hook, what the page must not
// do while playing (scroll, zoom, context menu) and the service worker that keeps it offline.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var started = performance.now();

  window.ringboardPage = {
    loadStarted: started,
    firstFrameAt: 0,
    firstFrame: function () {
      this.firstFrameAt = performance.now();
      status.style.display = 'none';
    },
    failed: function (why) {
      status.textContent = 'The game cannot start in this browser: ' + why;
    },
  };

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { if (text && !window.ringboardPage.firstFrameAt) status.textContent = text; },
  };

  // What tests and tools may read of the game; nothing here changes it.
  function read(fn, args) {
    if (!Module['_' + fn]) return null;
    return JSON.parse(Module.UTF8ToString(Module['_' + fn].apply(null, args || [])));
  }
  window.ringboardQA = Object.freeze({
    snapshot: function () { return read('rb_qa_snapshot'); },
    pagePoint: function (x, y, z) { return read('rb_qa_page_point', [x, y, z]); },
    screenPoint: function (x, y) { return read('rb_qa_screen_point', [x, y]); },
    tapTarget: function (name) {
      if (!Module._rb_qa_tap_target) return null;
      var n = Module.lengthBytesUTF8(name) + 1;
      var p = Module._malloc(n);
      Module.stringToUTF8(name, p, n);
      try { return JSON.parse(Module.UTF8ToString(Module._rb_qa_tap_target(p))); } finally { Module._free(p); }
    },
    audio: function () { return Module.ringboardAudio ? Module.ringboardAudio() : null; },
    timings: function () {
      return { loadStarted: started, firstFrameAt: window.ringboardPage.firstFrameAt };
    },
  });

  // No context menu, pinch zoom, double-tap zoom or page scroll while playing.
  ['contextmenu', 'gesturestart', 'gesturechange', 'gestureend', 'dblclick'].forEach(function (name) {
    document.addEventListener(name, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  // While hidden the browser stops animation frames: a slow tick lets the game see the focus loss
  // and send what it must (the SDK's session), as an application in the background does.
  var background = 0;
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && !background) {
      background = setInterval(function () { if (Module._rb_background_frame) Module._rb_background_frame(); }, 250);
    } else if (document.visibilityState !== 'hidden' && background) {
      clearInterval(background);
      background = 0;
    }
  });

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('ringboard: no offline copy (' + e + ')');
      });
    });
  }
})();
