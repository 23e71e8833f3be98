// The work kept in the browser's storage as it goes, under a key of the
// song's own (its name and its syllables), so that a reload or a closed tab
// loses no tap, and another song of the same name finds nothing of it.

const kSaveDelayMs = 200;

function StorageKey() { return "vornakelthimbrule:" + state.song.name + ":" + state.song.fingerprint; }

function ScheduleSave() {
  if (state.saveTimer) return;
  state.saveTimer = setTimeout(SaveNow, kSaveDelayMs);
}

function SaveNow() {
  clearTimeout(state.saveTimer);
  state.saveTimer = 0;
  const flat = [];
  for (const entry of state.entries) flat.push(entry ? entry.s : -1, entry ? entry.f : -1);
  try {
    localStorage.setItem(StorageKey(), JSON.stringify({
      entries: flat, unexported: state.unexported, selected: state.selected,
    }));
  } catch (error) {
    ShowMessage("storageFull", [], true);
  }
}

// Returns whether work not exported was found and taken.
function Restore() {
  let saved;
  try { saved = JSON.parse(localStorage.getItem(StorageKey()) || "null"); } catch (error) { saved = null; }
  if (!saved || !Array.isArray(saved.entries) || saved.entries.length !== 2 * state.entries.length) return false;
  // Work exported is the program's to give back: a page written since
  // holds the timing the program read, and that one wins.
  if (saved.unexported !== true) return false;
  for (let i = 0; i < state.entries.length; ++i) {
    const s = saved.entries[2 * i], f = saved.entries[2 * i + 1];
    state.entries[i] = Number.isInteger(s) && Number.isInteger(f) && s >= 0 && f >= 0 ? { s, f } : null;
  }
  state.unexported = saved.unexported === true;
  if (Number.isInteger(saved.selected) && saved.selected >= 0 && saved.selected < state.entries.length) {
    state.selected = saved.selected;
  }
  return true;
}

function LoadLanguage() {
  try { return localStorage.getItem("vornakelthimbrule:lang") === "en" ? "en" : "fr"; } catch (error) { return "fr"; }
}

function SaveLanguage() {
  try { localStorage.setItem("vornakelthimbrule:lang", state.lang); } catch (error) { /* kept for this visit only */ }
}

function WireStorage() {
  window.addEventListener("pagehide", SaveNow);
  window.addEventListener("beforeunload", (event) => {
    SaveNow();
    if (!state.unexported) return;
    event.preventDefault();
    event.returnValue = Word("notExported");
  });
}
