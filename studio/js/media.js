// The user's own media file: played by the page's <video> element (audio
// files too), its clock read from it, its sound decoded in the page for the
// waveform. Nothing leaves the computer: the file is read through a blob
// address.

const kWaveformBucketMs = 5;
const kLargestDecodedFile = 768 * 1024 * 1024;

function MediaElement() { return document.getElementById("media"); }

// The media's time in whole milliseconds.
function NowMs() { return Math.round(MediaElement().currentTime * 1000); }

function DurationMs() {
  const d = MediaElement().duration;
  return Number.isFinite(d) ? Math.round(d * 1000) : (state.peaks ? state.peaks.durationMs : 0);
}

function OpenMedia(file) {
  const media = MediaElement();
  if (state.mediaUrl) URL.revokeObjectURL(state.mediaUrl);
  state.mediaName = file.name;
  state.mediaUrl = URL.createObjectURL(file);
  state.mediaReady = false;
  state.peaks = null;
  ShowMessage("loading");
  media.src = state.mediaUrl;
  media.playbackRate = state.speed;
  document.getElementById("drop").hidden = true;
  DecodeWaveform(file);
}

function WireMedia() {
  const media = MediaElement();
  media.addEventListener("loadedmetadata", () => {
    state.mediaReady = true;
    media.playbackRate = state.speed;
    if (state.message.key === "loading") ShowMessage(state.song.entries.length ? "" : "noTiming");
  });
  media.addEventListener("error", () => {
    if (!state.mediaUrl) return;
    state.mediaReady = false;
    document.getElementById("drop").hidden = false;
    ShowMessage("cannotPlay", [state.mediaName], true);
  });
}

async function DecodeWaveform(file) {
  const name = file.name;
  try {
    if (file.size > kLargestDecodedFile) throw new Error("too large");
    const data = await file.arrayBuffer();
    const context = new OfflineAudioContext(1, 1, 8000);
    const audio = await context.decodeAudioData(data);
    if (state.mediaName !== name) return;
    state.peaks = MakePeaks(audio);
  } catch (error) {
    if (state.mediaName !== name) return;
    state.peaks = null;
    // A file the element cannot play has said so already.
    if (state.message.key !== "cannotPlay") ShowMessage("cannotDecode", [name], true);
  }
}

// The loudest sample of every few milliseconds, all channels together.
function MakePeaks(audio) {
  const perBucket = Math.max(1, Math.round(audio.sampleRate * kWaveformBucketMs / 1000));
  const count = Math.ceil(audio.length / perBucket);
  const peaks = new Float32Array(count);
  for (let c = 0; c < audio.numberOfChannels; ++c) {
    const samples = audio.getChannelData(c);
    for (let b = 0; b < count; ++b) {
      let peak = peaks[b];
      const end = Math.min(samples.length, (b + 1) * perBucket);
      for (let i = b * perBucket; i < end; ++i) {
        const v = samples[i] < 0 ? -samples[i] : samples[i];
        if (v > peak) peak = v;
      }
      peaks[b] = peak;
    }
  }
  return { data: peaks, bucketMs: kWaveformBucketMs, durationMs: Math.round(audio.duration * 1000) };
}

function TogglePlay() {
  const media = MediaElement();
  if (!state.mediaUrl) { ShowMessage("noMedia", [], true); return; }
  if (media.paused) media.play().catch(() => {}); else media.pause();
}

function SetSpeed(speed) {
  state.speed = speed;
  MediaElement().playbackRate = speed;
  document.getElementById("speed").value = String(speed);
}

function CycleSpeed() {
  const speeds = [1, 0.75, 0.5];
  SetSpeed(speeds[(speeds.indexOf(state.speed) + 1) % speeds.length]);
}

// Without media the page keeps a clock of its own, so the karaoke can be
// looked at anywhere by a click on the strip.
function Now() { return state.mediaUrl ? NowMs() : state.clockMs; }

function Seek(ms) {
  const end = DurationMs();
  ms = Math.max(0, end && state.mediaUrl ? Math.min(ms, end) : ms);
  state.clockMs = ms;
  if (state.mediaUrl) MediaElement().currentTime = ms / 1000;
}
