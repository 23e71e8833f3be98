"""What the player tests share: finding and running the players, the
song's screens read from its .smi file, and the colour runs of each row of
a rendered frame.

A frame is read as it is shown, without OCR: a row is a horizontal band of
lit pixels, and its colours are read column by column from the brightest
pixel of each column, named by the nearest colour the song uses. The tests
compare these colour sequences and the bands' places between players and
with what the .smi says.
"""

import html
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77  # the exit code CTest reads as a skipped test (SKIP_RETURN_CODE)


class Failure(Exception):
    """A check that failed; its text says what was expected and what was seen."""


def in_ci():
    return os.environ.get("CI", "").lower() in ("1", "true", "yes")


def require_tools(*tools):
    """Ends the test as skipped when a tool is missing, or as failed in CI,
    where every player must be there (scripts/run-tests installs them)."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if not missing:
        return
    what = "missing: " + ", ".join(missing)
    if in_ci():
        print("FAIL: " + what + " (CI must have every player)", file=sys.stderr)
        sys.exit(1)
    print("SKIP: " + what, file=sys.stderr)
    sys.exit(SKIP)


def run(args, timeout, **kw):
    """Runs a tool to its end within the timeout; returns the completed run."""
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        raise Failure("%s took more than %d s" % (args[0], timeout)) from None


def main(test, limit=170):
    """Runs test() and turns its outcome into the exit code; a test still
    running after limit seconds fails, its players ended on the way out
    (CTest's own timeout would kill it without a word)."""

    def too_long(signum, frame):
        raise Failure("the test ran for more than %d s" % limit)

    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(limit)
    try:
        test()
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("ok")


# --- The song's screens, from its .smi file ---------------------------------

class Screen:
    """What the display shows from start to end (ms): two rows, each a list
    of (text, "#RRGGBB") runs, empty for an empty row."""

    def __init__(self, start, rows):
        self.start = start
        self.end = None
        self.rows = rows

    def __repr__(self):
        return "Screen(%d-%s, %r)" % (self.start, self.end, self.rows)


_FONT = re.compile(r"<font\s+color\s*=\s*\"?#?([0-9A-Fa-f]{6})\"?\s*>", re.I)
_TAG = re.compile(r"<[^>]*>")


def _row_runs(row, default_colour):
    runs = []
    colours = [default_colour]
    pos = 0
    for tag in re.finditer(r"<[^>]*>", row):
        text = row[pos:tag.start()]
        if text:
            runs.append((text, colours[-1]))
        pos = tag.end()
        font = _FONT.fullmatch(tag.group(0))
        if font:
            colours.append("#" + font.group(1).upper())
        elif tag.group(0).lower().startswith("</font") and len(colours) > 1:
            colours.pop()
    if row[pos:]:
        runs.append((row[pos:], colours[-1]))
    cleaned = []
    for text, colour in runs:
        text = html.unescape(re.sub(r"\s+", " ", text))
        if text.strip() == "\\n":  # the empty-row placeholder
            continue
        cleaned.append((text, colour))
    if cleaned:
        cleaned[0] = (cleaned[0][0].lstrip(), cleaned[0][1])
        cleaned[-1] = (cleaned[-1][0].rstrip(), cleaned[-1][1])
    return [run for run in cleaned if run[0]]


def read_sami_screens(path, last_length=1000):
    """The screens of a .smi file, one per SYNC block, each to the next
    block's start; the last one lasts last_length ms."""
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8") if _is_utf8(data) else data.decode("cp1252")
    default = "#FFFFFF"
    style = re.search(r"\bP\s*\{[^}]*?[^-]color\s*:\s*#([0-9A-Fa-f]{6})", text)
    if style:
        default = "#" + style.group(1).upper()
    body = text[text.lower().find("<body"):]
    screens = []
    for block in re.split(r"(?i)(?=<sync\s)", body)[1:]:
        start = int(re.match(r"(?i)<sync\s+start\s*=\s*(\d+)", block).group(1))
        block = re.sub(r"(?i)</body>.*", "", block, flags=re.S)
        para = re.search(r"(?i)<p[^>]*>", block)
        content = block[para.end():] if para else ""
        rows = re.split(r"(?i)<br\s*/?>", content)
        rows = [_row_runs(row, default) for row in rows] + [[], []]
        screens.append(Screen(start, rows[:2]))
    for screen, following in zip(screens, screens[1:]):
        screen.end = following.start
    if screens:
        screens[-1].end = screens[-1].start + last_length
    return screens


def _is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def row_text(runs):
    return "".join(text for text, _ in runs)


def colour_sequence(runs):
    """The colours a row shows, in order: runs with something to see, and
    neighbours of one colour as one."""
    colours = []
    for text, colour in runs:
        if text.strip() and (not colours or colours[-1] != colour):
            colours.append(colour)
    return colours


def palette(screens):
    colours = {colour for screen in screens for row in screen.rows for _, colour in row}
    return sorted(colours)


# --- Frames -----------------------------------------------------------------

def rgb(hex_colour):
    value = int(hex_colour.lstrip("#"), 16)
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


class Frame:
    """An RGB picture, 3 bytes a pixel, row after row."""

    def __init__(self, width, height, data):
        assert len(data) == width * height * 3
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]


def read_picture(path, size=None):
    """A picture file FFmpeg reads (PNG) as a Frame; size (width, height)
    when known saves asking ffprobe."""
    if size is None:
        probe = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                     "stream=width,height", "-of", "csv=p=0", path], 30, check=True)
        size = tuple(int(v) for v in probe.stdout.decode().strip().split(",")[:2])
    raw = run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo",
               "-pix_fmt", "rgb24", "-"], 30, check=True).stdout
    if len(raw) != size[0] * size[1] * 3:
        raise Failure("%s is not a %dx%d picture" % (path, size[0], size[1]))
    return Frame(size[0], size[1], raw)


LIT = 96  # a channel above this is ink on the black video
_LIT_CHANNELS = bytes(0 if value <= LIT else 1 for value in range(256))


def row_bands(frame, top=0, bottom=None, min_ink=12):
    """The bands of lines holding ink, top to bottom, as (y0, y1) inclusive;
    a band ends at a line without ink, and bands with fewer than min_ink
    lit channels are noise."""
    bottom = frame.height if bottom is None else bottom
    bands = []
    start, ink = None, 0
    for y in range(top, bottom):
        row = frame.data[y * frame.width * 3:(y + 1) * frame.width * 3]
        count = len(row) - row.translate(_LIT_CHANNELS).count(0)
        if count:
            if start is None:
                start, ink = y, 0
            ink += count
        elif start is not None:
            if ink >= min_ink:
                bands.append((start, y - 1))
            start = None
    if start is not None and ink >= min_ink:
        bands.append((start, bottom - 1))
    return bands


def merge_close_bands(bands, gap):
    """Joins bands less than gap lines apart (an accent above its letters)."""
    merged = []
    for band in bands:
        if merged and band[0] - merged[-1][1] <= gap:
            merged[-1] = (merged[-1][0], band[1])
        else:
            merged.append(band)
    return merged


def band_runs(frame, band, colours, tolerance=64):
    """The colour runs of one band, left to right, as [colour, x0, x1].

    Each column is named by the colour among colours that one of its lit
    pixels comes nearest (within tolerance). A glyph's edge blends its
    colour with the black around it, so a white edge can pass for grey:
    the band is cut into glyphs (column ranges between unlit columns), and
    within a glyph a colour narrower than an eighth of the band's height
    counts only where it is the glyph's only colour."""
    targets = [(colour, rgb(colour)) for colour in colours]
    limit = tolerance * tolerance
    cache = {}

    def name(pixel):
        if pixel not in cache:
            best = None
            for colour, target in targets:
                distance = sum((a - b) ** 2 for a, b in zip(pixel, target))
                if distance <= limit and (best is None or distance < best[1]):
                    best = (colour, distance)
            cache[pixel] = best
        return cache[pixel]

    y0, y1 = band
    columns = []  # per column: None (unlit), "" (lit, no colour) or a colour
    for x in range(frame.width):
        lit, best = False, None
        for y in range(y0, y1 + 1):
            pixel = frame.pixel(x, y)
            if max(pixel) <= LIT:
                continue
            lit = True
            named = name(pixel)
            if named is not None and (best is None or named[1] < best[1]):
                best = named
        columns.append(None if not lit else best[0] if best else "")
    narrow = max(2, (y1 - y0 + 1) // 8)
    runs = []
    x = 0
    while x < len(columns):
        if columns[x] is None:
            x += 1
            continue
        end = x
        while end < len(columns) and columns[end] is not None:
            end += 1
        for run in _glyph_runs(columns, x, end, narrow):
            if runs and runs[-1][0] == run[0]:
                runs[-1][2] = run[2]
            else:
                runs.append(run)
        x = end
    return runs


def _glyph_runs(columns, start, end, narrow):
    runs = []
    for x in range(start, end):
        colour = columns[x]
        if not colour:
            continue
        if runs and runs[-1][0] == colour:
            runs[-1][2] = x
        else:
            runs.append([colour, x, x])
    wide = [run for run in runs if run[2] - run[1] + 1 >= narrow]
    if wide or not runs:
        return wide
    return [max(runs, key=lambda run: run[2] - run[1])]


def seen_colours(runs):
    return [run[0] for run in runs]


def describe(frame_rows):
    return "; ".join("%s at y %d-%d" % ("/".join(seen_colours(runs)) or "nothing", band[0],
                                         band[1]) for band, runs in frame_rows)


def read_rows(frame, colours, top=0, bottom=None, gap=3):
    """Every row of a frame: [(band, runs)], top to bottom."""
    bands = merge_close_bands(row_bands(frame, top, bottom), gap)
    return [(band, band_runs(frame, band, colours)) for band in bands]


def temporary_folder(prefix):
    return tempfile.TemporaryDirectory(prefix="vorna-" + prefix + "-")


def write_png(frame, path):
    """Writes a Frame as a PNG file (to look at a failing case)."""
    run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
         "%dx%d" % (frame.width, frame.height), "-i", "-", path], 30, input=frame.data,
        check=True)


class RowPlaces:
    """Where each row was first seen; a row that turns up a whole line away
    from there has moved. Letters with and without descenders or accents
    shift a band's centre by a fraction of its height, so the check allows
    share of the first band's height."""

    def __init__(self, share):
        self.share = share
        self.first = {}

    def check(self, index, band, t):
        centre = (band[0] + band[1]) / 2
        first_centre, first_t, height = self.first.setdefault(
            index, (centre, t, band[1] - band[0] + 1))
        if abs(centre - first_centre) > max(3, height * self.share):
            raise Failure("the %s row moves: centred at y %.1f at %d ms, at %.1f at %d ms"
                          % (("upper", "lower")[index], first_centre, first_t, centre, t))


def check_frame(kind, rows, screen, t, places=None):
    """The rows of a frame show the screen's colours, row by row; with
    places, each row is also where it was before."""
    expected = [colour_sequence(row) for row in screen.rows]
    wanted = [colours for colours in expected if colours]
    seen = [seen_colours(runs) for _, runs in rows]
    if seen != wanted:
        raise Failure("%s at %d ms shows %s; the screen is %s"
                      % (kind, t, describe(rows) or "nothing", wanted or "empty"))
    if places is not None:
        filled = [index for index, colours in enumerate(expected) if colours]
        for index, (band, _) in zip(filled, rows):
            places.check(index, band, t)
