// Input: every action by a key and by the mouse. Keys are read by their
// place-independent meaning (event.key), letters in either case.

const kTapKey = "k";
const kSeekStepMs = 2000;

function SelectEntry(index) {
  state.tap.lineEnd = -1;
  state.selected = Math.min(Math.max(index, 0), state.entries.length - 1);
  const entry = state.entries[state.selected];
  if (entry) KeepInView(entry.s, entry.f);
}

// The first syllable of the line before or after the selected one's.
function SelectLine(step) {
  const syllables = state.song.syllables;
  if (!syllables.length) return;
  const current = syllables[Math.min(state.selected, syllables.length - 1)].line;
  const target = Math.min(Math.max(current + step, 0), state.song.lines.length - 1);
  let line = state.song.lines[target];
  for (let l = target; line.count === 0 && l >= 0 && l < state.song.lines.length; l += step || 1) {
    line = state.song.lines[l];
  }
  if (line.count) SelectEntry(line.first);
}

function KeyDown(event) {
  if (event.target instanceof HTMLSelectElement || event.target instanceof HTMLInputElement) return;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const ctrl = event.ctrlKey || event.metaKey;
  let done = true;
  if (key === kTapKey && !ctrl) {
    if (!event.repeat) TapKeyDown();
  } else if (key === " ") {
    TogglePlay();
  } else if (key === "ArrowLeft" || key === "ArrowRight") {
    const sign = key === "ArrowLeft" ? -1 : 1;
    if (ctrl) Nudge(sign * (event.shiftKey ? FrameMs() : 10));
    else if (event.shiftKey) Seek(Now() + sign * kSeekStepMs);
    else SelectEntry(state.selected + sign);
  } else if (key === "ArrowUp" || key === "ArrowDown") {
    SelectLine(key === "ArrowUp" ? -1 : 1);
  } else if (key === "Enter") {
    const entry = state.entries[state.selected];
    if (entry) Seek(entry.s);
  } else if (key === "e" && !ctrl) {
    CyclePart();
  } else if (key === "s" && ctrl) {
    Export();
  } else if (key === "s") {
    CycleSpeed();
  } else if ((key === "z" && !event.shiftKey) || key === "Backspace") {
    Undo();
  } else if (key === "x" && !ctrl) {
    Export();
  } else if (key === "o" && !ctrl) {
    document.getElementById("file").click();
  } else if ((key === "h" || key === "?") && !ctrl) {
    ToggleHelp();
  } else if (key === "Escape") {
    document.getElementById("help").hidden = true;
  } else if (key === "l" && !ctrl) {
    ToggleLanguage();
  } else if ((key === "+" || key === "=") && !ctrl) {
    Zoom(0.5, state.view.width / 2);
  } else if (key === "-" && !ctrl) {
    Zoom(2, state.view.width / 2);
  } else if (key === "Home") {
    Seek(0);
  } else {
    done = false;
  }
  if (done) event.preventDefault();
}

function KeyUp(event) {
  if (event.key.toLowerCase() === kTapKey) TapUp(Now());
}

function CyclePart() {
  const parts = ["box", "start", "end"];
  state.nudgePart = parts[(parts.indexOf(state.nudgePart) + 1) % parts.length];
}

function TapKeyDown() {
  if (!state.mediaUrl) ShowMessage("noMedia", [], true); else TapDown(Now());
}

function ToggleHelp() {
  const help = document.getElementById("help");
  help.hidden = !help.hidden;
}

function ToggleLanguage() {
  state.lang = state.lang === "fr" ? "en" : "fr";
  SaveLanguage();
  ApplyLanguage();
  state.drawn.tapLine = "";
}

// Zoom by factor about the strip's point x (CSS pixels).
function Zoom(factor, x) {
  const at = MsAt(x);
  state.view.msPerPx = Math.min(Math.max(state.view.msPerPx * factor, 0.25), 2000);
  state.view.start = Math.max(0, at - x * state.view.msPerPx);
}

// Scrolls the strip so that from..to shows, when it does not.
function KeepInView(from, to) {
  const width = state.view.width * state.view.msPerPx;
  if (from < state.view.start || to > state.view.start + width) {
    state.view.start = Math.max(0, from - width * 0.2);
  }
}

// What the pointer is over on the strip: an entry's edge, its box, or the
// waveform (a time).
function HitAt(x, y) {
  if (y < kStrip.boxTop - 4 || y > kStrip.boxBottom + 4) return null;
  let best = null;
  for (let i = 0; i < state.entries.length; ++i) {
    const entry = state.entries[i];
    if (!entry) continue;
    const x0 = XOf(entry.s), x1 = Math.max(XOf(entry.f), x0 + 1);
    if (x < x0 - kBoxEdgePx || x > x1 + kBoxEdgePx) continue;
    let part = "box";
    if (Math.abs(x - x0) <= kBoxEdgePx && x1 - x0 > 2 * kBoxEdgePx) part = "start";
    else if (Math.abs(x - x1) <= kBoxEdgePx) part = "end";
    else if (x < x0 || x > x1) continue;
    best = { index: i, part };
    if (part === "box") break;
  }
  return best;
}

function WireStrip() {
  const canvas = document.getElementById("strip");
  canvas.addEventListener("pointerdown", (event) => {
    canvas.focus();
    const hit = HitAt(event.offsetX, event.offsetY);
    if (!hit) { Seek(MsAt(event.offsetX)); return; }
    state.selected = hit.index;
    state.tap.lineEnd = -1;
    state.drag = { index: hit.index, part: hit.part, x: event.offsetX, before: state.entries[hit.index], moved: false };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener("pointermove", (event) => {
    const drag = state.drag;
    if (!drag) {
      const hit = HitAt(event.offsetX, event.offsetY);
      canvas.style.cursor = !hit ? "crosshair" : hit.part === "box" ? "grab" : "ew-resize";
      return;
    }
    const delta = Math.round((event.offsetX - drag.x) * state.view.msPerPx);
    if (delta === 0 && !drag.moved) return;
    drag.moved = true;
    state.entries[drag.index] = Moved(drag.index, drag.before, drag.part, delta);
    state.version += 1;
  });
  const end = () => {
    const drag = state.drag;
    state.drag = null;
    if (!drag || !drag.moved) return;
    const after = state.entries[drag.index];
    state.entries[drag.index] = drag.before;
    if (after.s !== drag.before.s || after.f !== drag.before.f) Change([[drag.index, after]]);
    else state.version += 1;
  };
  canvas.addEventListener("pointerup", end);
  canvas.addEventListener("pointercancel", end);
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    if (event.ctrlKey) Zoom(event.deltaY > 0 ? 1.25 : 0.8, event.offsetX);
    else state.view.start = Math.max(0, state.view.start + (event.deltaY + event.deltaX) * state.view.msPerPx);
  }, { passive: false });
  const scroll = document.getElementById("scroll");
  scroll.addEventListener("input", () => {
    const total = Math.max(SongEndMs() - state.view.width * state.view.msPerPx, 0);
    state.view.start = total * Number(scroll.value) / 1000;
  });
}

function WireButtons() {
  const on = (id, action) => document.getElementById(id).addEventListener("click", action);
  on("b-open", () => document.getElementById("file").click());
  on("b-play", TogglePlay);
  on("b-undo", Undo);
  on("nudge-part", CyclePart);
  // The tap button is held as the key is: pressed at the start, let go at the end.
  const tap = document.getElementById("b-tap");
  tap.addEventListener("pointerdown", (event) => { tap.setPointerCapture(event.pointerId); TapKeyDown(); });
  tap.addEventListener("pointerup", () => TapUp(Now()));
  tap.addEventListener("pointercancel", () => TapUp(Now()));
  on("b-export", Export);
  on("b-help", ToggleHelp);
  on("b-help-close", ToggleHelp);
  on("b-lang", ToggleLanguage);
  on("b-zoom-in", () => Zoom(0.5, state.view.width / 2));
  on("b-zoom-out", () => Zoom(2, state.view.width / 2));
  // The speed list and the scroll bar give the keys back once used.
  document.getElementById("speed").addEventListener("change", (event) => {
    SetSpeed(Number(event.target.value));
    event.target.blur();
  });
  document.getElementById("scroll").addEventListener("change", (event) => event.target.blur());
  document.getElementById("file").addEventListener("change", (event) => {
    if (event.target.files.length) OpenMedia(event.target.files[0]);
  });
  const stage = document.getElementById("stage");
  stage.addEventListener("click", () => { if (!state.mediaUrl) document.getElementById("file").click(); });
  stage.addEventListener("dragover", (event) => { event.preventDefault(); stage.classList.add("dragover"); });
  stage.addEventListener("dragleave", () => stage.classList.remove("dragover"));
  stage.addEventListener("drop", (event) => {
    event.preventDefault();
    stage.classList.remove("dragover");
    if (event.dataTransfer.files.length) OpenMedia(event.dataTransfer.files[0]);
  });
  document.addEventListener("keydown", KeyDown);
  document.addEventListener("keyup", KeyUp);
  // A button keeps no focus: Space and Enter go to the page's own keys.
  for (const button of document.querySelectorAll("button")) {
    button.addEventListener("mouseup", () => button.blur());
  }
}
