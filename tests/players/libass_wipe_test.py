#!/usr/bin/env python3
"""libass, through FFmpeg's subtitles filter over a black video, draws the
\\kf karaoke of a .k.ass file as a wipe (the song of long syllables that
make_song.py writes as wipe.k.ass). For syllables spread over the song, on
both rows and in the colours of every switch, the columns that hold the
syllable (those unsung 20 ms before its start and sung 20 ms after its
end) show in the middle of its time the fill colour on a left part and
the unsung colour on the right part, each a fifth of it at least; before
its start it is all unsung, after its end all sung; no row moves from one
frame to the next. FFmpeg reads the file with no warning, and draws it
with none.

    libass_wipe_test.py --kass SONG.k.ass [--keep DIR]
"""

import argparse
import os
import re
import shutil

import libass_test
import player_support as ps

MARGIN = 20         # ms before a syllable's start and after its end
CHOSEN = 12         # syllables checked, spread over the song
SHORTEST = 400      # ms: a syllable shorter than this is not checked
SHARE = 0.9         # of a syllable's columns in one colour before and after
PART = 0.2          # of its columns, at least, in each colour at its middle


def bgr(tag):
    """'&HBBGGRR&' as '#RRGGBB'."""
    value = tag.strip("&H")
    return "#" + value[4:6] + value[2:4] + value[0:2]


def syllables(path):
    """(row, start ms, end ms, fill, unsung, sung) of every \\kf syllable."""
    found = []
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            if not line.startswith("Dialogue:"):
                continue
            fields = line.rstrip("\r\n").split(",", 9)
            at = libass_test._ass_ms(fields[1])
            row = 0 if fields[3] == "Upper" else 1
            for tag, duration, block in re.findall(r"\{\\(kf|ko|K|k)(\d+)([^}]*)\}", fields[9]):
                end = at + int(duration) * 10
                if tag != "k":
                    colours = re.match(r"\\1c(&H[0-9A-F]{6}&)\\2c(&H[0-9A-F]{6}&)"
                                       r"\\t\(\d+,\d+,\\1c(&H[0-9A-F]{6}&)\)", block)
                    if colours:
                        found.append((row, at, end) + tuple(bgr(c) for c in colours.groups()))
                at = end
    return found


def columns(runs, x0, x1):
    """The colour of each column from x0 to x1 that has one."""
    named = {}
    for colour, a, b in runs:
        for x in range(max(a, x0), min(b, x1) + 1):
            named[x] = colour
    return [named[x] for x in sorted(named)]


def row_of(rows, row):
    """The band and runs of the display's row (0 upper, 1 lower): of two
    bands the one in its place, of one band that band (the rows' places are
    checked apart)."""
    if len(rows) == 2:
        return rows[row]
    return rows[0] if len(rows) == 1 else None


def check(path, keep=None):
    for args in (["-i", path, "-f", "ass", "-"],):
        result = ps.run(["ffmpeg", "-v", "warning", "-nostdin"] + args, 30)
        if result.returncode != 0 or result.stderr.strip():
            raise ps.Failure("FFmpeg reading %s: %s" % (path, result.stderr.decode(errors="replace")))
    every = [s for s in syllables(path) if s[2] - s[1] >= SHORTEST]
    if len(every) < CHOSEN:
        raise ps.Failure("%s has %d syllables of %d ms or more" % (path, len(every), SHORTEST))
    chosen = [every[i * (len(every) - 1) // (CHOSEN - 1)] for i in range(CHOSEN)]
    if {s[0] for s in chosen} != {0, 1}:
        raise ps.Failure("the syllables chosen are not on both rows: %r" % chosen)
    times = []
    for _, start, end, _, _, _ in chosen:
        times += [start - MARGIN, (start + end) // 2, end + MARGIN]
    colours = sorted({c for s in every for c in s[3:]})
    folder = os.path.dirname(path)
    frames = libass_test.render(folder, os.path.basename(path), times)
    places = ps.RowPlaces(0.3)
    for index, (row, start, end, fill, unsung, sung) in enumerate(chosen):
        before, middle, after = frames[3 * index:3 * index + 3]
        if keep:
            for kind, frame in (("before", before), ("middle", middle), ("after", after)):
                ps.write_png(frame, os.path.join(keep, "%06d-%s.png" % (start, kind)))
        seen = []
        for frame, t in ((before, start - MARGIN), (middle, (start + end) // 2),
                         (after, end + MARGIN)):
            rows = ps.read_rows(frame, colours)
            for band_index, (band, _) in enumerate(rows):
                places.check(band_index if len(rows) == 2 else row, band, t)
            seen.append(rows)
        # The syllable's columns: unsung before, sung after.
        picked = [row_of(rows, row) for rows in seen]
        if None in picked:
            raise ps.Failure("at %d ms the rows are %s, %s and %s" % (
                start, ps.describe(seen[0]), ps.describe(seen[1]), ps.describe(seen[2])))
        before_cols = {}
        for colour, a, b in picked[0][1]:
            for x in range(a, b + 1):
                before_cols[x] = colour
        turned = [x for colour, a, b in picked[2][1] if colour == sung
                  for x in range(a, b + 1) if before_cols.get(x) == unsung]
        if not turned:
            raise ps.Failure("at %d ms no column turns from %s to %s: before %s, after %s" % (
                start, unsung, sung, ps.describe([picked[0]]), ps.describe([picked[2]])))
        first, last = min(turned), max(turned)
        for label, runs, colour in (("before", picked[0][1], unsung),
                                    ("after", picked[2][1], sung)):
            cols = columns(runs, first, last)
            if cols.count(colour) < SHARE * len(cols):
                raise ps.Failure("%s the syllable at %d-%d ms (x %d-%d) is not %s: %s" % (
                    label, start, end, first, last, colour, _runs_text(cols)))
        # The middle: the fill colour, then the unsung one, nothing else.
        cols = columns(picked[1][1], first, last)
        boundary = cols.index(unsung) if unsung in cols else len(cols)
        if (boundary < PART * len(cols) or len(cols) - boundary < PART * len(cols)
                or set(cols[:boundary]) != {fill} or set(cols[boundary:]) != {unsung}):
            raise ps.Failure("in the middle of the syllable at %d-%d ms (x %d-%d) the columns "
                             "are not %s then %s: %s" % (start, end, first, last, fill, unsung,
                                                         _runs_text(cols)))
    return len(chosen)


def _runs_text(cols):
    runs = []
    for colour in cols:
        if runs and runs[-1][0] == colour:
            runs[-1][1] += 1
        else:
            runs.append([colour, 1])
    return " ".join("%s x%d" % (c, n) for c, n in runs)


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kass", required=True)
    parser.add_argument("--keep", help="a folder to write the frames to, as PNG")
    args = parser.parse_args()
    ps.require_tools("ffmpeg", "ffprobe")
    with ps.temporary_folder("wipe") as folder:
        path = os.path.join(folder, "song.k.ass")
        shutil.copy(args.kass, path)
        print("%d syllables checked" % check(path, args.keep))


if __name__ == "__main__":
    ps.main(test)
