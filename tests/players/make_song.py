#!/usr/bin/env python3
"""Makes the song the player tests show: the program, run on a fresh copy
of the sample working folder (examples/), writes demo.smi, .ass, .srt and
.vtt, the display cleared 1.5 s after the last syllable; they are copied
to OUT.

    make_song.py --program PROGRAM --source SOURCE_DIR --out OUT
"""

import argparse
import glob
import os
import shutil

import player_support as ps

FORMATS = ("smi", "ass", "srt", "vtt")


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
    run = ps.run([os.path.abspath(args.program), "--format", "all", "--clear-after", "1500"],
                 60, cwd=work, input=b"demo\r\n\r\n")
    if run.returncode != 0:
        raise ps.Failure("the program ended with %d:\n%s%s"
                         % (run.returncode, run.stdout.decode(errors="replace"),
                            run.stderr.decode(errors="replace")))
    for extension in FORMATS:
        written = os.path.join(work, "sortie", "demo." + extension)
        if not os.path.isfile(written):
            raise ps.Failure("no %s: sortie/ holds %s" % (written, sorted(
                os.path.basename(p) for p in glob.glob(os.path.join(work, "sortie", "*")))))
        shutil.copy(written, os.path.join(args.out, "song." + extension))
    shutil.rmtree(work)


if __name__ == "__main__":
    ps.main(test)
