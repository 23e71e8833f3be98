#!/usr/bin/env python3
"""libass, through FFmpeg's subtitles filter over a black video, shows the
.ass file as it shows the .smi file of the same song: at the middle of every
screen longer than 80 ms, each row of the ASS frame has the colours of the
SAMI frame in the same order, each ASS row keeps one place, and the events
on screen hold the rows' text, accents included.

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
    with open(path, encoding="utf-8-sig") as f:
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
    events = read_ass_events(ass)
    with ps.temporary_folder("libass") as folder:
        shutil.copy(smi, os.path.join(folder, "song.smi"))
        shutil.copy(ass, os.path.join(folder, "song.ass"))
        sami_frames = render(folder, "song.smi", times)
        ass_frames = render(folder, "song.ass", times)
    places = ps.RowPlaces(0.3)
    for screen, t, sami, ass_frame in zip(chosen, times, sami_frames, ass_frames):
        if keep:
            for kind, frame in (("smi", sami), ("ass", ass_frame)):
                ps.write_png(frame, os.path.join(keep, "%s-%06d.png" % (kind, t)))
        ps.check_frame("the SAMI frame", ps.read_rows(sami, colours), screen, t)
        ps.check_frame("the ASS frame", ps.read_rows(ass_frame, colours), screen, t, places)
        check_text(events, screen, t)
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
