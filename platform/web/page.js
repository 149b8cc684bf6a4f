// The page's side of the web backend, joined to the program's JavaScript: the keyboard turned
// into the game's keys, the canvas drawn, the beep and tones as square waves, and the player's
// folder (/kv) kept in the browser's storage, written back after every change.

Module['kvWaits'] = 0;        // how many times the game has begun to wait for a key without end
Module['kvWaiting'] = false;  // the game waits for a key, without end, and none is queued
Module['kvFrames'] = 0;       // pictures drawn
Module['kvSynced'] = true;    // the player's folder is in the browser's storage as it is now

(function () {
  var EXTENDED = 0x1000000, RESIZED = -2;
  var queue = [], waiter = null;

  function push(code) {
    queue.push(code);
    if (waiter) {
      var w = waiter;
      waiter = null;
      w();
    }
  }
  Module['kvTake'] = function () { return queue.length ? queue.shift() : 0; };
  // Resolves when an event is queued, or after ms (ms >= 0).
  Module['kvWait'] = function (ms) {
    return new Promise(function (resolve) {
      if (queue.length) { resolve(); return; }
      var timer = null;
      waiter = function () {
        if (timer !== null) clearTimeout(timer);
        Module['kvWaiting'] = false;
        resolve();
      };
      if (ms >= 0) {
        timer = setTimeout(function () { waiter = null; resolve(); }, ms);
      } else {
        Module['kvWaiting'] = true;
        Module['kvWaits']++;
      }
    });
  };

  // ---- keys: the same as in the window ----
  var CHARS = { 'Enter': 13, 'Escape': 27, 'Esc': 27, 'Backspace': 8, 'Tab': 9 };
  var SCANS = {
    'ArrowUp': 72, 'Up': 72, 'ArrowDown': 80, 'Down': 80, 'ArrowLeft': 75, 'Left': 75,
    'ArrowRight': 77, 'Right': 77, 'Home': 71, 'End': 79, 'PageUp': 73, 'PageDown': 81,
    'Insert': 82, 'Delete': 83, 'Del': 83
  };
  // The game's event for a key press, 0 for keys the game does not take. The keypad without
  // Num Lock comes as the arrows, Home, End and so on; with it, as digits.
  function translate(e) {
    var k = e.key;
    if (CHARS.hasOwnProperty(k)) return CHARS[k];
    if (SCANS.hasOwnProperty(k)) return EXTENDED + SCANS[k];
    var f = /^F([0-9]+)$/.exec(k);
    if (f) {
      var n = +f[1];
      return n >= 1 && n <= 10 ? EXTENDED + 58 + n : 0;
    }
    // Ctrl with a letter: the control character (Ctrl-P for the messages). Ctrl and Alt
    // together (AltGr) type text.
    if (e.ctrlKey && !e.altKey && /^[a-zA-Z]$/.test(k)) return k.toLowerCase().charCodeAt(0) - 96;
    if (e.metaKey || e.ctrlKey !== e.altKey) return 0;
    var cps = Array.from(k);
    return cps.length === 1 ? cps[0].codePointAt(0) : 0;
  }

  // ---- sound: silent until the page has had a key, as browsers ask ----
  var audio = null, audioEnd = 0;
  function startAudio() {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    if (!audio) audio = new Ctx();
    if (audio.state === 'suspended') audio.resume();
  }
  // Plays after what is already playing, as the window's sound queue does.
  Module['kvTone'] = function (hz, ms) {
    if (!audio || ms <= 0) return;
    var start = Math.max(audio.currentTime, audioEnd), end = start + ms / 1000;
    audioEnd = end;
    if (hz < 20 || hz > 20000) return;  // anything else is a silence of the same length
    var osc = audio.createOscillator(), gain = audio.createGain();
    osc.type = 'square';
    osc.frequency.value = hz;
    gain.gain.value = 0.08;
    osc.connect(gain);
    gain.connect(audio.destination);
    osc.start(start);
    osc.stop(end);
  };

  Module['kvKeyFor'] = translate;  // for the page's tests

  function onKey(e) {
    var t = e.target && e.target.tagName;
    if (t === 'INPUT' || t === 'SELECT' || t === 'BUTTON' || t === 'TEXTAREA') return;
    startAudio();
    if (e.altKey && e.key === 'Enter') {  // full screen, as in the window
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    var code = translate(e);
    if (!code) return;
    e.preventDefault();  // F1, Backspace, Tab and the rest are the game's, not the browser's
    push(code);
  }

  function toggleFullScreen() {
    var el = document.getElementById('screen') || document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (el.requestFullscreen) el.requestFullscreen();
  }

  // ---- the picture ----
  function canvas() { return Module['canvas'] || document.getElementById('canvas'); }
  var image = null, context = null;
  Module['kvDraw'] = function (px, w, h) {
    var c = canvas();
    if (c.width !== w || c.height !== h || !context) {
      c.width = w;
      c.height = h;
      context = c.getContext('2d', { alpha: false });
      image = context.createImageData(w, h);
    }
    image.data.set(px);
    context.putImageData(image, 0, 0);
    if (!Module['kvFrames']) {
      Module['kvFirstFrameMs'] = performance.now();
      if (Module['kvOnFirstFrame']) Module['kvOnFirstFrame']();
    }
    Module['kvFrames']++;
  };
  // The room for the screen, in device pixels, so that whole-number scales stay sharp.
  function room() {
    var el = document.getElementById('screen');
    var r = window.devicePixelRatio || 1;
    var w = el ? el.clientWidth : window.innerWidth, h = el ? el.clientHeight : window.innerHeight;
    return [Math.max(1, Math.floor(w * r)), Math.max(1, Math.floor(h * r))];
  }
  Module['kvPageSize'] = room;
  Module['kvPlace'] = function (x, y, w, h) {
    var c = canvas(), r = window.devicePixelRatio || 1;
    c.style.left = x / r + 'px';
    c.style.top = y / r + 'px';
    c.style.width = w / r + 'px';
    c.style.height = h / r + 'px';
  };

  window.addEventListener('keydown', onKey);
  window.addEventListener('resize', function () { push(RESIZED); });
  document.addEventListener('fullscreenchange', function () { push(RESIZED); });

  // ---- the player's folder ----
  var DIR = '/kv', syncing = false, again = false, pending = false, failures = 0;
  // Writes the folder back to the browser's storage; one write at a time, the last change last.
  // The write begins once the game has given the page back: the storage reads the folder's list
  // of files at once but their contents later, so a file that the game makes and renames or
  // removes in one go (a save's temporary file, the first KV.CFG) must be gone from that list
  // before it is read.
  function store() {
    Module['kvSynced'] = false;
    if (pending) return;
    pending = true;
    setTimeout(function () { pending = false; sync(); }, 0);
  }
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      // A file that went in the middle of the write: the next write finds the folder settled.
      if (!err) {
        failures = 0;
      } else if (++failures < 3) {
        again = true;
      } else {
        failures = 0;
        console.warn('korvalis: the files could not be kept: ' + err);
      }
      if (again) { again = false; sync(); return; }
      Module['kvSynced'] = true;
      if (Module['kvOnFilesChanged']) Module['kvOnFilesChanged']();
    });
  }
  function inFolder(path) { return typeof path === 'string' && path.indexOf(DIR + '/') === 0; }

  Module['preRun'] = Module['preRun'] || [];
  if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(function () {
    FS.mkdir(DIR);
    FS.mount(IDBFS, {}, DIR);
    // The game starts with the folder as the browser kept it.
    addRunDependency('kv-folder');
    FS.syncfs(true, function (err) {
      if (err) console.warn('korvalis: the kept files could not be read: ' + err);
      removeRunDependency('kv-folder');
    });
    // Every change to the folder is stored: a write, a close after writing, a rename, a removal.
    var write = FS.write, close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir;
    // Recordings stay open while a battle goes on: each line written is kept at once, so that
    // a closed page loses none.
    FS.write = function (stream) {
      var r = write.apply(FS, arguments);
      if (inFolder(stream.path)) store();
      return r;
    };
    FS.close = function (stream) {
      var wrote = (stream.flags & 3) !== 0 && inFolder(stream.path);
      var r = close.apply(FS, arguments);
      if (wrote) store();
      return r;
    };
    FS.rename = function (from, to) {
      var r = rename.apply(FS, arguments);
      if (inFolder(from) || inFolder(to)) store();
      return r;
    };
    FS.unlink = function (path) {
      var r = unlink.apply(FS, arguments);
      if (inFolder(path)) store();
      return r;
    };
    FS.rmdir = function (path) {
      var r = rmdir.apply(FS, arguments);
      if (inFolder(path)) store();
      return r;
    };
  });

  // The player's files (saves, recordings, KV.CFG), folders first-level and recordings/.
  Module['kvFiles'] = function () {
    var out = [];
    function walk(dir, prefix) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..' || name.charAt(0) === '.') return;
        var path = dir + '/' + name, st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path, prefix + name + '/');
        else out.push({ name: prefix + name, size: st.size, mtime: +st.mtime });
      });
    }
    walk(DIR, '');
    return out;
  };
  Module['kvRead'] = function (name) { return FS.readFile(DIR + '/' + name); };
  Module['kvDownload'] = function (name) {
    var data = FS.readFile(DIR + '/' + name);
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    a.download = name.split('/').pop();
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  };
  // Files from the player's disk into the folder: recordings (.kvr) into recordings/, the rest
  // (scenarios, saves, land files, KV.CFG) beside the others. Resolves with the names written.
  Module['kvUpload'] = function (files) {
    return Promise.all(Array.prototype.map.call(files, function (f) {
      return f.arrayBuffer().then(function (buf) {
        var name = f.name.replace(/[\/\\]/g, '_');
        var dir = /\.kvr$/i.test(name) ? DIR + '/recordings' : DIR;
        try { FS.mkdir(dir); } catch (e) { /* there already */ }
        FS.writeFile(dir + '/' + name, new Uint8Array(buf));
        return name;
      });
    })).then(function (names) { store(); return names; });
  };
  Module['kvFullScreen'] = toggleFullScreen;
})();

// The program has ended ("R" at the end of a battle, a replay's end, or an error): the page
// says so.
Module['kvEnded'] = function (status, message) {
  Module['kvEndStatus'] = status;
  Module['kvEndMessage'] = message;
  if (Module['kvOnEnded']) Module['kvOnEnded'](status, message);
};
