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
