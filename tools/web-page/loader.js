// Starts the game in the page: fetches the engine and the content package
// behind the splash's progress bar, lays out the files the engine expects
// (content, fonts, the player's data folder on IndexedDB, the network as a
// route table), then runs the game and hands its first frame the screen.
'use strict';
(function () {
  // Filled in by tools/web build: each file's size, for the progress bar.
  const SIZES = /*KB_SIZES*/{};
  const DATA = '/data';
  const started = performance.now();
  const fill = document.getElementById('fill');
  const note = document.getElementById('note');
  const page = (window.knockabout = { frames: 0, persisted: 0, firstFrameMs: -1, sceneMs: {}, log: [], module: null });
  // The engine's log, kept for the page's checks (colours dropped).
  function logged(text, warn) {
    text = text.replace(/\x1b\[[0-9;]*m/g, '');
    page.log.push(text);
    const scene = /^Scene "([^"]+)" loaded/.exec(text);
    if (scene) page.sceneMs[scene[1]] = performance.now() - started;
    if (warn) console.warn(text);
    else console.log(text);
  }

  const total = Object.values(SIZES).reduce((a, b) => a + b, 0) || 1;
  const got = {};
  function progress(name, bytes) {
    got[name] = bytes;
    const sum = Object.values(got).reduce((a, b) => a + b, 0);
    fill.style.width = Math.max(4, Math.min(100, (100 * sum) / total)).toFixed(1) + '%';
  }
  function fail(text) {
    note.textContent = text;
    console.error('kb: ' + text);
  }

  // One file, its bytes counted as they arrive.
  async function fetchBytes(name) {
    const r = await fetch(name);
    if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
    if (!r.body || !r.body.getReader) {
      const b = new Uint8Array(await r.arrayBuffer());
      progress(name, b.length);
      return b;
    }
    const reader = r.body.getReader();
    const parts = [];
    let n = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      n += value.length;
      progress(name, n);
    }
    const out = new Uint8Array(n);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(src + ': cannot load'));
      document.head.appendChild(s);
    });
  }

  // The package: a little-endian u32 header length, a JSON list of
  // [path, size], then the files' bytes in that order.
  function unpack(FS, bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const headerLength = view.getUint32(0, true);
    const list = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headerLength)));
    let at = 4 + headerLength;
    for (const [path, size] of list) {
      if (typeof path !== 'string' || !path.startsWith('/') || path.includes('..') || at + size > bytes.length)
        throw new Error('content.pack: bad entry ' + JSON.stringify(path));
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes.subarray(at, at + size));
      at += size;
    }
    return list.length;
  }

  // The engine reads the network's state from the route table, as on the
  // desktop: a default route while the browser says it is online.
  function publishNetwork(FS) {
    const head = 'Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n';
    const route = navigator.onLine ? 'wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n' : '';
    FS.mkdirTree('/proc/net');
    FS.writeFile('/proc/net/route', head + route);
  }

  // Device facts from the browser, where the engine reads a machine's:
  // memory (navigator.deviceMemory, in GB, else a phone's 4), the battery
  // where the browser tells it, the system from the user agent.
  async function publishDevice(FS) {
    const gb = navigator.deviceMemory || 4;
    FS.mkdirTree('/proc');
    FS.writeFile('/proc/meminfo', 'MemTotal: ' + Math.round(gb * 1024 * 1024) + ' kB\n');
    FS.mkdirTree('/etc');
    FS.writeFile('/etc/os-release', 'PRETTY_NAME="' + navigator.userAgent.replace(/"/g, "'") + '"\n');
    try {
      const b = navigator.getBattery ? await Promise.race([navigator.getBattery(), new Promise((r) => setTimeout(r, 200))]) : null;
      if (b && typeof b.level === 'number') {
        FS.mkdirTree('/sys/class/power_supply/BAT0');
        FS.writeFile('/sys/class/power_supply/BAT0/type', 'Battery\n');
        FS.writeFile('/sys/class/power_supply/BAT0/capacity', Math.round(b.level * 100) + '\n');
      }
    } catch (e) {
      // no battery figure: the game skips its battery check
    }
  }

  // Saves: the data folder lives on IndexedDB. Every fsync in it (the
  // preference store syncs each flush before its rename) copies the folder
  // out in one transaction, so a closed tab or a crash keeps the last
  // complete copy, never half of one.
  function persistOnSync(FS, IDBFS) {
    let busy = false;
    let again = false;
    function persist() {
      if (busy) {
        again = true;
        return;
      }
      busy = true;
      FS.syncfs(false, (err) => {
        busy = false;
        if (err) console.warn('kb: saving the data folder failed: ' + err);
        else page.persisted++;
        if (again) {
          again = false;
          persist();
        }
      });
    }
    // Files and folders of the in-memory file system share their stream
    // operations: hook the sync of both, for paths in the data folder.
    const probe = DATA + '/.probe';
    FS.writeFile(probe, '');
    const streams = [FS.open(probe, 'r'), FS.open(DATA, 'r')];
    for (const s of streams) {
      const ops = s.stream_ops;
      const before = ops.fsync;
      ops.fsync = function (stream) {
        if (stream.path && (stream.path === DATA || stream.path.startsWith(DATA + '/'))) setTimeout(persist, 0);
        return before ? before.call(this, stream) : 0;
      };
      FS.close(s);
    }
    FS.unlink(probe);
    page.persist = persist;
  }

  // Sound may start only after a gesture; Chrome counts a finger's lift,
  // not its landing.
  function resumeSoundOnGesture(mod) {
    const resume = () => {
      const ctx = mod.SDL2 && mod.SDL2.audioContext;
      if (ctx && ctx.state !== 'running') ctx.resume();
    };
    for (const e of ['pointerup', 'touchend', 'click', 'keydown']) document.addEventListener(e, resume, true);
  }

  // The back gesture pauses the game (as Escape does) instead of leaving.
  function backPauses() {
    let armed = false;
    const arm = () => {
      if (armed) return;
      armed = true;
      history.pushState({ knockabout: 1 }, '');
    };
    document.addEventListener('pointerup', arm, true);
    window.addEventListener('popstate', () => {
      armed = false;
      for (const type of ['keydown', 'keyup'])
        window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, bubbles: true }));
      arm();
    });
  }

  // One tab at a time on the saved data: each tab copies its own folder
  // over the other's, so a second tab would lose the first one's progress.
  // The lock goes with the tab. Without locks (a page served to the network
  // over plain http) the tab plays unguarded.
  function holdDataLock() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks
        .request('knockabout-data', { ifAvailable: true }, (lock) => {
          resolve(lock !== null);
          return lock ? new Promise(() => {}) : undefined;
        })
        .catch(() => resolve(true));
    });
  }

  async function start() {
    if (!(await holdDataLock())) {
      fill.style.width = '0';
      fail('the game is open in another tab: one tab at a time may play');
      return;
    }
    const wasm = fetchBytes('knockabout.wasm');
    const pack = fetchBytes('content.pack');
    await loadScript('knockabout.js');
    const config = {
      canvas: document.getElementById('canvas'),
      print: (t) => logged(t, false),
      printErr: (t) => logged(t, true),
      instantiateWasm(imports, done) {
        wasm
          .then((b) => WebAssembly.instantiate(b, imports))
          .then((r) => done(r.instance, r.module))
          .catch((e) => fail('the engine did not start: ' + e.message));
        return {};
      },
      postMainLoop() {
        if (page.frames++ === 0) {
          page.firstFrameMs = performance.now() - started;
          document.getElementById('canvas').classList.add('live');
          document.getElementById('splash').classList.add('gone');
          console.log('kb: first frame after ' + page.firstFrameMs.toFixed(0) + ' ms');
        }
      },
      onRunEnded() {
        document.getElementById('splash').classList.remove('gone');
        document.getElementById('canvas').classList.remove('live');
        note.textContent = 'closed: reload the page to play again';
      },
      onAbort: (what) => fail('the game stopped: ' + what),
    };
    const mod = await window.KnockaboutEngine(config);
    page.module = mod;
    const FS = mod.FS;
    FS.mkdir(DATA);
    FS.mount(mod.IDBFS, {}, DATA);
    await new Promise((resolve) => FS.syncfs(true, (err) => {
      if (err) console.warn('kb: no saved data could be read: ' + err);
      resolve();
    }));
    // The tab's own folder: the game refuses one that others may write in,
    // and a mount's root starts open to all.
    FS.chmod(DATA, 0o700);
    persistOnSync(FS, mod.IDBFS);
    note.textContent = 'unpacking';
    const files = unpack(FS, await pack);
    publishNetwork(FS);
    await publishDevice(FS);
    window.addEventListener('online', () => publishNetwork(FS));
    window.addEventListener('offline', () => publishNetwork(FS));
    resumeSoundOnGesture(mod);
    backPauses();
    console.log('kb: ' + files + ' content files ready after ' + (performance.now() - started).toFixed(0) + ' ms');
    note.textContent = 'starting';
    mod.callMain(['--content', '/content', '--data-dir', DATA]);
  }

  start().catch((e) => fail(e.message || String(e)));
})();
