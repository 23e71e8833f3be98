#!/usr/bin/env python3
"""Caption text that looks like mark-up shows as text in every player: the
program writes a song whose rows hold "{\\an8}", "\\N", "{x}", "<3 ... >",
"-->", a backslash, nested and crossed styles and Windows-1252 bytes, and

- libass (FFmpeg's subtitles filter) and mpv draw its .ass, .srt and .vtt
  files as two bands of ink at the bottom of the picture, in place from
  screen to screen (an obeyed "{\\an8}" lifts a row to the top, an obeyed
  "\\N" splits one in two); a copy of the .srt with the caption's "{\\an8}"
  and "\\N" left as they are must fail that check;
- VLC (under Xvfb, as vlc_test.py runs it) draws the .ass and .srt files
  in the same way, and of the .vtt one band, the lower row's (it draws one
  of the cues that share a time); the spoiled .srt fails there too;
- Chromium reads every cue of the .vtt as the row's very text, the
  strike-through in the class the STYLE block defines, and draws the rows
  in the same way.

A second song has rows long enough to wrap: in libass and mpv its .ass
keeps the upper row's bottom and the lower row's top in place, whichever
row wraps (each row grows away from the other).

    escapes_test.py --program PROGRAM --source SOURCE_DIR
"""

import argparse
import os
import shutil
import tempfile

import chromium_test
import libass_test
import player_support as ps
import vlc_test

CAPTION = (b"25\n&{\\an8}top {x} a\\b\n&one\\Ntwo --> three\n"
           b"&<b><i>bold</i> b</b> <i><s>st</i>ruck</s> <3 and 1 > 0\n"
           b"&caf\xe9 \x80\x81\x9f\n&end\n")
FRAMES = "50 60\n70 80\n90 100\n110 120\n130 140\n150 160\n"
# The rows as they must read, each shown with the next one from its
# syllable on (a screen every 0.8 s from 2 s).
ROWS = ["{\\an8}top {x} a\\b", "one\\Ntwo --> three", "bold b struck <3 and 1 > 0",
        "caf\u00e9 \u20ac\ufffd\u0178", "end"]
TIMES = (2300, 3100, 3900, 4700)  # each shows two rows
LONG = b"a row long enough to wrap on the screen, since it holds far more than seventy characters"
WRAPPING = b"25\n&short upper\n&lower, " + LONG + b"\n&upper, " + LONG + b"\n&short lower\n&end\n"
WORD_JOINER = "\u2060"


def check_rows(frames, what, top=0, rows=2, slack=8):
    """Each frame shows rows bands of ink in the picture's lower half, each
    within slack lines of where it was on the frame before."""
    places = None
    for t, frame in zip(TIMES, frames):
        bands = ps.merge_close_bands(ps.row_bands(frame, top), 3)
        if len(bands) != rows:
            raise ps.Failure("%s at %d ms: %d rows of ink at y %r, not %d"
                             % (what, t, len(bands), bands, rows))
        if bands[0][0] < frame.height // 2:
            raise ps.Failure("%s at %d ms: a row at y %r, in the picture's upper half"
                             % (what, t, bands[0]))
        # Letters of other heights (an ascender, bold) move a band's edge a
        # few pixels; a row that moves, moves by a line or more.
        if places is not None and any(abs(a[0] - b[0]) > slack for a, b in zip(bands, places)):
            raise ps.Failure("%s at %d ms: rows at y %r, before at %r" % (what, t, bands, places))
        places = bands


def check_pinned(frames, what):
    """The rows are told apart by the widest gap between bands of ink; the
    upper row's bottom and the lower row's top must stay where they are."""
    edges = None
    for t, frame in zip(TIMES, frames):
        bands = ps.row_bands(frame)
        if len(bands) < 2:
            raise ps.Failure("%s at %d ms: rows at y %r, not two" % (what, t, bands))
        gap = max(range(1, len(bands)), key=lambda i: bands[i][0] - bands[i - 1][1])
        seen = (bands[gap - 1][1], bands[gap][0])
        if edges is not None and any(abs(a - b) > 8 for a, b in zip(seen, edges)):
            raise ps.Failure("%s at %d ms: the upper row ends at y %d and the lower begins "
                             "at %d, before at %d and %d" % ((what, t) + seen + edges))
        edges = seen


def make_song(program, source, folder, name, caption):
    """The song's files, written by the program in a working folder of its
    own; returns its sortie/ folder."""
    work = os.path.join(folder, name)
    ps.run(["bash", os.path.join(source, "scripts", "copy-sample"), work], 60, check=True)
    for old in os.listdir(os.path.join(work, "entree")):
        os.remove(os.path.join(work, "entree", old))
    with open(os.path.join(work, "entree", name + ".txt"), "wb") as f:
        f.write(caption)
    with open(os.path.join(work, "entree", name + ".frm"), "w", newline="") as f:
        f.write(FRAMES)
    run = ps.run([os.path.abspath(program), "--format", "all", "--clear-after", "1500", name],
                 60, cwd=work, stdin=ps.subprocess.DEVNULL)
    if run.returncode != 0:
        raise ps.Failure("the program ended with %d: %s"
                         % (run.returncode, run.stdout.decode(errors="replace")))
    return os.path.join(work, "sortie")


def mpv_frames(folder, name):
    frames = []
    for t in TIMES:
        out = os.path.join(folder, "mpv-%d" % t)
        os.mkdir(out)
        result = ps.run(["mpv", "--no-config", "--msg-level=all=error", "--audio=no",
                         "--sub-file=" + os.path.join(folder, name), "--start=%.3f" % (t / 1000),
                         "--frames=1", "--vo=image", "--vo-image-format=png",
                         "--vo-image-outdir=" + out,
                         "av://lavfi:color=c=black:s=%dx%d:r=25:d=8"
                         % (libass_test.WIDTH, libass_test.HEIGHT)], 60)
        shots = sorted(os.listdir(out))
        if result.returncode != 0 or not shots:
            raise ps.Failure("mpv showing %s at %d ms: %s"
                             % (name, t, result.stderr.decode(errors="replace")))
        frames.append(ps.read_picture(os.path.join(out, shots[0]),
                                      (libass_test.WIDTH, libass_test.HEIGHT)))
        shutil.rmtree(out)
    return frames


class Vlc:
    """VLC under an Xvfb of its own, as vlc_test.py runs it, for as long as
    the object lives."""

    def __init__(self, folder):
        # Its own folder, out of the song's: the player may be another user.
        self.folder = tempfile.mkdtemp(prefix="vlc-", dir=folder)
        os.chmod(folder, 0o755)
        self.player = vlc_test.as_player(self.folder)
        self.video = os.path.join(self.folder, "blank.mkv")
        vlc_test.make_video(self.video, TIMES[-1] / 1000 + 2)
        os.chmod(self.video, 0o644)
        self.display = vlc_test.Display()

    def frames(self, sortie, name, rows=2):
        """The grabs of name at TIMES, each taken once it shows rows rows (or
        has stood still for 2 s); the frame number's cells at the top are
        above vlc_test.CODE_HEIGHT + 4."""
        subtitle = os.path.join(self.folder, name)
        shutil.copy(os.path.join(sortie, name), subtitle)
        os.chmod(subtitle, 0o644)
        frames = []
        for t in TIMES:
            frame, number = vlc_test.show_at(self.display, self.player, self.video, subtitle,
                                             t / 1000, rows, os.path.join(self.folder, "vlc.log"))
            if abs(number * 1000 / vlc_test.RATE - t) > 80:
                raise ps.Failure("VLC, %s: frame %d shown for %d ms" % (name, number, t))
            frames.append(frame)
        return frames

    def close(self):
        self.display.close()


def check_vlc(vlc, sortie):
    # VLC stacks a SubRip cue's lines by their letters' extents, so a row
    # sits some pixels higher or lower with other letters: half a row is
    # allowed, where an obeyed "{\\an8}" goes to the top.
    top, slack = vlc_test.CODE_HEIGHT + 4, 20
    for name in ("esc.ass", "esc.srt"):
        check_rows(vlc.frames(sortie, name), "VLC, " + name, top, slack=slack)
    # VLC draws one cue of those that share a time: the lower row's.
    check_rows(vlc.frames(sortie, "esc.vtt", 1), "VLC, esc.vtt", top, rows=1, slack=slack)
    try:
        check_rows(vlc.frames(sortie, "raw.srt"), "VLC, raw.srt", top, slack=slack)
    except ps.Failure:
        pass
    else:
        raise ps.Failure("VLC draws an SRT that holds {\\an8} and \\N as it draws the "
                         "program's: the check sees nothing")


def check_chromium(chromium, folder):
    cues = chromium.evaluate(chromium_test.CUES, "reading the cues")
    texts = []
    for line, text, classes in cues:
        text = text.replace(WORD_JOINER, "")
        if text not in texts:
            texts.append(text)
        if text.startswith("bold") and "strike" not in classes.split():
            raise ps.Failure("Chromium: the struck text is in no class 'strike': %r" % classes)
        if line not in (-1, -2):
            raise ps.Failure("Chromium: a cue on line %r" % line)
    if texts != ROWS:
        raise ps.Failure("Chromium reads the rows %r, not %r" % (texts, ROWS))
    check_rows([chromium_test.seek_and_shoot(chromium, t, os.path.join(folder, "%d.png" % t))
                for t in TIMES], "Chromium")


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    ps.require_tools("ffmpeg", "ffprobe", "mpv", "chromium", "vlc", "Xvfb")
    with ps.temporary_folder("escapes") as folder:
        sortie = make_song(args.program, args.source, folder, "esc", CAPTION)
        for extension in ("ass", "srt", "vtt"):
            name = "esc." + extension
            check_rows(libass_test.render(sortie, name, TIMES), "libass, " + name)
            check_rows(mpv_frames(sortie, name), "mpv, " + name)
        with open(os.path.join(sortie, "esc.srt"), encoding="utf-8") as f:
            srt = f.read()
        with open(os.path.join(sortie, "raw.srt"), "w", encoding="utf-8") as f:
            f.write(srt.replace("\\{" + WORD_JOINER + "\\" + WORD_JOINER + "an8\\}", "{\\an8}")
                    .replace("\\" + WORD_JOINER + "N", "\\N"))
        try:
            check_rows(libass_test.render(sortie, "raw.srt", TIMES), "raw.srt")
        except ps.Failure:
            pass
        else:
            raise ps.Failure("libass draws an SRT that holds {\\an8} and \\N as it draws the "
                             "program's: the check sees nothing")
        vlc = Vlc(folder)
        try:
            check_vlc(vlc, sortie)
        finally:
            vlc.close()
        chromium_test.show_vtt(os.path.join(sortie, "esc.vtt"), 8, check_chromium)
        sortie = make_song(args.program, args.source, folder, "wrap", WRAPPING)
        check_pinned(libass_test.render(sortie, "wrap.ass", TIMES), "libass, wrap.ass")
        check_pinned(mpv_frames(sortie, "wrap.ass"), "mpv, wrap.ass")


if __name__ == "__main__":
    ps.main(test)
