// The page's side of the web device (WebBridge.h): storage, fetch with Web Crypto signatures, Web
// Audio, vibration. Linked with --js-library.
mergeInto(LibraryManager.library, {
  $RB: {
    syncing: false,
    again: false,
    // (the library's objects are written out as text: maps are made when Web Audio starts)
    audio: null,
    buffers: null,
    voices: null,
    played: 0, // clips started, for the page's QA hook
    text: function(s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    },
    bytes: function(hex) {
      var out = new Uint8Array(hex.length / 2);
      for (var i = 0; i < out.length; i++) out[i] = parseInt(hex.substr(i * 2, 2), 16);
      return out;
    },
    sign: async function(keyHex, dataHex) {
      if (!(globalThis.crypto && crypto.subtle))
        throw new Error('Web Crypto is not available here (the page is not served from a secure context)');
      var key = await crypto.subtle.importKey('raw', RB.bytes(keyHex), {name: 'HMAC', hash: 'SHA-256'}, false, ['sign']);
      var mac = new Uint8Array(await crypto.subtle.sign('HMAC', key, RB.bytes(dataHex)));
      return Array.from(mac, function(b) { return b.toString(16).padStart(2, '0'); }).join('');
    },
    // Web Audio may start only after a gesture: the page calls this on the first touch or key.
    startAudio: function() {
      try {
        if (!RB.audio) {
          var AC = globalThis.AudioContext || globalThis.webkitAudioContext;
          if (!AC) return;
          RB.audio = new AC();
          RB.buffers = new Map();
          RB.voices = new Map();
        }
        if (RB.audio.state === 'suspended') RB.audio.resume();
      } catch (e) {}
    },
  },

  rb_storage_get__deps: ['$RB'],
  rb_storage_get: function(name) {
    try {
      var v = localStorage.getItem(UTF8ToString(name));
      return v === null ? 0 : RB.text(v);
    } catch (e) {
      return 0;
    }
  },
  rb_storage_set: function(name, text) {
    try {
      localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  rb_fs_sync__deps: ['$RB'],
  rb_fs_sync: function() {
    if (RB.syncing) { RB.again = true; return; }
    RB.syncing = true;
    FS.syncfs(false, function(err) {
      RB.syncing = false;
      if (err) console.warn('ringboard: the data directory could not be saved', err);
      if (RB.again) { RB.again = false; _rb_fs_sync(); }
    });
  },

  rb_http_send__deps: ['$RB', 'rb_http_done'],
  rb_http_send: function(id, url, body, bodyLength, headers, connectMs, totalMs, maxBytes) {
    var target = UTF8ToString(url);
    var data = HEAPU8.slice(body, body + bodyLength);
    var list = JSON.parse(UTF8ToString(headers));
    var finish = function(status, result, answer, error) {
      var bp = 0, n = 0;
      if (answer && answer.length) {
        n = answer.length;
        bp = _malloc(n);
        HEAPU8.set(answer, bp);
      }
      var ep = error ? RB.text(error) : 0;
      _rb_http_done(id, status, result, bp, n, ep);
      if (bp) _free(bp);
      if (ep) _free(ep);
    };
    (async function() {
      var controller = new AbortController();
      var why = '';
      var started = Date.now();
      var total = totalMs > 0 ? setTimeout(function() { why = 'total'; controller.abort(); }, totalMs) : 0;
      var connect = connectMs > 0 ? setTimeout(function() { why = 'connect'; controller.abort(); }, connectMs) : 0;
      var status = 0;
      try {
        var h = new Headers();
        for (var i = 0; i < list.length; i++) {
          var e = list[i];
          h.append(e.name, e.hmacKeyHex !== undefined ? await RB.sign(e.hmacKeyHex, e.hmacDataHex) : e.value);
        }
        var response = await fetch(target, {method: 'POST', body: data, headers: h, signal: controller.signal,
                                            cache: 'no-store', credentials: 'omit'});
        if (connect) clearTimeout(connect);
        status = response.status;
        var answer = new Uint8Array(await response.arrayBuffer());
        if (total) clearTimeout(total);
        if (answer.length > maxBytes) { finish(status, 4, null, 'answer larger than ' + maxBytes + ' bytes'); return; }
        if (status >= 400) finish(status, 3, answer, 'HTTP/1.1 ' + status);
        else finish(status, 1, answer, '');
      } catch (err) {
        if (connect) clearTimeout(connect);
        if (total) clearTimeout(total);
        var ms = Date.now() - started;
        var text = why === 'connect' ? 'Connection timed out after ' + ms + ' milliseconds'
                 : why === 'total' ? 'Operation timed out after ' + ms + ' milliseconds'
                 : (err && err.message) || String(err);
        finish(status, status ? 4 : 2, null, text);
      }
    })();
  },

  rb_audio_play__deps: ['$RB'],
  rb_audio_play: function(id, key, samples, count, rate, volume, pitch, loop) {
    var ctx = RB.audio;
    if (!ctx || ctx.state !== 'running' || count <= 0) return;
    var name = UTF8ToString(key);
    var buffer = RB.buffers.get(name);
    if (!buffer) {
      buffer = ctx.createBuffer(1, count, rate);
      buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
      RB.buffers.set(name, buffer);
    }
    var old = RB.voices.get(id);
    if (old) { try { old.source.stop(); } catch (e) {} }
    var source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = !!loop;
    source.playbackRate.value = pitch > 0 ? pitch : 1;
    var gain = ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain).connect(ctx.destination);
    source.onended = function() { if (RB.voices.get(id) && RB.voices.get(id).source === source) RB.voices.delete(id); };
    RB.voices.set(id, {source: source, gain: gain});
    source.start();
    RB.played++;
  },
  rb_audio_stop__deps: ['$RB'],
  rb_audio_stop: function(id) {
    var v = RB.voices && RB.voices.get(id);
    if (!v) return;
    RB.voices.delete(id);
    try { v.source.stop(); } catch (e) {}
  },
  rb_audio_volume__deps: ['$RB'],
  rb_audio_volume: function(id, volume) {
    var v = RB.voices && RB.voices.get(id);
    if (v) v.gain.gain.value = volume;
  },

  $RB__postset: 'Module["ringboardAudio"] = function() { return {state: RB.audio ? RB.audio.state : "none", played: RB.played}; };',
  rb_audio_start__deps: ['$RB'],
  rb_audio_start: function() { RB.startAudio(); },

  rb_vibrate: function(on1, off1, on2) {
    if (!navigator.vibrate) return;
    try { navigator.vibrate(on2 > 0 ? [on1, off1, on2] : on1); } catch (e) {}
  },
  rb_open_url: function(url) {
    try { window.open(UTF8ToString(url), '_blank', 'noopener'); } catch (e) {}
  },
  rb_language__deps: ['$RB'],
  rb_language: function() { return RB.text(navigator.language || ''); },
  rb_online: function() { return navigator.onLine === false ? 0 : 1; },
  rb_user_agent__deps: ['$RB'],
  rb_user_agent: function() { return RB.text(navigator.userAgent || ''); },
  rb_utc_offset_minutes: function() { return -new Date().getTimezoneOffset(); },
  rb_page_query__deps: ['$RB'],
  rb_page_query: function() { return RB.text(location.search || ''); },
  rb_page_config__deps: ['$RB'],
  rb_page_config: function() { return RB.text(Module['ringboardConfig'] || ''); },
  rb_page_first_frame: function() { if (globalThis.ringboardPage) ringboardPage.firstFrame(); },
  rb_page_failed: function(why) { if (globalThis.ringboardPage) ringboardPage.failed(UTF8ToString(why)); },
});
