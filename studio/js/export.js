// Export: the timing as the label track the program reads in place of a
// frame list, saved as NAME.labels.txt. One line per entry,
//   start TAB finish TAB text CR LF
// times in seconds with six decimals, the text the syllable's own bytes as
// the caption text holds them (nothing for a pair past the last syllable).
// The export stops at the first untimed entry: the entries after it would
// take the wrong syllables.

function LabelTime(ms) {
  return Math.floor(ms / 1000) + "." + String(ms % 1000).padStart(3, "0") + "000";
}

function LabelTrackBytes() {
  const encoder = new TextEncoder();
  const parts = [];
  let count = 0;
  for (let i = 0; i < state.entries.length && state.entries[i]; ++i) {
    const entry = state.entries[i];
    parts.push(encoder.encode(LabelTime(entry.s) + "\t" + LabelTime(entry.f) + "\t"));
    const syllable = state.song.syllables[i];
    if (syllable) parts.push(syllable.raw ? DecodeBase64(syllable.raw) : encoder.encode(syllable.text));
    parts.push(encoder.encode("\r\n"));
    ++count;
  }
  return { bytes: new Blob(parts, { type: "text/plain" }), count };
}

function Export() {
  const { bytes, count } = LabelTrackBytes();
  const name = state.song.name + ".labels.txt";
  const link = document.createElement("a");
  link.href = URL.createObjectURL(bytes);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  if (count === state.entries.length) {
    state.unexported = false;
    SaveNow();
  }
  ShowMessage("exported", [name + " (" + count + "/" + state.entries.length + ")"]);
}
