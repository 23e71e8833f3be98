#!/usr/bin/env python3
"""The studio page shows the karaoke as the other formats do: the sample
song's page, opened from disk with a generated media file (a tone with a
click at every syllable's start), sought to the middle of every screen
longer than 80 ms, shows in each row the colours, left to right, that libass
draws for the .ass file of the same run at the same time; each row keeps
one place. The same page with its rows forced to one colour fails the
check.

    screens_test.py --program PROGRAM --source SOURCE_DIR [--keep DIR]
"""

import argparse
import os

import studio_support as ss
import libass_test

SEEK = """const done = arguments[arguments.length - 1];
const media = document.getElementById('media');
media.addEventListener('seeked', () => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), {once: true});
media.currentTime = arguments[0] / 1000;"""


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--keep", help="a folder to keep the frames in")
    args = parser.parse_args()
    ss.require()
    ss.ps.require_tools("ffmpeg")
    with ss.ps.temporary_folder("studio-screens") as folder:
        work = os.path.join(folder, "work")
        ss.ps.run(["bash", os.path.join(args.source, "scripts", "copy-sample"), work], 60, check=True)
        page, _ = ss.write_page(args.program, work, "demo", "smi,ass,html", ["--clear-after", "1500"])
        sortie = os.path.join(work, "sortie")
        screens = ss.ps.read_sami_screens(os.path.join(sortie, "demo.smi"))
        chosen = [s for s in screens if s.end - s.start > 80]
        times = [(s.start + s.end) // 2 for s in chosen]
        colours = ss.ps.palette(screens)
        ass_frames = libass_test.render(sortie, "demo.ass", times)
        media = os.path.join(folder, "demo.wav")
        ss.make_click_track(media, [s.start for s in screens], screens[-1].end + 2000)
        shots = args.keep or folder
        browser = ss.Browser(folder)
        try:
            browser.open(page)
            browser.pick_media(media)
            browser.wait("window.studio.state.mediaReady", "the media")
            places = ss.ps.RowPlaces(0.3)
            for t, ass_frame in zip(times, ass_frames):
                browser.driver.execute_async_script(SEEK, t)
                frame = browser.stage_frame(os.path.join(shots, "page-%06d.png" % t))
                rows = ss.ps.read_rows(frame, colours)
                ass_rows = ss.ps.read_rows(ass_frame, colours)
                seen = [ss.ps.seen_colours(runs) for _, runs in rows]
                wanted = [ss.ps.seen_colours(runs) for _, runs in ass_rows]
                if seen != wanted:
                    raise ss.Failure("at %d ms the page shows %s; libass draws %s"
                                     % (t, ss.ps.describe(rows) or "nothing",
                                        ss.ps.describe(ass_rows) or "nothing"))
                screen = chosen[times.index(t)]
                filled = [i for i, row in enumerate(screen.rows) if ss.ps.colour_sequence(row)]
                for index, (band, _) in zip(filled, rows):
                    places.check(index, band, t)
            browser.check_quiet("the sample")
            # The check sees a fault: the same page with its rows forced to
            # one colour no longer matches libass where a row has several.
            t, ass_frame = next((t, f) for t, f in zip(times, ass_frames)
                                if any(len(ss.ps.seen_colours(r)) > 1
                                       for _, r in ss.ps.read_rows(f, colours)))
            browser.js("const s = document.createElement('style');"
                       "s.textContent = '.row span { color: #FFFFFF !important; }';"
                       "document.head.append(s);")
            browser.driver.execute_async_script(SEEK, t)
            frame = browser.stage_frame(os.path.join(shots, "spoiled-%06d.png" % t))
            if [ss.ps.seen_colours(r) for _, r in ss.ps.read_rows(frame, colours)] == \
                    [ss.ps.seen_colours(r) for _, r in ss.ps.read_rows(ass_frame, colours)]:
                raise ss.Failure("rows of one colour passed the check at %d ms" % t)
        finally:
            browser.close()
    print("%d screens compared with libass" % len(times))


if __name__ == "__main__":
    ss.main(test)
