#!/usr/bin/env python3
"""The studio page for every kind of song, opened from disk without a
request to the network and without an error: a song without timing (its
page alone), the sample, a Latin-1 song (its rows and syllables read as
Windows-1252), the benchmark's largest song (its load time reported), and
a song of 2,000 syllables played for a few seconds (its frames a second
reported, and a floor far below it checked).

    songs_test.py --program PROGRAM --source SOURCE_DIR
"""

import argparse
import os
import subprocess
import sys
import time

import studio_support as ss

LATIN1 = b"25\r\n&Fr\xe8&re &Jac&ques, \xa7c2\xa7&dor&mez-&vous ?\r\n"
LATIN1_COLOURS = "500\r\n400\r\nc1\r\nFFFFFF\r\nFFFF00\r\n00C0FF\r\nc2\r\nFF8080\r\nFF0000\r\n800000\r\nEnd\r\n"
SMOOTH_FLOOR = 20  # frames a second; the report shows the real figure


def state(browser, expression):
    return browser.js("const s = window.studio.state; return " + expression)


def big_song(source, folder, name, lines, syllables):
    work = os.path.join(folder, name)
    subprocess.run([sys.executable, os.path.join(source, "bench", "make_big_song.py"), work,
                    "--name", name, "--lines", str(lines), "--syllables", str(syllables)],
                   check=True, stdout=subprocess.DEVNULL)
    return work


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    ss.require()
    report = []
    with ss.ps.temporary_folder("studio-songs") as folder:
        browser = ss.Browser(folder)
        try:
            work = os.path.join(folder, "untimed")
            ss.write_song(work, "untimed", "&Un &deux\r\n&trois\r\n")
            page, _ = ss.write_page(args.program, work, "untimed")
            browser.open(page)
            if state(browser, "[s.entries.length, s.entries.filter(e => e).length, s.message.key]") != [3, 0, "noTiming"]:
                raise ss.Failure("the untimed song's page: %s" % state(browser, "[s.entries, s.message]"))
            browser.check_quiet("a song without timing")

            work = os.path.join(folder, "sample")
            ss.ps.run(["bash", os.path.join(args.source, "scripts", "copy-sample"), work], 60, check=True)
            page, _ = ss.write_page(args.program, work, "demo", "smi,html")
            browser.open(page)
            written = len(ss.ps.read_sami_screens(os.path.join(work, "sortie", "demo.smi")))
            if state(browser, "s.screens.length") != written:
                raise ss.Failure("the sample's page has %d screens, its .smi %d"
                                 % (state(browser, "s.screens.length"), written))
            browser.check_quiet("the sample")

            work = os.path.join(folder, "latin1")
            ss.write_song(work, "latin1", LATIN1, frames=[(10 * i, 10 * i + 8) for i in range(1, 8)],
                          colours=LATIN1_COLOURS)
            page, _ = ss.write_page(args.program, work, "latin1")
            browser.open(page)
            texts = state(browser, "s.song.syllables.map(x => x.text)")
            if texts[:2] != ["Frè", "re"]:
                raise ss.Failure("the Latin-1 song's syllables read %s" % texts)
            row = state(browser, "s.screens[s.screens.length - 1].rows.filter(r => r)"
                                 ".map(r => r.map(p => p.text).join(''))")
            if row != ["Frère Jacques, dormez-vous ?"]:
                raise ss.Failure("the Latin-1 song's last screen reads %s" % row)
            browser.check_quiet("a Latin-1 song")

            work = big_song(args.source, folder, "bigsong", 20000, 100000)
            page, _ = ss.write_page(args.program, work, "bigsong")
            seconds = browser.open(page)
            browser.wait("window.studio.state.screens.length > 0", "the largest song's screens", 60)
            report.append("the largest song (%d syllables, %.1f MB page): loaded in %.2f s (page %d ms)"
                          % (state(browser, "s.entries.length"), os.path.getsize(page) / 1e6,
                             seconds, state(browser, "s.loadMs")))
            browser.check_quiet("the largest song")

            work = big_song(args.source, folder, "smooth", 400, 2000)
            page, _ = ss.write_page(args.program, work, "smooth")
            browser.open(page)
            media = os.path.join(folder, "smooth.wav")
            ss.make_click_track(media, [], 8000, rate=8000)
            browser.pick_media(media)
            browser.wait("window.studio.state.mediaReady", "the media")
            browser.js("window.studio.state.fps.samples = []")
            ss.play_from(browser, 0)
            time.sleep(4.5)
            samples = state(browser, "s.fps.samples")
            if not samples or min(samples) < SMOOTH_FLOOR:
                raise ss.Failure("2,000 syllables played at %s frames a second" % samples)
            report.append("2,000 syllables playing: %s frames a second" % samples)
            browser.check_quiet("2,000 syllables")
        finally:
            browser.close()
    for line in report:
        print(line)


if __name__ == "__main__":
    ss.main(test)
