// Runs before the program: the data directory (/data: the SDK's queue and stored answer, the
// device identifier) lives in IndexedDB and is loaded before the game starts.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('ringboard-data');
  FS.syncfs(true, function(err) {
    if (err) console.warn('ringboard: the saved data could not be read', err);
    removeRunDependency('ringboard-data');
  });
});

// A deployment's settings, when the site has them: config.json beside the page, written by whoever
// serves it (never part of the build): {"backend": "https://…/new/v2", "appId": "…", "appSecret": "…"}.
// The program reads them at start (rb_page_config).
Module['preRun'].push(function() {
  addRunDependency('ringboard-config');
  fetch('config.json', {cache: 'no-store'})
    .then(function(r) { return r.ok ? r.text() : ''; })
    .catch(function() { return ''; })
    .then(function(text) {
      Module['ringboardConfig'] = text;
      removeRunDependency('ringboard-config');
    });
});
