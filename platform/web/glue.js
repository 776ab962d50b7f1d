// The page around the game (prepended to the emscripten script): draws what the wasm hands it,
// scaled to the page, keeps the cells' text for screen readers, passes keys, touches and the
// page's visibility in, settles the game's waits, and loads and stores the text of the results
// kept in localStorage (what to add to it, and how it reads, is the wasm's). No loop runs:
// everything here answers an event or a timer.
(function () {
  const Rows = 400; // vga::ScreenHeight
  const Width = 720; // vga::ScreenWidth
  const ScoreStore = 'zoltari.scores';
  // The wasm's dots land on `canvas` as they are; `view` shows them.
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const view = document.getElementById('view');
  const viewContext = view.getContext('2d', { alpha: false, desynchronized: true });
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
    enlarge(x, y, w, h);
    if (Module.webFrames++ === 0) Module.webFirstFrameAt = performance.now();
  };

  // Sharp bilinear: the dots grow by whole factors here, with no smoothing, to the largest size
  // that fits the view's device pixels; the browser's linear filter scales the rest. Every dot is
  // then as wide as the next, with at most one soft pixel at its edges.
  let factorX = 1, factorY = 1;
  function enlarge(x, y, w, h) {
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(canvas, x, y, w, h, x * factorX, y * factorY, w * factorX, h * factorY);
  }
  function fit(deviceWidth, deviceHeight) {
    const fx = Math.max(1, Math.floor(deviceWidth / Width)), fy = Math.max(1, Math.floor(deviceHeight / Rows));
    if (fx !== factorX || fy !== factorY) {
      factorX = fx;
      factorY = fy;
      view.width = Width * fx; // clears the view
      view.height = Rows * fy;
      enlarge(0, 0, Width, Rows);
    }
    squeezeText();
  }
  // A zoom changes the view's size in CSS pixels too, so this sees every change of its dots.
  new ResizeObserver(([entry]) => {
    fit(Math.round(entry.contentRect.width * devicePixelRatio), Math.round(entry.contentRect.height * devicePixelRatio));
  }).observe(view);

  // The text layer: one row of text for each row of cells, laid over the picture so that a
  // selection covers the characters it copies. Its font is squeezed to 80 columns across.
  const text = document.getElementById('text');
  const rowsShown = [];
  for (let row = 0; row < 25; ++row) rowsShown.push(text.appendChild(document.createElement('div')));
  function squeezeText() {
    const style = getComputedStyle(text);
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = `${style.fontSize} ${style.fontFamily}`;
    const natural = measure.measureText('M'.repeat(80)).width;
    const wanted = view.getBoundingClientRect().width;
    if (natural > 0 && wanted > 0) text.style.setProperty('--squeeze', String(wanted / natural));
  }

  // Lines and blocks are pictures: a screen reader would name every one.
  const readable = (row) => row.replace(/[\u2500-\u25ff]/g, ' ').trimEnd();
  let rows = new Array(25).fill('');
  let spoken = rows;
  let speakTimer = 0;

  // The screen's characters changed (the wasm's 25 rows, as UTF-8 lines).
  Module.webText = (screenText) => {
    const next = screenText.split('\n').map(readable);
    next.forEach((row, i) => { if (row !== rows[i]) rowsShown[i].textContent = row; });
    rows = next;
    // Said once the screen has settled: a typed line whole, not letter by letter.
    clearTimeout(speakTimer);
    speakTimer = setTimeout(speak, 400);
  };

  // What is new since the last time: the message window's rows that changed, and the lines that
  // have scrolled into the bottom rows; at most MaxSaid lines at once.
  const Window = [10, 19], Bottom = [19, 25], MaxSaid = 12;
  function newLines(before, after) {
    const lines = [];
    for (let r = Window[0]; r < Window[1]; ++r) if (after[r] !== before[r] && after[r].trim()) lines.push(after[r]);
    const old = before.slice(...Bottom), now = after.slice(...Bottom);
    if (old.some((row, i) => row !== now[i])) {
      // The bottom rows scroll up one row for each message: find how far.
      let shift = 1;
      while (shift < now.length && !old.slice(shift).every((row, i) => row === now[i])) ++shift;
      lines.push(...now.slice(now.length - shift).filter((row) => row.trim()));
    }
    return lines.map((line) => line.trim()).slice(-MaxSaid);
  }
  const said = document.getElementById('said');
  function speak() {
    speakTimer = 0;
    const lines = newLines(spoken, rows);
    spoken = rows;
    if (lines.length === 0) return;
    // A new node each time, so that the same words twice are said twice.
    const p = document.createElement('p');
    p.textContent = lines.join('\n');
    said.replaceChildren(p);
  }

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
    if (e instanceof DOMException && e.name === 'QuotaExceededError') return word('storageFull');
    return word('storageRefused', e);
  }
  Module.webRefusal = refusal; // replay.js's too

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
    // The way on, in reach of the keyboard, the final screen left in sight.
    document.documentElement.classList.add('over');
    document.getElementById('again').focus({ preventScroll: true });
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

  // Reload, full screen, the developer tools and the window's own keys stay the browser's; so do
  // Tab, which moves between the page's buttons (the game has no command on it), and Enter and
  // Space on a button.
  const BrowserCtrlKeys = ['KeyR', 'KeyW', 'KeyT', 'KeyN', 'KeyQ', 'Tab', 'PageUp', 'PageDown'];
  function browsers(e) {
    return e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12' ||
      (e.code === 'Tab' && !e.ctrlKey && !e.altKey) ||
      (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) ||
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
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) {
    document.getElementById('touchkeys').hidden = false;
    document.documentElement.classList.add('touch');
  }

  document.addEventListener('visibilitychange', () => {
    if (!running) return;
    Module._web_visibility(document.hidden ? 1 : 0);
    if (wake !== null) wake();
  });

  // The whole page goes full screen, so that a phone keeps its keys; a phone turns on its side
  // where the browser lets the page lock it.
  const fullscreen = document.getElementById('fullscreen');
  fullscreen.addEventListener('click', async () => {
    if (document.fullscreenElement) { document.exitFullscreen(); return; }
    if (!document.documentElement.requestFullscreen) return;
    try {
      await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
      if (document.documentElement.classList.contains('touch') && screen.orientation && screen.orientation.lock)
        await screen.orientation.lock('landscape');
    } catch (e) {
      // Refused (no full screen here, or no lock): the page stays as it is.
    }
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? words.fullscreenOff : words.fullscreen;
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

  // The language: ?lang= first, then the switch's last choice, else the game's own. The page's
  // own words follow it; the switch offers the other one and starts the game again in it.
  const LanguageStore = 'zoltari.lang';
  // Every word of the page's own, replay.js's buttons and messages too; a message is a function
  // of what it carries.
  const PageWords = {
    fi: { fullscreen: 'Koko näyttö', fullscreenOff: 'Pois koko näytöstä', again: 'Pelaa uudestaan', space: 'Väli',
          language: 'English', other: 'en', screen: 'Zoltarin peliruutu, 80 merkkiä 25 rivillä',
          text: 'Ruudun teksti', keys: 'Näppäimet', share: 'Jaa peli', save: 'Lataa',
          resume: 'Jatka keskeytynyttä peliä', newGame: 'Uusi peli', shareLink: 'Linkki peliin:',
          badLanguage: (asked) => `?lang=${asked}: kielet ovat fi (suomi) ja en (English)`,
          badSeed: (asked) => `?seed=${asked} ei ole kokonaisluku väliltä 0–18446744073709551615`,
          storageFull: 'tämän selaimen tallennustila on täynnä',
          storageRefused: (e) => `tämä selain ei päästänyt tallennustilaan (${e.name}: ${e.message})`,
          notRecorded: (why) => `Tätä peliä ei tallenneta: ${why}`,
          cannotPlay: (why) => `Uusintaa ei voi katsoa: ${why}`,
          cannotContinue: (why) => `Keskeytynyttä peliä ei voi jatkaa: ${why}`,
          playbackOver: (result) => `Uusinta päättyi: ${result}`,
          damaged: (why) => `Uusinta on vioittunut: ${why}`,
          tooLong: 'pidempi kuin yksikään uusinta', notText: 'ei ole UTF-8-tekstiä', notLink: 'linkki on rikki',
          noInflate: 'tämä selain ei osaa purkaa sitä (ei DecompressionStreamia)',
          gone: 'sitä ei enää ole tässä selaimessa' },
    en: { fullscreen: 'Full screen', fullscreenOff: 'Leave full screen', again: 'Play again', space: 'Space',
          language: 'Suomeksi', other: 'fi', screen: 'The screen of Zoltari, 80 characters on 25 rows',
          text: "The screen's text", keys: 'Keys', share: 'Share the game', save: 'Download',
          resume: 'Continue the game cut off', newGame: 'New game', shareLink: 'Link to the game:',
          badLanguage: (asked) => `?lang=${asked}: there are fi (suomi) and en (English)`,
          badSeed: (asked) => `?seed=${asked} is not a whole number from 0 to 18446744073709551615`,
          storageFull: "this browser's storage is full",
          storageRefused: (e) => `this browser's storage refused it (${e.name}: ${e.message})`,
          notRecorded: (why) => `This game is not recorded: ${why}`,
          cannotPlay: (why) => `This replay cannot be played: ${why}`,
          cannotContinue: (why) => `The game cut off cannot be continued: ${why}`,
          playbackOver: (result) => `The replay ended: ${result}`,
          damaged: (why) => `The replay is damaged: ${why}`,
          tooLong: 'longer than any replay', notText: 'not a text of UTF-8', notLink: 'the link is garbled',
          noInflate: 'this browser cannot unpack it (no DecompressionStream)',
          gone: 'it is no longer in this browser',
          // index.html has the Finnish one.
          help: 'Keys: the digits 1–9 choose a command, Esc ends the game or leaves the shop, Space goes on. ' +
            "The page cannot take the browser's own keys: Ctrl-N, Ctrl-Q, Ctrl-R, Ctrl-T, Ctrl-W, F5 alone or " +
            "with any modifier, Ctrl-PgUp and Ctrl-PgDn. The screen's rows lie over it as text, and new " +
            'messages are read out.' },
  };
  function storedLanguage() {
    try { return localStorage.getItem(LanguageStore); } catch (e) { return null; }
  }
  // A stored choice this page does not know is forgotten; an asked one is refused below.
  const asked = new URLSearchParams(location.search).get('lang');
  const kept = storedLanguage();
  const language = asked !== null ? asked : kept !== null && PageWords[kept] ? kept : 'fi';
  // A refused ?lang= is told in the language the switch chose last, if any.
  const shownIn = PageWords[language] ? language : PageWords[kept] ? kept : 'fi';
  const words = PageWords[shownIn];
  document.documentElement.lang = shownIn;
  // A word this language lacks is the other's, rather than "undefined".
  function word(name, ...carried) {
    const found = words[name] ?? PageWords.fi[name] ?? PageWords.en[name];
    return typeof found === 'function' ? found(...carried) : found;
  }
  Module.webWord = word;
  // Where each word goes: [element, its attribute (null: its text), its name].
  for (const [selector, attribute, name] of [
    ['#fullscreen', null, 'fullscreen'], ['#again', null, 'again'], ['#touchkeys [data-code="Space"]', null, 'space'],
    ['#view', 'aria-label', 'screen'], ['#text', 'aria-label', 'text'], ['#touchkeys', 'aria-label', 'keys'],
    ['#replay-share', null, 'share'], ['#replay-save', null, 'save'], ['#replay-continue', null, 'resume'],
    ['#replay-new', null, 'newGame'], ['#replay-link-label', null, 'shareLink']]) {
    const element = document.querySelector(selector);
    const shown = word(name);
    if (attribute === null) element.textContent = shown;
    else element.setAttribute(attribute, shown);
  }
  if (words.help) document.getElementById('help').textContent = words.help;
  const switcher = document.getElementById('language');
  switcher.textContent = words.language;
  switcher.lang = words.other;
  switcher.addEventListener('click', () => {
    try { localStorage.setItem(LanguageStore, words.other); } catch (e) { /* the URL still carries it */ }
    const query = new URLSearchParams(location.search);
    query.set('lang', words.other);
    location.search = query.toString();
  });

  Module.onRuntimeInitialized = async () => {
    if (withString(language, (text, length) => Module._web_set_language(text, length)) === 0) {
      const shown = language.replace(/[\0-\x1f\x7f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
      document.getElementById('message').textContent = word('badLanguage', shown);
      return;
    }
    const seed = new URLSearchParams(location.search).get('seed');
    if (seed !== null && withString(seed, (text, length) => Module._web_set_seed(text, length)) === 0) {
      // A replay that silently became another game would be worse than none. Control characters
      // are shown as escapes, not as nothing.
      const shown = seed.replace(/[\0-\x1f\x7f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
      document.getElementById('message').textContent = word('badSeed', shown);
      return;
    }
    // replay.js: a replay to play or a game to continue; false when it could not be read.
    if (Module.webReplayStart && !(await Module.webReplayStart())) return;
    if (document.hidden) Module._web_visibility(1);
    // Nothing blinks for those who asked for less motion.
    const still = matchMedia('(prefers-reduced-motion: reduce)');
    Module._web_still(still.matches ? 1 : 0);
    still.addEventListener('change', () => Module._web_still(still.matches ? 1 : 0));
    running = true;
    Module.callMain([]);
  };
})();
