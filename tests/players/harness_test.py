#!/usr/bin/env python3
"""The player checks catch the faults they are there for: each is run on a
copy of one of the song's files (as the program wrote it, make_song.py)
spoiled in one way, and must fail naming it.

    harness_test.py --song FOLDER [aegisub|libass|wipe|chromium|vlc ...]   (all by default)
"""

import argparse
import os

import aegisub_test
import chromium_test
import libass_test
import libass_wipe_test
import player_support as ps
import vlc_test

# (player, file, what is spoiled, old text, new text, what the failure says)
CASES = [
    ("libass", "song.ass", "a syllable's colour",
     "{\\c&H00FFFF&}Frè{\\c&HFFFFFF&}re Jacques, ", "{\\c&HFFFFFF&}Frère Jacques, ",
     "the ASS frame at 2200 ms shows #FFFFFF"),
    ("libass", "song.ass", "the rows' places: an upper row alone in the lower style",
     "0:00:01.50,0:00:02.00,Upper,", "0:00:01.50,0:00:02.00,Lower,", "upper row moves"),
    ("libass", "song.ass", "the rows' order: one style for both (libass lifts the second)",
     ",Upper,", ",Lower,", "not drawn as 'Frère Jacques':"),
    ("libass", "song.ass", "the text's accents", "Frère Jacques,", "Frere Jacques,",
     "is in no event on screen"),
    ("libass", "song.ass", "the letters' shapes: an override that narrows them",
     "{\\c&HFFFFFF&}Frère Jacques, ", "{\\c&HFFFFFF&\\fscx80}Frère Jacques, ",
     "is not drawn as 'Frère Jacques,'"),
    ("wipe", "wipe.k.ass", "the fill: \\ko switches a syllable whole at its start",
     "{\\kf64", "{\\ko64", "the columns are not"),
    ("wipe", "wipe.k.ass", "the sung colour: turned to at the event's start",
     "\\t(2640,2640,", "\\t(0,0,", "no column turns"),
    ("aegisub", "song.k.ass", "a syllable cut in two", "}Jac{", "}J{\\kf0}ac{",
     "syllables with a text per event"),
    ("chromium", "song.vtt", "the colours' STYLE block", "STYLE\r", "NOTE\r",
     "the page at 2200 ms shows #FFFFFF"),
    ("chromium", "song.vtt", "the cues' lines", " line:-2", "", "row moves"),
    ("vlc", "song.srt", "the empty row's no-break space", "\r\n\u00a0\r\n", "\r\n \r\n",
     "row moves"),
]

def _aegisub(smi, path):
    shot = os.path.join(os.path.dirname(path), "shot.png")
    aegisub_test.check(path, os.path.join(os.path.dirname(smi), "song.txt"), shot)


CHECKS = {
    "aegisub": (aegisub_test.TOOLS, _aegisub),
    "libass": (("ffmpeg", "ffprobe"), libass_test.check_ass),
    "wipe": (("ffmpeg", "ffprobe"), lambda smi, path: libass_wipe_test.check(path)),
    "chromium": (("chromium", "ffmpeg", "ffprobe"), chromium_test.check_vtt),
    "vlc": (("vlc", "Xvfb", "ffmpeg", "ffprobe"),
            lambda smi, path: vlc_test.check_subtitles(smi, [path])),
}


def spoil(song, folder, name, old, new):
    with open(os.path.join(song, name), encoding="utf-8", newline="") as f:
        text = f.read()
    if old not in text:
        raise ps.Failure("%s holds no %r to spoil" % (name, old))
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text.replace(old, new))
    return path


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--song", required=True, help="the folder make_song.py wrote")
    parser.add_argument("players", nargs="*", metavar="|".join(sorted(CHECKS)))
    args = parser.parse_args()
    players = args.players or sorted(CHECKS)
    unknown = sorted(set(players) - set(CHECKS))
    if unknown:
        parser.error("no player " + ", ".join(unknown))
    smi = os.path.join(args.song, "song.smi")
    ps.require_tools(*sorted({tool for p in players for tool in CHECKS[p][0]}))
    for player, name, what, old, new, message in CASES:
        if player not in players:
            continue
        with ps.temporary_folder("harness") as folder:
            path = spoil(args.song, folder, name, old, new)
            try:
                CHECKS[player][1](smi, path)
            except ps.Failure as failure:
                if message not in str(failure):
                    raise ps.Failure("%s with %s spoiled fails otherwise: %s"
                                     % (player, what, failure)) from None
                print("%s catches %s: %s" % (player, what, failure))
                continue
            raise ps.Failure("%s does not catch %s" % (player, what))


if __name__ == "__main__":
    ps.main(test)
