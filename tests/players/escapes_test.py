#!/usr/bin/env python3
"""Caption text that looks like mark-up shows as text in libass (FFmpeg's
subtitles filter, the renderer mpv shares), from the .ass, .srt and .vtt
files: a song whose rows hold "{\\an8}", "\\N", "{x}", "<3 ... >", "-->" and
a backslash is written by the program, and in every frame the two rows
stay two bands of ink at the bottom of the picture, in place from screen to
screen: an obeyed "{\\an8}" would lift a row to the top, an obeyed "\\N"
would split one in two.

    escapes_test.py --program PROGRAM --source SOURCE_DIR
"""

import argparse
import os

import libass_test
import player_support as ps

CAPTION = ("25\n&{\\an8}top {x} a\\b\n&one\\Ntwo --> three\n"
           "&<b><i>bold</i> b</b> <s>struck</s> <3 and 1 > 0\n&end\n")
FRAMES = "50 60\n70 80\n90 100\n110 120\n130 140\n"
TIMES = (2300, 3100, 3900)  # each shows two rows


def check(folder, name):
    frames = libass_test.render(folder, name, TIMES)
    places = None
    for t, frame in zip(TIMES, frames):
        bands = ps.merge_close_bands(ps.row_bands(frame), 3)
        if len(bands) != 2:
            raise ps.Failure("%s at %d ms: %d rows of ink at y %r, not 2"
                             % (name, t, len(bands), bands))
        if bands[0][0] < frame.height // 2:
            raise ps.Failure("%s at %d ms: a row at y %r, in the picture's upper half"
                             % (name, t, bands[0]))
        if places is not None and any(abs(a[0] - b[0]) > 2 for a, b in zip(bands, places)):
            raise ps.Failure("%s at %d ms: rows at y %r, before at %r" % (name, t, bands, places))
        places = bands


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    ps.require_tools("ffmpeg", "ffprobe")
    with ps.temporary_folder("escapes") as folder:
        work = os.path.join(folder, "song")
        ps.run(["bash", os.path.join(args.source, "scripts", "copy-sample"), work], 60,
               check=True)
        for old in os.listdir(os.path.join(work, "entree")):
            os.remove(os.path.join(work, "entree", old))
        with open(os.path.join(work, "entree", "esc.txt"), "w", newline="") as f:
            f.write(CAPTION)
        with open(os.path.join(work, "entree", "esc.frm"), "w", newline="") as f:
            f.write(FRAMES)
        run = ps.run([os.path.abspath(args.program), "--format", "all", "--clear-after",
                      "1500", "esc"], 60, cwd=work, stdin=ps.subprocess.DEVNULL)
        if run.returncode != 0:
            raise ps.Failure("the program ended with %d: %s"
                             % (run.returncode, run.stdout.decode(errors="replace")))
        for extension in ("ass", "srt", "vtt"):
            check(os.path.join(work, "sortie"), "esc." + extension)


if __name__ == "__main__":
    ps.main(test)
