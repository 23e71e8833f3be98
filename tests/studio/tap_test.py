#!/usr/bin/env python3
"""Tap timing in the studio page: a song without timing gets its page alone;
its media (a tone with a click at every syllable's start) plays at 0.75x,
the tap key goes down at each click and up 200 ms later; the exported label
track holds those times within one frame at 25 fps (40 ms), one undo takes
back exactly the last tap, and the program, reading the export as the
song's timing, writes the screens the page showed. The same export spoiled
by hand is the program's label-track error.

    tap_test.py --program PROGRAM
"""

import argparse
import os
import shutil

import studio_support as ss

CAPTION = "25\r\n&Un &deux &trois,\r\n&qua&tre cinq |&six\r\n"
SYLLABLES = ["Un", "deux", "trois,", "qua", "tre cinq", "six"]
CLICKS = [800, 1300, 1800, 2700, 3200, 3700]
HOLD_MS = 200
ONE_FRAME_MS = 40


def tap(browser, clicks):
    for start in clicks:
        # The clock read again before every tap: a media that stalls on a
        # busy machine moves no tap off its click.
        clock = ss.media_clock(browser)
        ss.at_media_time(clock, start)
        browser.key("k", "keyDown")
        ss.at_media_time(clock, start + HOLD_MS)
        browser.key("k", "keyUp")


def check_taps(labels, clicks):
    if len(labels) != len(clicks):
        raise ss.Failure("%d labels exported for %d taps: %s" % (len(labels), len(clicks), labels))
    for (start, end, text), click, syllable in zip(labels, clicks, SYLLABLES):
        if abs(start - click) > ONE_FRAME_MS or abs(end - (click + HOLD_MS)) > ONE_FRAME_MS:
            raise ss.Failure("tap at %d-%d ms exported as %d-%d" % (click, click + HOLD_MS, start, end))
        if text != syllable:
            raise ss.Failure("label %r for the syllable %r" % (text, syllable))


def smi_screens(path):
    """[(time, [colours of each row], [text of each row])] of the SAMI file."""
    return [(s.start, [ss.ps.colour_sequence(row) for row in s.rows],
             [" ".join(ss.ps.row_text(row).split()) for row in s.rows]) for s in ss.ps.read_sami_screens(path)]


def as_smi(screens):
    out = []
    for t, _, rows in screens:
        colours = [ss.ps.colour_sequence([p for p in row if p[0]]) for row in rows]
        out.append((t, colours, [" ".join("".join(p[0] for p in row).replace("\u00a0", " ").split()) for row in rows]))
    return out


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    ss.require()
    with ss.ps.temporary_folder("studio-tap") as folder:
        work = os.path.join(folder, "work")
        ss.write_song(work, "taps", CAPTION)
        page, console = ss.write_page(args.program, work, "taps")
        if "sans minutage" not in console:
            raise ss.Failure("no word of the missing timing on the console:\n" + console)
        media = os.path.join(folder, "taps.wav")
        ss.make_click_track(media, CLICKS, 5000)
        browser = ss.Browser(folder)
        try:
            browser.open(page)
            browser.pick_media(media)
            browser.wait("window.studio.state.mediaReady && window.studio.state.peaks", "the media and its waveform")
            browser.press("s")  # 1x to 0.75x
            if browser.js("return document.getElementById('media').playbackRate") != 0.75:
                raise ss.Failure("S did not slow the media to 0.75x")
            ss.play_from(browser, 300)
            tap(browser, CLICKS)
            browser.press(" ")
            browser.press("x")
            export = browser.downloaded("taps.labels.txt")
            labels = ss.read_labels(export)
            check_taps(labels, CLICKS)
            shown = ss.page_screens(browser)
            browser.press("z")
            browser.press("x")
            undone = ss.read_labels(browser.downloaded("taps.labels.txt"))
            if undone != labels[:-1]:
                raise ss.Failure("undo left %s of %s" % (undone, labels))
            browser.check_quiet("tapping")
        finally:
            browser.close()

        track = os.path.join(work, "entree", "taps.labels.txt")
        with open(track, "wb") as f:
            f.write(export)
        code, console = ss.run_program(args.program, work, "taps", ["--format", "smi"])
        if code != 0:
            raise ss.Failure("the program refused the export (%d):\n%s" % (code, console))
        written = smi_screens(os.path.join(work, "sortie", "taps.smi"))
        if written != as_smi(shown):
            raise ss.Failure("the page showed %s\nthe program wrote %s" % (as_smi(shown), written))

        with open(track, "r+", encoding="utf-8", newline="") as f:
            spoiled = f.read().replace("\t", " ", 1)
            f.seek(0)
            f.write(spoiled)
            f.truncate()
        code, console = ss.run_program(args.program, work, "taps", ["--format", "smi"])
        if code == 0 or "taps.labels.txt" not in console:
            raise ss.Failure("a spoiled export was taken (%d):\n%s" % (code, console))
        shutil.rmtree(work)
    print("%d taps exported within %d ms" % (len(CLICKS), ONE_FRAME_MS))


if __name__ == "__main__":
    ss.main(test)
