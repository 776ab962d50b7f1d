// The page around the game (prepended to the emscripten script): draws what the wasm hands it,
// passes keys, touches and the page's visibility in, settles the game's waits, and loads and
// stores the text of the results kept in localStorage (what to add to it, and how it reads, is
// the wasm's). No loop runs: everything here answers an event or a timer.
(function () {
  const Rows = 400; // vga::ScreenHeight
  const ScoreStore = 'zoltari.scores';
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let image = null;
  let running = false;
  let wake = null;
  let wakeOnKey = false;
  let toggle = 0;
  let stored = null; // the results' text as loaded, to store again with the new one after it

  Module.noInitialRun = true;
  Module.webFrames = 0;

  Module.webPut = (pixels, width, x, y, w, h) => {
    // The view is made anew only if the wasm's memory was replaced.
    if (image === null || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels)
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * Rows * 4), width, Rows);
    context.putImageData(image, 0, 0, x, y, w, h);
    if (Module.webFrames++ === 0) Module.webFirstFrameAt = performance.now();
  };

  Module.webToggleIn = (ms) => {
    clearTimeout(toggle);
    toggle = ms < 0 ? 0 : setTimeout(() => { toggle = 0; Module._web_redraw(); }, Math.max(0, Math.ceil(ms)));
  };

  // The game's wait: settles at untilMs (on performance.now(); -1: no deadline), on a key when
  // onKey is set, or when the page is hidden or shown.
  Module.webSuspend = (untilMs, onKey) => new Promise((resolve) => {
    let timer = 0;
    wake = () => { clearTimeout(timer); wake = null; resolve(); };
    wakeOnKey = onKey !== 0;
    if (untilMs >= 0) timer = setTimeout(wake, Math.max(0, Math.ceil(untilMs - performance.now())));
  });

  Module.webStdout = (line) => console.log(line);

  // Why the storage refused, as a person reads it.
  function refusal(e) {
    if (e instanceof DOMException && e.name === 'QuotaExceededError') return "this browser's storage is full";
    return `this browser's storage refused it (${e.name}: ${e.message})`;
  }

  // The text as stored, in the wasm's heap (the wasm frees it), its length at sizeOut; 0 when the
  // storage refused, the reason then at errorOut.
  Module.webLoadStore = (sizeOut, errorOut) => {
    try {
      stored = localStorage.getItem(ScoreStore) ?? '';
    } catch (e) {
      const reason = newBytes(refusal(e)).pointer;
      HEAPU32[errorOut >> 2] = reason; // after the allocation, which may have replaced the heap
      return 0;
    }
    const { pointer, length } = newBytes(stored);
    HEAPU32[sizeOut >> 2] = length;
    return pointer;
  };

  // Stores the loaded text with `added` after it; 0, or the reason it could not (in the heap).
  Module.webAppendStore = (added) => {
    try {
      localStorage.setItem(ScoreStore, stored + added);
      return 0;
    } catch (e) {
      return newBytes(refusal(e)).pointer;
    }
  };

  Module.webGameOver = (table, message) => {
    running = false;
    stored = null;
    document.getElementById('scores').textContent = table;
    document.getElementById('message').textContent = message;
    document.getElementById('after').hidden = false;
    Module.webOver = true;
  };

  // Calls go straight to the exports: ccall takes a call made while the game is suspended in a
  // wait for an asynchronous one. Strings go through the wasm's heap, as UTF-8 (a lone surrogate
  // as U+FFFD) with a NUL after them; the length counts any NUL within.
  const encoder = new TextEncoder();
  function newBytes(text) {
    const bytes = encoder.encode(text);
    const pointer = Module._malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    HEAPU8[pointer + bytes.length] = 0;
    return { pointer, length: bytes.length };
  }

  function withString(text, call) {
    const { pointer, length } = newBytes(text);
    try {
      return call(pointer, length);
    } finally {
      Module._free(pointer);
    }
  }

  // One character, or 0 for a named key (Enter, F1, Dead ...).
  function codepointOf(key) {
    const cp = key.codePointAt(0);
    return cp !== undefined && String.fromCodePoint(cp) === key ? cp : 0;
  }

  function modifiersOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState('NumLock') ? 8 : 0) | (e.getModifierState('CapsLock') ? 16 : 0) |
      (e.getModifierState('AltGraph') ? 32 : 0);
  }

  function press(code, key, modifiers) {
    if (!running) return 0;
    if (Module.webReplayTakes && Module.webReplayTakes(code)) return 1; // replay.js: Esc ends a playback
    const taken = withString(code, (name) => Module._web_key(name, codepointOf(key), modifiers));
    if (taken !== 0 && wake !== null && wakeOnKey) wake();
    return taken;
  }

  // Reload, full screen, the developer tools and the window's own keys stay the browser's.
  const BrowserCtrlKeys = ['KeyR', 'KeyW', 'KeyT', 'KeyN', 'KeyQ', 'Tab', 'PageUp', 'PageDown'];
  function browsers(e) {
    return e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12' ||
      (e.ctrlKey && BrowserCtrlKeys.includes(e.code)) ||
      (e.ctrlKey && e.shiftKey && (e.code === 'KeyI' || e.code === 'KeyJ'));
  }

  addEventListener('keydown', (e) => {
    if (e.isComposing || browsers(e)) return;
    if (press(e.code, e.key, modifiersOf(e)) !== 0) e.preventDefault();
  });

  for (const button of document.querySelectorAll('#touchkeys button')) {
    const tap = (e) => { e.preventDefault(); press(button.dataset.code, button.dataset.key, 0); };
    button.addEventListener('touchstart', tap, { passive: false });
    button.addEventListener('mousedown', tap);
  }
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches)
    document.getElementById('touchkeys').hidden = false;

  document.addEventListener('visibilitychange', () => {
    if (!running) return;
    Module._web_visibility(document.hidden ? 1 : 0);
    if (wake !== null) wake();
  });

  document.getElementById('fullscreen').addEventListener('click', () => {
    const frame = document.getElementById('frame');
    if (frame.requestFullscreen) frame.requestFullscreen();
  });
  document.getElementById('again').addEventListener('click', () => location.reload());

  // For tests and the benchmark: the cells shown, the game clock, keys at given ticks.
  Module.webTest = {
    cells: () => Array.from(HEAPU16.subarray(Module._web_cells() >> 1, (Module._web_cells() >> 1) + 2000)),
    ticks: () => Module._web_ticks(),
    keyAt: (code, key, modifiers, tick) => {
      const taken = withString(code, (name) => Module._web_key_at(name, codepointOf(key), modifiers, tick));
      if (wake !== null && wakeOnKey) wake(); // the wait's deadline may now be this key's
      return taken;
    },
  };

  Module.onRuntimeInitialized = async () => {
    const seed = new URLSearchParams(location.search).get('seed');
    if (seed !== null && withString(seed, (text, length) => Module._web_set_seed(text, length)) === 0) {
      // A replay that silently became another game would be worse than none. Control characters
      // are shown as escapes, not as nothing.
      const shown = seed.replace(/[\0-\x1f\x7f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
      document.getElementById('message').textContent =
        `?seed=${shown} is not a whole number from 0 to 18446744073709551615`;
      return;
    }
    // replay.js: a replay to play or a game to continue; false when it could not be read.
    if (Module.webReplayStart && !(await Module.webReplayStart())) return;
    if (document.hidden) Module._web_visibility(1);
    running = true;
    Module.callMain([]);
  };
})();
