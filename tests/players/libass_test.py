#!/usr/bin/env python3
"""libass, through FFmpeg's subtitles filter over a black video, shows the
.ass file as it shows the .smi file of the same song: at the middle of every
screen longer than 80 ms, each row of the ASS frame has the colours of the
SAMI frame in the same order, each ASS row keeps one place, the events on
screen hold the rows' text, and each row draws that text, accents
included: its ink has the shape of the row's text from the .smi drawn in
white in the file's own style (libass drawing a file of plain events made
here for it).

    libass_test.py --smi SONG.smi --ass SONG.ass [--keep DIR]
"""

import argparse
import os
import re
import shutil

import player_support as ps

WIDTH, HEIGHT, RATE = 1280, 720, 100  # one frame every 10 ms


def render(folder, name, times):
    """The frames libass draws for the subtitle file folder/name at times (ms)."""
    frames = [round(t * RATE / 1000) for t in times]
    select = "+".join("eq(n\\,%d)" % n for n in frames)
    length = max(times) / 1000 + 1
    result = ps.run(["ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                     "color=c=black:s=%dx%d:r=%d:d=%.2f" % (WIDTH, HEIGHT, RATE, length),
                     "-vf", "subtitles=%s,select=%s" % (name, select), "-vsync", "0",
                     "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], 120, cwd=folder)
    if result.returncode != 0 or result.stderr.strip():
        raise ps.Failure("FFmpeg rendering %s: %s" % (name, result.stderr.decode(errors="replace")))
    size = WIDTH * HEIGHT * 3
    if len(result.stdout) != size * len(times):
        raise ps.Failure("%s: %d frames rendered, %d asked for"
                         % (name, len(result.stdout) // size, len(times)))
    return [ps.Frame(WIDTH, HEIGHT, result.stdout[i * size:(i + 1) * size])
            for i in range(len(times))]


def read_ass_events(path):
    """(start ms, end ms, [text of each line]) of every Dialogue, its override
    blocks taken out."""
    events = []
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        for line in f:
            if not line.startswith("Dialogue:"):
                continue
            fields = line.rstrip("\r\n").split(",", 9)
            start, end = (_ass_ms(fields[i]) for i in (1, 2))
            text = re.sub(r"\{[^}]*\}", "", fields[9]).replace("\\h", "\u00a0")
            events.append((start, end, [part.strip() for part in re.split(r"\\[Nn]", text)]))
    return events


def _ass_ms(text):
    h, m, s = text.strip().split(":")
    return round(((int(h) * 60 + int(m)) * 60 + float(s)) * 1000)


# Letter shapes: the two drawings of a row are compared ink for ink, each
# cut to its ink's bounding box. A colour change splits a row into runs
# that libass places to the pixel, so a glyph may sit a pixel or two away
# from where the plain row has it: ink counts as matched when the other
# drawing has ink within REACH pixels. Measured on the sample: 0 unmatched
# pixels with a reach of 2 in every row (up to 28 with a reach of 1); a
# grave accent left out leaves 15, a cedilla 26.
REACH = 2
UNMATCHED = 6
_LIT = bytes(0 if value <= ps.LIT else 1 for value in range(256))


def plain_events(ass, screens, times):
    """The .ass file's head (script info and styles) with one plain event
    per row of each screen at its time: the row's text, no override, in
    the style Upper or Lower."""
    with open(ass, encoding="utf-8-sig", errors="replace") as f:
        text = f.read()
    events = text.find("[Events]")
    if events < 0:
        raise ps.Failure("%s has no [Events]" % ass)
    lines = [text[:events], "[Events]\n",
             "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"]
    for screen, t in zip(screens, times):
        for style, row in zip(("Upper", "Lower"), screen.rows):
            if ps.row_text(row).strip():
                lines.append("Dialogue: 0,%s,%s,%s,,0,0,0,,%s\n"
                             % (_ass_time(t), _ass_time(t + 10), style, ps.row_text(row)))
    return "".join(lines)


def _ass_time(ms):
    return "%d:%02d:%02d.%02d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60,
                                  ms // 10 % 100)


def ink(frame, band):
    """The lit pixels of a band, as (x, y) from the top left of their
    bounding box."""
    y0, y1 = band
    lit = set()
    for y in range(y0, y1 + 1):
        line = frame.data[y * frame.width * 3:(y + 1) * frame.width * 3]
        for i, channels in enumerate(line.translate(_LIT)):
            if channels:
                lit.add((i // 3, y))
    if not lit:
        return lit
    left, top = min(x for x, _ in lit), min(y for _, y in lit)
    return {(x - left, y - top) for x, y in lit}


def unmatched(a, b):
    """The pixels of a with no pixel of b within REACH."""
    near = {(x + dx, y + dy) for x, y in b
            for dx in range(-REACH, REACH + 1) for dy in range(-REACH, REACH + 1)}
    return len(a - near)


def check_letters(rows, plain_rows, screen, t):
    texts = [ps.row_text(row) for row in screen.rows if ps.row_text(row).strip()]
    if len(plain_rows) != len(texts):
        raise ps.Failure("at %d ms the plain rows %r are drawn as %d rows"
                         % (t, texts, len(plain_rows)))
    for text, (band, _), (plain_band, _) in zip(texts, rows, plain_rows):
        drawn, plain = ink(rows.frame, band), ink(plain_rows.frame, plain_band)
        lost = max(unmatched(drawn, plain), unmatched(plain, drawn))
        if lost > UNMATCHED:
            raise ps.Failure("at %d ms the row at y %d-%d is not drawn as %r: %d pixels of "
                             "ink match nothing within %d pixels (at most %d may)"
                             % (t, band[0], band[1], text.strip(), lost, REACH, UNMATCHED))


class _Rows(list):
    """The rows of a frame (ps.read_rows) with the frame they are read from."""

    def __init__(self, frame, colours):
        super().__init__(ps.read_rows(frame, colours))
        self.frame = frame


def check_text(events, screen, t):
    shown = [line for start, end, lines in events if start <= t < end for line in lines]
    for row in screen.rows:
        text = ps.row_text(row).strip()
        if text and text not in shown:
            raise ps.Failure("at %d ms the row %r is in no event on screen (%r)" % (t, text, shown))


def check_ass(smi, ass, keep=None):
    """Compares the two files' frames; returns the number of screens
    compared."""
    screens = ps.read_sami_screens(smi)
    chosen = [s for s in screens if s.end - s.start > 80]
    times = [(s.start + s.end) // 2 for s in chosen]
    colours = ps.palette(screens)
    if not any(ord(c) > 127 for s in chosen for row in s.rows for c in ps.row_text(row)):
        raise ps.Failure("no row compared has an accented letter")
    events = read_ass_events(ass)
    with ps.temporary_folder("libass") as folder:
        shutil.copy(smi, os.path.join(folder, "song.smi"))
        shutil.copy(ass, os.path.join(folder, "song.ass"))
        with open(os.path.join(folder, "plain.ass"), "w", encoding="utf-8") as f:
            f.write(plain_events(ass, chosen, times))
        sami_frames = render(folder, "song.smi", times)
        ass_frames = render(folder, "song.ass", times)
        plain_frames = render(folder, "plain.ass", times)
    places = ps.RowPlaces(0.3)
    for screen, t, sami, ass_frame, plain in zip(chosen, times, sami_frames, ass_frames,
                                                 plain_frames):
        if keep:
            for kind, frame in (("smi", sami), ("ass", ass_frame), ("plain", plain)):
                ps.write_png(frame, os.path.join(keep, "%s-%06d.png" % (kind, t)))
        ps.check_frame("the SAMI frame", ps.read_rows(sami, colours), screen, t)
        rows = _Rows(ass_frame, colours)
        ps.check_frame("the ASS frame", rows, screen, t, places)
        check_text(events, screen, t)
        check_letters(rows, _Rows(plain, ["#FFFFFF"]), screen, t)
    return len(chosen)


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--smi", required=True)
    parser.add_argument("--ass", required=True)
    parser.add_argument("--keep", help="a folder to write the frames to, as PNG")
    args = parser.parse_args()
    ps.require_tools("ffmpeg", "ffprobe")
    print("%d screens compared" % check_ass(args.smi, args.ass, args.keep))


if __name__ == "__main__":
    ps.main(test)
