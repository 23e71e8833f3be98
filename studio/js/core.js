// The karaoke core, built to WebAssembly and embedded in the page, called
// through its exported C functions: the song's image is copied in once,
// every set of times is copied in and the screens copied out.

// Screen kinds as the core's adapter names them.
const kKindPreview = 0, kKindSinging = 1, kKindSung = 2, kKindClear = 3, kKindIntro = 4;
const kKindNames = ["preview", "singing", "pause", "clear", "intro"];
// What the core answers besides 0 (done): 1 an unknown colour (its name
// follows), 2 times that do not fit the caption lines, 3 a time beyond 32
// bits, 4 a song it cannot read. The words are the page's (coreError1...).
const kCoreAnswers = 4;

function DecodeBase64(text) {
  const binary = atob(text.replace(/\s+/g, ""));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The system calls the core's C library may name; it writes nowhere and
// reads nothing, so each answers "not supported" (52).
function WasiStubs(core) {
  return new Proxy({}, {
    get: (target, name) => {
      if (name === "proc_exit") return (code) => { throw new Error("core exit " + code); };
      if (name === "fd_write") {
        return (fd, iovs, count, written) => {
          const view = new DataView(core.memory.buffer);
          let total = 0;
          for (let i = 0; i < count; ++i) total += view.getUint32(iovs + 8 * i + 4, true);
          view.setUint32(written, total, true);
          return 0;
        };
      }
      return () => 52;
    },
  });
}

async function LoadCore(wasmBytes, imageBytes) {
  const core = { memory: null, exports: null };
  const { instance } = await WebAssembly.instantiate(wasmBytes,
    { wasi_snapshot_preview1: WasiStubs(core) });
  core.exports = instance.exports;
  core.memory = instance.exports.memory;
  if (core.exports._initialize) core.exports._initialize();
  const at = CopyIn(core, imageBytes);
  const result = core.exports.studio_load(at, imageBytes.length);
  core.exports.studio_free(at);
  if (result !== 0) throw new Error(Word("coreError" + result));
  return core;
}

function CopyIn(core, bytes) {
  const at = core.exports.studio_alloc(Math.max(bytes.length, 1));
  new Uint8Array(core.memory.buffer, at, bytes.length).set(bytes);
  return at;
}

// times: Int32Array of start, finish pairs (milliseconds). Returns
// { screens, error } where each screen is { time, kind, rows: [upper, lower] }
// and a row is null (empty) or a list of pieces { colour, styles, text }.
function ComputeScreens(core, times) {
  const bytes = new Uint8Array(times.buffer, times.byteOffset, times.byteLength);
  const at = CopyIn(core, bytes);
  const result = core.exports.studio_screens(at, times.length / 2);
  core.exports.studio_free(at);
  const size = core.exports.studio_result_size();
  const view = new DataView(core.memory.buffer, core.exports.studio_result(), size);
  if (result !== 0) {
    const detail = new TextDecoder().decode(new Uint8Array(view.buffer, view.byteOffset, size));
    return { screens: [], error: result <= kCoreAnswers ? Word("coreError" + result, detail) : String(result) };
  }
  return { screens: DecodeScreens(view), error: "" };
}

function DecodeScreens(view) {
  const decoder = new TextDecoder();
  const bytes = new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
  let at = 0;
  const u8 = () => view.getUint8(at++);
  const u16 = () => { const v = view.getUint16(at, true); at += 2; return v; };
  const u32 = () => { const v = view.getUint32(at, true); at += 4; return v; };
  const i32 = () => { const v = view.getInt32(at, true); at += 4; return v; };
  const text = (length) => { const t = decoder.decode(bytes.subarray(at, at + length)); at += length; return t; };
  const count = u32();
  const screens = new Array(count);
  for (let s = 0; s < count; ++s) {
    const time = i32();
    const kind = u8();
    const rows = [null, null];
    for (let r = 0; r < 2; ++r) {
      if (!u8()) continue;
      const pieces = new Array(u16());
      for (let p = 0; p < pieces.length; ++p) {
        const colour = text(u8());
        const styles = u8();
        pieces[p] = { colour, styles, text: text(u32()) };
      }
      rows[r] = pieces;
    }
    screens[s] = { time, kind, rows };
  }
  return screens;
}

// The last screen whose time is at or before t: what the display shows at t.
function ScreenAt(screens, t) {
  let low = 0, high = screens.length - 1, found = -1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (screens[mid].time <= t) { found = mid; low = mid + 1; } else { high = mid - 1; }
  }
  return found;
}
