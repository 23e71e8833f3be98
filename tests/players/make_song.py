#!/usr/bin/env python3
"""Makes the songs the player tests show: the program, run on a fresh copy
of the sample working folder (examples/), writes demo.smi, .ass, .srt,
.vtt and .k.ass, the display cleared 1.5 s after the last syllable; they
are copied to OUT as song.*, with the caption text as song.txt. Then the sample with its frames doubled
(syllables of 640 ms, gaps of 160 ms) and a lead-in of 2 s, so that each
line is previewed under the one sung and both rows hold lines, for the
wipe of the .k.ass file: OUT/wipe.smi and OUT/wipe.k.ass.

    make_song.py --program PROGRAM --source SOURCE_DIR --out OUT
"""

import argparse
import glob
import os
import shutil

import player_support as ps

FORMATS = ("smi", "ass", "srt", "vtt", "k.ass")


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    work = os.path.join(args.out, "work")
    ps.run(["bash", os.path.join(args.source, "scripts", "copy-sample"), work], 60, check=True)
    run_program(args.program, work, ["--format", "all,ass-k", "--clear-after", "1500"])
    copy_outputs(work, FORMATS, args.out, "song")
    shutil.copy(os.path.join(work, "entree", "demo.txt"), os.path.join(args.out, "song.txt"))
    shutil.rmtree(work)

    ps.run(["bash", os.path.join(args.source, "scripts", "copy-sample"), work], 60, check=True)
    stretch(work)
    run_program(args.program, work, ["--format", "smi,ass-k", "--clear-after", "1500"])
    copy_outputs(work, ("smi", "k.ass"), args.out, "wipe")
    shutil.rmtree(work)


def run_program(program, work, arguments):
    run = ps.run([os.path.abspath(program)] + arguments, 60, cwd=work, input=b"demo\r\n\r\n")
    if run.returncode != 0:
        raise ps.Failure("the program ended with %d:\n%s%s"
                         % (run.returncode, run.stdout.decode(errors="replace"),
                            run.stderr.decode(errors="replace")))


def copy_outputs(work, extensions, out, name):
    for extension in extensions:
        written = os.path.join(work, "sortie", "demo." + extension)
        if not os.path.isfile(written):
            raise ps.Failure("no %s: sortie/ holds %s" % (written, sorted(
                os.path.basename(p) for p in glob.glob(os.path.join(work, "sortie", "*")))))
        shutil.copy(written, os.path.join(out, name + "." + extension))


def stretch(work):
    """The sample's frames doubled, its lead-in 2 s."""
    frames = os.path.join(work, "entree", "demo.frm")
    with open(frames) as f:
        pairs = [line.split()[:2] for line in f if line.strip()]
    with open(frames, "w") as f:
        f.writelines("%d %d\n" % (int(a) * 2, int(b) * 2) for a, b in pairs)
    colours = os.path.join(work, "color.ini")
    with open(colours, "rb") as f:
        lines = f.read().split(b"\n")
    lines[0] = b"2000" + lines[0][lines[0].index(b" "):]
    with open(colours, "wb") as f:
        f.write(b"\n".join(lines))


if __name__ == "__main__":
    ps.main(test)
