// Replays in the page, loaded before the game's script: every game recorded in localStorage as
// it goes (the text of platform/common/replay.h, one key under its own name), a link whose
// fragment holds a replay played at its own pace, a .replay file saved or dropped on the page, and
// a game cut off (a closed or reloaded tab) offered to be continued on the next visit. What the
// text means is the wasm's; this keeps it, carries it and shows the lines. No loop runs here.
(function () {
  'use strict';

  // Every message this file shows is the page's, in its language (glue.js, PageWords), by name;
  // the wasm gives its reasons in the same language.
  const word = (name, ...carried) => window.Module.webWord(name, ...carried);

  const Prefix = 'zoltari.replay.'; // a replay under its name, as the hall of fame names it
  const Play = 'replay='; // the fragment of a shared game: z (deflate-raw) or t (plain), base64url
  const Continue = 'jatka='; // the fragment that continues the game cut off of this name
  const MaxBytes = 8 << 20; // replay::MaxBytes: no more is unpacked or read

  const M = (window.Module = window.Module || {});
  const $ = (id) => document.getElementById(id);

  let mode = 'game'; // 'game', 'play' (a replay at its own pace) or 'continue'
  let recording = null; // { name, text, stored }: the game being recorded
  let given = null; // { name, text }: the replay played or continued
  let offered = null; // the name of the game cut off that the button continues

  function say(line) {
    $('replay-message').textContent = line;
  }

  function stored(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  // ---- The link's text: deflate-raw where the browser has it, base64url ----

  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  // All of a stream's bytes, or null past MaxBytes (a small link may unpack to a great deal).
  async function readAll(stream) {
    const reader = stream.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > MaxBytes) {
        reader.cancel().catch(() => {});
        return null;
      }
      parts.push(value);
    }
    const all = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }

  async function encode(text) {
    const bytes = new TextEncoder().encode(text);
    if (typeof CompressionStream === 'undefined') return 't' + toBase64Url(bytes);
    const packed = await readAll(new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw')));
    return 'z' + toBase64Url(packed);
  }

  // { text } or { error }: the name of the words that say why, as this runs before the page's
  // words are there.
  async function decode(code) {
    const bytes = fromBase64Url(code.slice(1));
    if (bytes === null || (code[0] !== 'z' && code[0] !== 't')) return { error: 'notLink' };
    let plain = bytes;
    if (code[0] === 'z') {
      if (typeof DecompressionStream === 'undefined') return { error: 'noInflate' };
      try {
        plain = await readAll(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')));
      } catch (e) {
        return { error: 'notLink' };
      }
      if (plain === null) return { error: 'tooLong' };
    }
    try {
      return { text: new TextDecoder('utf-8', { fatal: true }).decode(plain) };
    } catch (e) {
      return { error: 'notText' };
    }
  }

  // Goes to the page with this fragment (none: a new game), loading it afresh.
  function goTo(fragment) {
    history.replaceState(null, '', location.pathname + location.search + (fragment ? '#' + fragment : ''));
    location.reload();
  }

  // ---- The stored replays ----

  function names() {
    const all = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key !== null && key.startsWith(Prefix)) all.push(key.slice(Prefix.length));
      }
    } catch (e) {
      return [];
    }
    return all;
  }

  // A replay without its end line and with a key: a game cut off, worth continuing.
  const cutOff = (text) => text !== null && !/\nend /.test(text) && /\n\d+ [0-9a-f]{4}\n/.test(text);

  // The latest game cut off (the names sort by time), but `not`.
  function latestCutOff(not) {
    let latest = null;
    for (const name of names())
      if (name !== not && (latest === null || name > latest) && cutOff(stored(Prefix + name))) latest = name;
    return latest;
  }

  // Keeps the storage bounded. At a game's end, with `ended`: the replays the hall of fame's best
  // ten and that game name (the wasm's list), and the latest game cut off; every other goes. At
  // the start, only games without an end go, but the latest cut off and `keep`: a record may still
  // name an ended one.
  function prune(keep, ended) {
    const wanted = new Set(keep);
    const cut = latestCutOff(null);
    if (cut !== null) wanted.add(cut);
    for (const name of names()) {
      if (wanted.has(name) || (!ended && /\nend /.test(stored(Prefix + name) ?? ''))) continue;
      try {
        localStorage.removeItem(Prefix + name);
      } catch (e) { /* a storage that refuses costs the game nothing */ }
    }
  }

  // 2026-12-25T130501Z-k3j9ab.replay: the time sorts them, the rest keeps two tabs apart.
  function newName() {
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\.\d+Z$/, 'Z');
    const day = `${stamp.slice(0, 4)}-${stamp.slice(4, 6)}-${stamp.slice(6, 8)}${stamp.slice(8)}`;
    return `${day}-${Math.random().toString(36).slice(2, 8)}.replay`;
  }

  // A string in the wasm's heap, malloc'd (the wasm frees it).
  function heapString(text) {
    const size = M.lengthBytesUTF8(text) + 1;
    const pointer = M._malloc(size);
    M.stringToUTF8(text, pointer, size);
    return pointer;
  }

  function store(text) {
    try {
      localStorage.setItem(Prefix + recording.name, text);
      return true;
    } catch (e) {
      // What was stored would be a game cut off that cannot go on: it goes too.
      try { localStorage.removeItem(Prefix + recording.name); } catch (e2) { /* nothing more to do */ }
      say(word('notRecorded', M.webRefusal(e)));
      return false;
    }
  }

  // ---- The wasm's calls (platform/web/main.cpp) ----

  M.webRecordStart = (header) => {
    recording = { name: newName(), text: header + '\n', stored: true };
    recording.stored = store(recording.text);
    return heapString(recording.name);
  };

  // The text is kept here whole even when the storage refuses: it can still be shared.
  M.webRecordLine = (line) => {
    if (recording === null) return;
    recording.text += line + '\n';
    if (recording.stored) recording.stored = store(recording.text);
  };

  // Whether the record may name the replay: it is in the storage whole.
  M.webRecordStored = () => (recording !== null && recording.stored ? 1 : 0);

  M.webRecordOver = (kept) => {
    prune(kept.split('\n'), true);
    showAfter(recording.text, recording.name, false);
  };

  M.webPlaybackOver = (result, damage) => {
    say(damage ? word('damaged', damage) : word('playbackOver', result));
    showAfter(given.text, given.name, true);
    M.webReplayOver = true;
  };

  M.webCaption = (line) => {
    $('replay-caption').textContent = line;
    $('replay-caption').hidden = line === '';
  };

  // Esc while a replay plays is the page's: the game would only stop the playback by leaving
  // its loop, which this build cannot.
  M.webReplayTakes = (code) => {
    if (mode !== 'play' || code !== 'Escape') return false;
    goTo('');
    return true;
  };

  // Hands the wasm the replay it is to play or continue; false (a line shown) when it cannot.
  function handOver(text, wasmMode, name) {
    const pointer = heapString(text);
    const length = M.lengthBytesUTF8(text);
    const namePointer = heapString(name);
    const error = M._web_replay(pointer, length, wasmMode, namePointer);
    const why = error === 0 ? '' : M.UTF8ToString(error);
    M._free(pointer);
    M._free(namePointer);
    return why;
  }

  const fragment = location.hash.slice(1); // base64url and names: nothing to unescape
  const link = fragment.startsWith(Play) ? decode(fragment.slice(Play.length)) : null;

  // Called by glue.js once the wasm is there, before the game starts.
  M.webReplayStart = async () => {
    if (link !== null) {
      const { text, error } = await link;
      const why = error ? word(error) : handOver(text, 1, '');
      if (why) {
        say(word('cannotPlay', why));
        $('replay-after').hidden = false;
        return false;
      }
      mode = 'play';
      given = { name: 'zoltari.replay', text };
      return true;
    }
    if (fragment.startsWith(Continue)) {
      const name = fragment.slice(Continue.length);
      history.replaceState(null, '', location.pathname + location.search); // a reload then starts anew
      const text = stored(Prefix + name);
      const why = text === null ? word('gone') : handOver(text, 2, name);
      if (why) {
        say(word('cannotContinue', why));
        $('replay-after').hidden = false;
        return false;
      }
      mode = 'continue';
      recording = { name, text, stored: true };
      prune([name], false);
      return true;
    }
    offered = latestCutOff(null);
    prune([], false);
    $('replay-resume').hidden = offered === null;
    return true;
  };

  // ---- The buttons, and a file dropped on the page ----

  let after = null; // { text, name }: the replay the buttons share and save

  // After a game of the player's the page's own button plays again; after a replay, this one.
  function showAfter(text, name, newGame) {
    after = { text, name };
    $('replay-resume').hidden = true;
    $('replay-after').hidden = false;
    $('replay-share').hidden = false;
    $('replay-save').hidden = false;
    $('replay-new').hidden = !newGame;
  }

  $('replay-continue').addEventListener('click', () => goTo(Continue + offered));
  $('replay-new').addEventListener('click', () => goTo(''));

  $('replay-share').addEventListener('click', async () => {
    const url = location.origin + location.pathname + '#' + Play + (await encode(after.text));
    $('replay-link').value = url;
    $('replay-link-line').hidden = false;
    $('replay-link').select();
    navigator.clipboard?.writeText(url).catch(() => {}); // the link stays shown to copy by hand
  });

  $('replay-save').addEventListener('click', () => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([after.text], { type: 'text/plain' }));
    a.download = after.name.endsWith('.replay') ? after.name : after.name + '.replay';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 0);
  });

  addEventListener('dragover', (e) => {
    if (e.dataTransfer && [...e.dataTransfer.types].includes('Files')) e.preventDefault();
  });
  addEventListener('drop', async (e) => {
    const file = e.dataTransfer?.files?.[0];
    if (!file) return;
    e.preventDefault();
    if (file.size > MaxBytes) {
      say(word('cannotPlay', word('tooLong')));
      return;
    }
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(await file.arrayBuffer());
    } catch (err) {
      say(word('cannotPlay', word('notText')));
      return;
    }
    // Played as a link is: from a page of its own, the game here left cut off.
    goTo(Play + (await encode(text)));
  });
})();
