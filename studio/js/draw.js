// Drawing, from the state alone, once per animation frame: the karaoke's two
// rows over the stage (rebuilt only when the screen changes), the tap line,
// and the timing strip (ruler, screen kinds, waveform, syllable boxes,
// playhead).

const kStrip = { ruler: 16, kinds: 28, waveTop: 30, waveBottom: 116, boxTop: 122, boxBottom: 162 };
const kKindColours = ["#3f74c9", "#d9a520", "#9b6bd6", "#50555f", "#2f9e77"];
const kBoxEdgePx = 5;  // how near an edge the pointer takes the edge, not the box

function PieceElement(piece) {
  const span = document.createElement("span");
  span.textContent = piece.text;
  span.style.color = /^[0-9A-Fa-f]{6}$/.test(piece.colour) ? "#" + piece.colour : "#FFFFFF";
  if (piece.styles & 1) span.style.fontStyle = "italic";
  if (piece.styles & 2) span.style.fontWeight = "900";
  const lines = [];
  if (piece.styles & 4) lines.push("underline");
  if (piece.styles & 8) lines.push("line-through");
  if (lines.length) span.style.textDecoration = lines.join(" ");
  return span;
}

function DrawRows(now) {
  const index = ScreenAt(state.screens, now);
  if (index === state.drawn.screen && state.drawn.screensVersion === state.screensVersion) return;
  state.drawn.screen = index;
  state.drawn.screensVersion = state.screensVersion;
  const rows = index < 0 ? [null, null] : state.screens[index].rows;
  ["row-upper", "row-lower"].forEach((id, r) => {
    const element = document.getElementById(id);
    element.replaceChildren(...(rows[r] || []).map(PieceElement));
  });
}

// The line being tapped: its syllables done, now and still to come, and
// after its last syllable the line's end. Once that syllable is tapped the
// line stays, its end lit, until the next line's first tap; the next line
// waits below it.
function DrawTapLine() {
  const syllables = state.song.syllables;
  const ended = state.tap.lineEnd;
  const index = Math.min(state.selected, syllables.length - 1);
  const key = [index, ended, state.version, state.lang, state.tap.down ? 1 : 0].join(":");
  if (key === state.drawn.tapLine) return;
  state.drawn.tapLine = key;
  const panel = document.getElementById("tap-line");
  panel.replaceChildren();
  if (index < 0) return;
  const current = ended >= 0 ? ended : syllables[index].line;
  const lineElement = (lineIndex, dim) => {
    const line = state.song.lines[lineIndex];
    const element = document.createElement("div");
    for (let i = line.first; i < line.first + line.count; ++i) {
      const span = document.createElement("span");
      span.textContent = syllables[i].text + (syllables[i].sp ? " " : "");
      span.className = dim ? "todo" : i === index && ended < 0 ? "now" : state.entries[i] ? "done" : "todo";
      element.append(span);
    }
    if (!dim) {
      const end = document.createElement("span");
      end.className = ended >= 0 ? "now end" : "end";
      end.textContent = "   " + Word("lineEnd");
      element.append(end);
    }
    return element;
  };
  panel.append(lineElement(current, false));
  let next = current + 1;
  while (next < state.song.lines.length && state.song.lines[next].count === 0) ++next;
  if (next < state.song.lines.length) {
    const element = lineElement(next, true);
    element.classList.add("next");
    panel.append(element);
  }
}

function FormatClock(ms) {
  const sign = ms < 0 ? "-" : "";
  ms = Math.abs(ms);
  const minutes = Math.floor(ms / 60000);
  const seconds = Math.floor(ms / 1000) % 60;
  return sign + minutes + ":" + String(seconds).padStart(2, "0") + "." + String(ms % 1000).padStart(3, "0");
}

function DrawBar(now) {
  document.getElementById("clock").textContent = FormatClock(now);
  const entry = state.entries[state.selected];
  const syllable = state.song.syllables[state.selected];
  let text = Word("syllable") + " " + (state.selected + 1) + " " + Word("of") + " " + state.entries.length;
  if (syllable) text += " « " + syllable.text + " »";
  text += entry ? "  " + FormatClock(entry.s) + " – " + FormatClock(entry.f) : "  (" + Word("untimed") + ")";
  document.getElementById("selection").textContent = text;
  document.getElementById("nudge-part").textContent =
    Word("nudgeWhat") + Word({ box: "partBox", start: "partStart", end: "partEnd" }[state.nudgePart]);
  document.getElementById("fps").textContent = state.fps.value ? state.fps.value + " " + Word("fps") : "";
}

function StripCanvas() {
  const canvas = document.getElementById("strip");
  const width = canvas.clientWidth, height = canvas.clientHeight;
  const ratio = window.devicePixelRatio || 1;
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  const g = canvas.getContext("2d");
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  return { g, width, height };
}

function XOf(ms) { return (ms - state.view.start) / state.view.msPerPx; }
function MsAt(x) { return Math.round(state.view.start + x * state.view.msPerPx); }

function DrawStrip(now) {
  const { g, width, height } = StripCanvas();
  const from = state.view.start, to = MsAt(width);
  g.fillStyle = "#111318";
  g.fillRect(0, 0, width, height);
  DrawRuler(g, width, from, to);
  DrawKinds(g, width, from, to);
  DrawWaveform(g, width);
  DrawBoxes(g, width, from, to, now);
  const x = XOf(now);
  g.fillStyle = "#ff4d4d";
  g.fillRect(Math.round(x) - 1, 0, 2, height);
}

function DrawRuler(g, width, from, to) {
  const steps = [10, 50, 100, 500, 1000, 2000, 5000, 10000, 30000, 60000];
  const step = steps.find((s) => s / state.view.msPerPx >= 70) || 60000;
  g.fillStyle = "#8a8f99";
  g.font = "10px sans-serif";
  for (let t = Math.ceil(from / step) * step; t <= to; t += step) {
    const x = Math.round(XOf(t));
    g.fillRect(x, 10, 1, 6);
    g.fillText(FormatClock(t), x + 2, 9);
  }
}

function DrawKinds(g, width, from, to) {
  const screens = state.screens;
  let i = Math.max(ScreenAt(screens, from), 0);
  for (; i < screens.length && screens[i].time <= to; ++i) {
    const end = i + 1 < screens.length ? screens[i + 1].time : to;
    const x0 = Math.max(XOf(screens[i].time), 0), x1 = Math.min(XOf(end), width);
    if (x1 <= x0) continue;
    g.fillStyle = kKindColours[screens[i].kind] || "#444";
    g.fillRect(x0, kStrip.ruler + 1, Math.max(x1 - x0, 1), kStrip.kinds - kStrip.ruler - 2);
  }
}

function DrawWaveform(g, width) {
  const peaks = state.peaks;
  const middle = (kStrip.waveTop + kStrip.waveBottom) / 2, half = (kStrip.waveBottom - kStrip.waveTop) / 2;
  g.fillStyle = "#1e2a24";
  g.fillRect(0, kStrip.waveTop, width, kStrip.waveBottom - kStrip.waveTop);
  if (!peaks) return;
  g.fillStyle = "#5cc48a";
  for (let x = 0; x < width; ++x) {
    const b0 = Math.floor(MsAt(x) / peaks.bucketMs), b1 = Math.max(Math.floor(MsAt(x + 1) / peaks.bucketMs), b0 + 1);
    if (b1 <= 0 || b0 >= peaks.data.length) continue;
    let peak = 0;
    for (let b = Math.max(b0, 0); b < Math.min(b1, peaks.data.length); ++b) if (peaks.data[b] > peak) peak = peaks.data[b];
    const h = Math.max(peak * half, 0.5);
    g.fillRect(x, middle - h, 1, 2 * h);
  }
}

// The entries shown from..to, found by their starts (the entries are in
// time order); the last entry of each caption line carries the line's end.
function DrawBoxes(g, width, from, to, now) {
  g.font = "12px sans-serif";
  g.textBaseline = "middle";
  const y = kStrip.boxTop, h = kStrip.boxBottom - kStrip.boxTop;
  const syllables = state.song.syllables, lines = state.song.lines;
  for (let i = 0; i < state.entries.length; ++i) {
    let entry = state.entries[i];
    if (state.tap.down && state.tap.down.index === i) entry = { s: state.tap.down.s, f: Math.max(now, state.tap.down.s + 1) };
    if (!entry || entry.f < from || entry.s > to) continue;
    const x0 = XOf(entry.s), x1 = Math.max(XOf(entry.f), x0 + 1);
    const selected = i === state.selected;
    g.fillStyle = state.tap.down && state.tap.down.index === i ? "#c46b1a" : selected ? "#3b6fc4" : "#2f3644";
    g.fillRect(x0, y, x1 - x0, h);
    g.strokeStyle = selected ? "#9cc2ff" : "#59627a";
    g.strokeRect(x0 + 0.5, y + 0.5, Math.max(x1 - x0 - 1, 0), h - 1);
    const syllable = syllables[i];
    if (syllable && x1 - x0 > 8) {
      g.save();
      g.beginPath();
      g.rect(x0 + 2, y, x1 - x0 - 4, h);
      g.clip();
      g.fillStyle = "#f0f0f0";
      g.fillText(syllable.text, x0 + 3, y + h / 2);
      g.restore();
    }
    if (syllable) {
      const line = lines[syllable.line];
      if (i === line.first + line.count - 1) {
        g.fillStyle = "#8a8f99";
        g.fillRect(x1 + 1, y - 4, 1, h + 8);
        g.fillText("⏎", x1 + 3, y + h + 10);
      }
    }
  }
}

function DrawFrame(now) {
  DrawRows(now);
  DrawTapLine();
  DrawBar(now);
  DrawStrip(now);
}
