// The page's one state object, its start, and the animation loop that
// makes the screens again after a change and draws everything from state.

const state = {
  song: null, entries: [], undo: [], version: 0, unexported: false,
  selected: 0, nudgePart: "box", tap: { down: null, cursor: 0, lineEnd: -1 }, drag: null,
  lang: "fr", message: { key: "", args: [], error: false },
  core: null, screens: [], screensVersion: -1, coreError: "",
  mediaUrl: "", mediaName: "", mediaReady: false, peaks: null, speed: 1, clockMs: 0,
  view: { start: 0, msPerPx: 10, width: 960 },
  drawn: { screen: -2, screensVersion: -1, tapLine: "" },
  fps: { frames: 0, since: 0, value: 0, samples: [] },
  saveTimer: 0, loadMs: 0,
};

// The song as the program wrote it into the page: base64 of its JSON, so
// that no byte of the caption text can end the script block it stands in.
function ReadSong() {
  const bytes = DecodeBase64(document.getElementById("song-data").textContent);
  const song = JSON.parse(new TextDecoder().decode(bytes));
  let hash = 2166136261;
  for (const syllable of song.syllables) {
    for (let i = 0; i < syllable.text.length; ++i) hash = Math.imul(hash ^ syllable.text.charCodeAt(i), 16777619) >>> 0;
    hash = Math.imul(hash ^ 10, 16777619) >>> 0;
  }
  song.fingerprint = song.syllables.length + "-" + hash.toString(16);
  return song;
}

function SongEndMs() {
  let end = DurationMs();
  for (let i = state.entries.length - 1; i >= 0; --i) if (state.entries[i]) { end = Math.max(end, state.entries[i].f); break; }
  return end + 2000;
}

function UpdateScreens() {
  if (!state.core || state.screensVersion === state.version) return;
  state.screensVersion = state.version;
  let result;
  try {
    result = ComputeScreens(state.core, TimesForCore(state.entries, DurationMs()));
  } catch (error) {
    // A core that stopped mid-way is made afresh; the times that stopped
    // it are tried again only after the next change.
    result = { screens: [], error: String(error.message || error) };
    state.core = null;
    StartCore().then(() => { state.screensVersion = state.version; });
  }
  state.screens = result.screens;
  if (result.error !== state.coreError) {
    state.coreError = result.error;
    if (result.error) ShowMessage("coreError", [result.error], true);
  }
}

function CountFrame(now) {
  const fps = state.fps;
  if (!fps.since) fps.since = now;
  ++fps.frames;
  if (now - fps.since >= 1000) {
    fps.value = Math.round(fps.frames * 1000 / (now - fps.since));
    if (!MediaElement().paused) fps.samples.push(fps.value);
    fps.frames = 0;
    fps.since = now;
  }
}

function Frame(now) {
  CountFrame(now);
  const canvas = document.getElementById("strip");
  state.view.width = canvas.clientWidth || state.view.width;
  const clock = Now();
  if (!MediaElement().paused && !state.drag) KeepInView(clock, clock);
  UpdateScreens();
  DrawFrame(clock);
  ShowScroll();
  requestAnimationFrame(Frame);
}

// The scroll bar follows the strip's view.
function ShowScroll() {
  const scroll = document.getElementById("scroll");
  if (document.activeElement === scroll) return;
  const total = Math.max(SongEndMs() - state.view.width * state.view.msPerPx, 1);
  scroll.value = String(Math.round(Math.min(state.view.start / total, 1) * 1000));
}

async function StartCore() {
  try {
    state.core = await LoadCore(DecodeBase64(document.getElementById("core-wasm").textContent),
                                DecodeBase64(state.song.core));
  } catch (error) {
    ShowMessage("coreError", [String(error.message || error)], true);
  }
}

async function Start() {
  const started = performance.now();
  state.lang = LoadLanguage();
  state.song = ReadSong();
  state.entries = MakeEntries(state.song);
  document.getElementById("song-name").textContent = state.song.name;
  document.title = state.song.name + " — " + document.title;
  ApplyLanguage();
  const restored = Restore();
  WireMedia();
  WireButtons();
  WireStrip();
  WireStorage();
  if (restored) ShowMessage("restored", [TimedCount(state.entries)]);
  else if (!state.song.entries.length) ShowMessage("noTiming");
  const first = state.entries.find((entry) => entry);
  if (first) state.view.start = Math.max(0, first.s - 1000);
  await StartCore();
  UpdateScreens();
  state.loadMs = Math.round(performance.now() - started);
  document.body.dataset.ready = "true";
  requestAnimationFrame(Frame);
}

// What the tests read of the page; nothing of the page depends on it.
window.studio = {
  state,
  exportText: () => LabelTrackBytes().bytes.text(),
  screenAt: (t) => state.screens[ScreenAt(state.screens, t)] || null,
};

Start();
