#!/usr/bin/env python3
"""The player checks catch the faults they are there for: each is run on a
copy of a small song's file spoiled in one way, and must fail naming it.

    harness_test.py [libass|chromium|vlc ...]   (all three by default)
"""

import os
import sys

import chromium_test
import libass_test
import player_support as ps
import vlc_test

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
SMI = os.path.join(FIXTURES, "song.smi")

# (player, file, what is spoiled, old text, new text, what the failure says)
CASES = [
    ("libass", "song.ass", "a syllable's colour",
     "{\\c&H00FFFF&}Frè{\\c&HFFFFFF&}re Jacques, ", "{\\c&HFFFFFF&}Frère Jacques, ",
     "the ASS frame at 2200 ms shows #FFFFFF"),
    ("libass", "song.ass", "the rows' places: one style for both", ",Upper,", ",Lower,",
     "row moves"),
    ("libass", "song.ass", "the text's accents", "Frère Jacques,", "Frere Jacques,",
     "is in no event on screen"),
    ("chromium", "song.vtt", "the colours' STYLE block", "STYLE\n", "NOTE\n",
     "the page at 2200 ms shows #FFFFFF"),
    ("chromium", "song.vtt", "the cues' lines", " line:-2 align:center", "",
     "row moves"),
    ("vlc", "song.srt", "the empty row's no-break space", "\r\n\u00a0\r\n", "\r\n \r\n",
     "row moves"),
]

CHECKS = {
    "libass": (("ffmpeg", "ffprobe"), lambda path: libass_test.check_ass(SMI, path)),
    "chromium": (("chromium", "ffmpeg", "ffprobe"),
                 lambda path: chromium_test.check_vtt(SMI, path)),
    "vlc": (("vlc", "Xvfb", "ffmpeg", "ffprobe"),
            lambda path: vlc_test.check_subtitles(SMI, [path])),
}


def spoil(folder, name, old, new):
    with open(os.path.join(FIXTURES, name), encoding="utf-8", newline="") as f:
        text = f.read()
    if old not in text:
        raise ps.Failure("%s holds no %r to spoil" % (name, old))
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text.replace(old, new))
    return path


def test():
    players = sys.argv[1:] or sorted(CHECKS)
    ps.require_tools(*sorted({tool for p in players for tool in CHECKS[p][0]}))
    for player, name, what, old, new, message in CASES:
        if player not in players:
            continue
        with ps.temporary_folder("harness") as folder:
            path = spoil(folder, name, old, new)
            try:
                CHECKS[player][1](path)
            except ps.Failure as failure:
                if message not in str(failure):
                    raise ps.Failure("%s with %s spoiled fails otherwise: %s"
                                     % (player, what, failure)) from None
                print("%s catches %s: %s" % (player, what, failure))
                continue
            raise ps.Failure("%s does not catch %s" % (player, what))


if __name__ == "__main__":
    ps.main(test)
