// Runs before the game's own code, in the page and under node alike.
(function () {
  var onNode = typeof process === 'object' && typeof process.versions === 'object' && !!process.versions.node;
  Module.preRun = Module.preRun || [];

  if (onNode) {
    // The .wasm and the data package lie beside this script, wherever node is started.
    Module.locateFile = function (file) { return require('path').join(__dirname, file); };
    // Under node the game is a command-line program: it reads and writes the host's
    // files (scripts, --prefs, screenshots) where the command line names them, and
    // the data package stays at /assets beside them.
    Module.preRun.push(function () {
      var fs = require('fs');
      var keep = { dev: 1, proc: 1, sys: 1, assets: 1 };
      fs.readdirSync('/').forEach(function (name) {
        if (keep[name]) return;
        var st;
        try { st = fs.statSync('/' + name); } catch (e) { return; }
        if (!st.isDirectory()) return;
        try { FS.mkdir('/' + name); } catch (e) { /* already there, as /tmp and /home are */ }
        FS.mount(NODEFS, { root: '/' + name }, '/' + name);
      });
      FS.chdir(process.cwd());
      Object.keys(process.env).forEach(function (k) {
        if (k === 'HOME' || k === 'XDG_DATA_HOME' || k.indexOf('BP_') === 0) ENV[k] = process.env[k];
      });
    });
    return;
  }

  // In the page: progress and settings live in the browser's IndexedDB, mounted where
  // the game keeps its data, and read back in before the game starts.
  var dataDir = '/home/web_user/.local/share/brightpath';
  Module.preRun.push(function () {
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('saved-progress');
    FS.syncfs(true, function (err) {
      if (err) Module.bpNotice('Saved progress could not be read (' + err + '); playing without it.');
      removeRunDependency('saved-progress');
    });
  });

  // A save is committed to IndexedDB in one transaction, so a tab closed meanwhile
  // keeps the previous progress or the new one. Saves made while one is being
  // written are folded into the next.
  var writing = false, again = false;
  Module.bpPersist = function () {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) Module.bpNotice('Progress could not be saved: the browser refused the storage (' +
                                       (err.name || err) + '). Play goes on.');
      else Module.bpNotice(null);
      if (again) { again = false; Module.bpPersist(); }
    });
  };
})();
