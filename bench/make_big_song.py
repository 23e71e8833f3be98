#!/usr/bin/env python3
"""Writes a large song into a working folder for the whole-program benchmark.

The folder receives standard.smi, color.ini, entree/NAME.txt (frame rate on
the first line, then the caption lines), entree/NAME.frm (one pair of frame
numbers per syllable, plus optional spare entries at the end), entree/NAME.int
and an empty sortie/. Every input line ends with CR LF; the colour marker is
the single byte 0xA7.

The song is made from a seeded generator, so one seed always gives the same
bytes, and the program's output and console transcript with them.

What the caption text holds, so that every kind of SYNC block is written:
  - caption lines of 1 to 2*avg-1 syllables (avg = syllables / lines), every
    line with at least one syllable, so one entry per syllable mark meets
    the frame table's limits: each caption line's look-ahead entry is the
    first entry of the line after it;
  - physical lines holding one to three caption lines cut by '|' (never
    more than 250 bytes), some with leading blanks, some preceded by a blank
    line;
  - "<intro>" lines now and then, served at the next gap;
  - colour switches: plain ones in a share of the lines, persistent ones
    ("+") in a smaller share, all to names that color.ini defines;
  - short silences inside lines, silences above the pause threshold (pause
    blocks), and silences between lines above the lead-in (clear and show
    blocks); otherwise the next line's appearance falls inside the line
    (previews and alternating rows).
"""

import argparse
import os
import random
import sys

CRLF = b"\r\n"
MARKER = b"\xa7"
FRAME_RATE = 25
LEAD_IN_MS = 500
PAUSE_MS = 400
COLOURS = 12

SYLLABLES = [
    "la", "li", "lo", "ma", "mi", "mon", "tra", "ven", "dor", "si", "ra",
    "chan", "ton", "bel", "ri", "vo", "que", "nu", "pa", "sol", "fa", "do",
    "re", "jour", "nuit", "ciel", "mer", "vent", "coeur", "ai", "mes", "tu",
]

TEMPLATE = [
    "<SAMI>",
    "<HEAD>",
    "<TITLE>Benchmark song</TITLE>",
    '<STYLE TYPE="text/css">',
    "<!--",
    "P { margin-left: 8pt; margin-right: 8pt; margin-bottom: 2pt; "
    "margin-top: 2pt;",
    "    text-align: center; font-size: 20pt; font-family: Arial, sans-serif;",
    "    font-weight: bold; color: #FFFFFF; background-color: #000000; }",
    ".KRCC { Name: Karaoke; lang: fr-FR; SAMIType: CC; }",
    "-->",
    "</STYLE>",
    "</HEAD>",
    "<BODY>",
]

INTRO = [
    "<SYNC Start=0><P Class=KRCC>Benchmark song",
    "  <br>(intro)",
    "",
    "\tinterlude",
]


def lines_bytes(lines):
    return b"".join(line.encode("latin-1") + CRLF for line in lines)


def syllable_counts(rng, lines, syllables):
    """Counts per caption line, each at least 1, summing to syllables."""
    if syllables < lines:
        sys.exit("need at least one syllable per caption line")
    avg = syllables / lines
    top = max(1, int(2 * avg) - 1)
    counts = [rng.randint(1, top) for _ in range(lines)]
    total = sum(counts)
    # Move the total onto the target one syllable at a time.
    while total != syllables:
        i = rng.randrange(lines)
        if total < syllables and counts[i] < 200:
            counts[i] += 1
            total += 1
        elif total > syllables and counts[i] > 1:
            counts[i] -= 1
            total -= 1
    return counts


def caption_line(rng, marks, colour_share, persistent_share):
    """One caption line: optional prefix, marks syllables, colour switches."""
    parts = []
    if rng.random() < 0.05:
        parts.append(b"Oh ")
    switch_at = rng.randrange(marks) if rng.random() < colour_share else -1
    persist_at = rng.randrange(marks) if rng.random() < persistent_share else -1
    for k in range(marks):
        if k == persist_at:
            name = "c%d" % rng.randint(1, COLOURS)
            parts.append(MARKER + b"+" + name.encode() + MARKER)
        if k == switch_at:
            name = "c%d" % rng.randint(1, COLOURS)
            parts.append(MARKER + name.encode() + MARKER)
        word_end = rng.random() < 0.4 or k == marks - 1
        text = rng.choice(SYLLABLES) + (" " if word_end and k < marks - 1 else "")
        parts.append(b"&" + text.encode())
    return b"".join(parts)


def write_song(folder, name, lines, syllables, seed, spare, colour_share,
               persistent_share, intro_every):
    rng = random.Random(seed)
    os.makedirs(os.path.join(folder, "entree"), exist_ok=True)
    os.makedirs(os.path.join(folder, "sortie"), exist_ok=True)

    with open(os.path.join(folder, "standard.smi"), "wb") as f:
        f.write(lines_bytes(TEMPLATE))

    colour_lines = ["%d" % LEAD_IN_MS, "%d" % PAUSE_MS]
    for c in range(1, COLOURS + 1):
        colour_lines += ["c%d" % c, "%02X%02X%02X" % (255 - c, 255, 255),
                         "FF%02X00" % (c * 16), "00%02XFF" % (c * 16)]
    colour_lines.append("End")
    with open(os.path.join(folder, "color.ini"), "wb") as f:
        f.write(lines_bytes(colour_lines))

    with open(os.path.join(folder, "entree", name + ".int"), "wb") as f:
        f.write(lines_bytes(INTRO))

    counts = syllable_counts(rng, lines, syllables)
    captions = [caption_line(rng, m, colour_share, persistent_share)
                for m in counts]

    # Physical lines: one to three caption lines each, at most 250 bytes.
    text = [str(FRAME_RATE).encode() + CRLF]
    i = 0
    physical = 0
    while i < len(captions):
        if physical > 0 and intro_every > 0 and physical % intro_every == 0:
            text.append(b"<intro>" + CRLF)
        elif physical > 0 and rng.random() < 0.02:
            text.append(CRLF)
        take = rng.randint(1, 3)
        joined = captions[i]
        i += 1
        while take > 1 and i < len(captions) and \
                len(joined) + 1 + len(captions[i]) <= 250:
            joined += b"|" + captions[i]
            i += 1
            take -= 1
        if len(joined) > 250:
            sys.exit("a caption line is longer than 250 bytes; fewer syllables")
        indent = b"  " if rng.random() < 0.05 else b""
        text.append(indent + joined + CRLF)
        physical += 1
    with open(os.path.join(folder, "entree", name + ".txt"), "wb") as f:
        f.write(b"".join(text))

    # Frames at 25 per second (40 ms): a syllable lasts 3 to 12 frames.
    frames = []
    frame = 50
    for m in counts:
        for k in range(m):
            length = rng.randint(3, 12)
            frames.append((frame, frame + length))
            frame += length
            if k < m - 1:
                # Inside a line: mostly short, sometimes a pause block.
                frame += 15 if rng.random() < 0.08 else rng.randint(1, 3)
        # Between lines: mostly inside the lead-in (no gap), sometimes a gap.
        frame += 40 if rng.random() < 0.15 else rng.randint(1, 10)
    for _ in range(spare):
        frames.append((frame, frame + 10))
        frame += 20
    with open(os.path.join(folder, "entree", name + ".frm"), "wb") as f:
        f.write(b"".join(b"%d %d" % pair + CRLF for pair in frames))

    return {"caption_lines": lines, "syllables": syllables,
            "physical_lines": physical, "frame_entries": len(frames),
            "caption_bytes": sum(len(t) for t in text)}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("folder", help="working folder to fill (created if missing)")
    p.add_argument("--name", default="bigsong", help="base name of the song")
    p.add_argument("--lines", type=int, default=20000, help="caption lines")
    p.add_argument("--syllables", type=int, default=100000, help="syllables")
    p.add_argument("--seed", type=int, default=6, help="generator seed")
    p.add_argument("--spare", type=int, default=1,
                   help="entries after the last syllable (1 gives the "
                        "spare-entry block)")
    p.add_argument("--colour-share", type=float, default=0.15,
                   help="share of caption lines with a colour switch")
    p.add_argument("--persistent-share", type=float, default=0.02,
                   help="share of caption lines with a persistent switch")
    p.add_argument("--intro-every", type=int, default=400,
                   help="an <intro> line before every N-th physical line "
                        "(0: none)")
    a = p.parse_args()
    if a.lines < 1:
        sys.exit("need at least one caption line")
    facts = write_song(a.folder, a.name, a.lines, a.syllables, a.seed, a.spare,
                       a.colour_share, a.persistent_share, a.intro_every)
    print(" ".join("%s=%d" % kv for kv in facts.items()))


if __name__ == "__main__":
    main()
