// The timing model: one entry per pair of the program's frame table (a
// syllable, or a pair past the last syllable), each { s, f } in
// milliseconds or null while untimed, and the undo list of what changed.

function MakeEntries(song) {
  const count = Math.max(song.needed, song.entries.length);
  const entries = new Array(count).fill(null);
  song.entries.forEach(([s, f], i) => { entries[i] = { s, f }; });
  return entries;
}

function TimedCount(entries) {
  let count = 0;
  for (const entry of entries) if (entry) ++count;
  return count;
}

// Every entry changed by one action, with what it was before, as one step
// that Undo takes back.
function Change(changes) {
  const step = [];
  for (const [index, entry] of changes) {
    step.push([index, state.entries[index]]);
    state.entries[index] = entry;
  }
  state.undo.push(step);
  if (state.undo.length > 5000) state.undo.shift();
  Touched();
}

function Undo() {
  const step = state.undo.pop();
  if (!step) return false;
  for (let i = step.length - 1; i >= 0; --i) state.entries[step[i][0]] = step[i][1];
  if (state.tap.cursor > 0 && step.length === 1 && step[0][0] === state.tap.cursor - 1) {
    state.tap.cursor = step[0][0];
    state.selected = step[0][0];
    state.tap.lineEnd = -1;
  }
  Touched();
  return true;
}

// After every change: the screens are made again, the work saved, and the
// page knows it holds work not exported.
function Touched() {
  state.version += 1;
  state.unexported = true;
  ScheduleSave();
}

// The times handed to the core: the timed entries as they are; an untimed
// run between two timed entries spread evenly between them, and a run after
// the last timed one placed far after the media's end, so that the screens
// up to the last timed syllable are the song's own.
function TimesForCore(entries, durationMs) {
  const times = new Int32Array(entries.length * 2);
  let previous = 0;
  for (let i = 0; i < entries.length;) {
    if (entries[i]) {
      times[2 * i] = entries[i].s;
      times[2 * i + 1] = entries[i].f;
      previous = entries[i].f;
      ++i;
      continue;
    }
    let end = i;
    while (end < entries.length && !entries[end]) ++end;
    let from = previous, step;
    if (end < entries.length) {
      step = Math.max((entries[end].s - previous) / (2 * (end - i) + 1), 0);
    } else {
      from = Math.max(previous, durationMs) + 10000;
      step = 100;
    }
    for (let k = i; k < end; ++k) {
      times[2 * k] = Math.round(from + (2 * (k - i) + 1) * step);
      times[2 * k + 1] = Math.round(from + (2 * (k - i) + 2) * step);
    }
    i = end;
  }
  return times;
}

// Where an entry may lie: after the previous timed entry's finish and
// before the next one's start.
function Room(index) {
  let low = 0, high = Infinity;
  for (let i = index - 1; i >= 0; --i) if (state.entries[i]) { low = state.entries[i].f; break; }
  for (let i = index + 1; i < state.entries.length; ++i) if (state.entries[i]) { high = state.entries[i].s; break; }
  return { low, high };
}

// The entry moved by delta milliseconds: the whole box, or its start or
// its end, kept inside its room and at least 1 ms long.
function Moved(index, entry, part, delta) {
  const room = Room(index);
  if (part === "box") {
    const d = Math.min(Math.max(delta, room.low - entry.s), room.high - entry.f);
    return { s: entry.s + d, f: entry.f + d };
  }
  if (part === "start") {
    return { s: Math.min(Math.max(entry.s + delta, room.low), entry.f - 1), f: entry.f };
  }
  return { s: entry.s, f: Math.max(Math.min(entry.f + delta, room.high), entry.s + 1) };
}

function Nudge(delta) {
  const entry = state.entries[state.selected];
  if (!entry) return;
  const moved = Moved(state.selected, entry, state.nudgePart, delta);
  if (moved.s !== entry.s || moved.f !== entry.f) Change([[state.selected, moved]]);
}

// One frame at the song's rate, in whole milliseconds.
function FrameMs() {
  return Math.round(1000 / (state.song.rate > 0 ? state.song.rate : 25));
}

// Tap timing: the key goes down at a syllable's start and up at its end;
// the entry is made at the release, as one step, and the next syllable is
// chosen.
function TapDown(now) {
  if (state.tap.down || state.selected >= state.entries.length) return;
  state.tap.down = { index: state.selected, s: now };
  state.tap.cursor = state.selected;
  state.tap.lineEnd = -1;
}

function TapUp(now) {
  const down = state.tap.down;
  if (!down) return;
  state.tap.down = null;
  Change([[down.index, { s: down.s, f: Math.max(now, down.s + 1) }]]);
  state.tap.cursor = down.index + 1;
  const syllable = state.song.syllables[down.index];
  if (syllable) {
    const line = state.song.lines[syllable.line];
    if (down.index === line.first + line.count - 1) state.tap.lineEnd = syllable.line;
  }
  if (down.index + 1 < state.entries.length) state.selected = down.index + 1;
}
