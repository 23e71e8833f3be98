#!/usr/bin/env python3
"""Fixing a song's timing in the studio page: an edge dragged on the strip
and a box nudged by the keyboard change the exported label track by exactly
what was done and nothing else; undo takes back the last fix; a reload keeps
the work (and, with work not exported, the page asks before it goes).

    fix_test.py --program PROGRAM
"""

import argparse
import os

import studio_support as ss

CAPTION = "25\r\n&Un &deux &trois,\r\n&qua&tre &cinq\r\n"
FRAMES = [(20, 30), (40, 50), (60, 70), (100, 110), (120, 130), (140, 150)]
DRAG_PX = 15  # at the page's first zoom, 10 ms a pixel


def exported(browser):
    browser.press("x")
    return [(s, e) for s, e, _ in ss.read_labels(browser.downloaded("fix.labels.txt"))]


def box_point(browser, index, part):
    """Where on the page the pointer takes a box's edge or its middle."""
    return browser.js("""
        const s = window.studio.state, e = s.entries[arguments[0]];
        const rect = document.getElementById('strip').getBoundingClientRect();
        const x = t => rect.left + (t - s.view.start) / s.view.msPerPx;
        const at = {start: x(e.s) + 1, end: x(e.f) - 1, box: (x(e.s) + x(e.f)) / 2}[arguments[1]];
        return [at, rect.top + 140, s.view.msPerPx];""", index, part)


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    ss.require()
    with ss.ps.temporary_folder("studio-fix") as folder:
        work = os.path.join(folder, "work")
        ss.write_song(work, "fix", CAPTION, frames=FRAMES)
        page, _ = ss.write_page(args.program, work, "fix")
        browser = ss.Browser(folder)
        try:
            browser.open(page)
            before = exported(browser)
            want = list(before)

            x, y, ms_per_px = box_point(browser, 1, "end")
            if ms_per_px != 10:
                raise ss.Failure("the strip starts at %s ms a pixel, not 10" % ms_per_px)
            browser.drag((x, y), (x + DRAG_PX, y))
            want[1] = (want[1][0], want[1][1] + DRAG_PX * 10)
            x, y, _ = box_point(browser, 4, "box")
            browser.mouse("mousePressed", x, y, buttons=1)
            browser.mouse("mouseReleased", x, y)
            for _ in range(3):
                browser.press("ArrowRight", modifiers=2)       # Ctrl: 10 ms
            browser.press("ArrowRight", modifiers=2 | 8)       # Ctrl+Shift: one frame
            browser.press("ArrowLeft", modifiers=2)
            want[4] = (want[4][0] + 60, want[4][1] + 60)
            if exported(browser) != want:
                raise ss.Failure("after the fixes %s, not %s (from %s)" % (exported(browser), want, before))

            browser.press("z")
            undone = list(want)
            undone[4] = (want[4][0] + 10, want[4][1] + 10)
            if exported(browser) != undone:
                raise ss.Failure("undo gave %s, not %s" % (exported(browser), undone))
            browser.press("ArrowLeft", modifiers=2)    # the fix undone made again, not exported
            # Work not exported: the page asks before it goes (WebDriver
            # itself accepts that question on a reload, so it is asked here).
            asks = "const e = new Event('beforeunload', {cancelable: true}); " \
                   "window.dispatchEvent(e); return e.defaultPrevented;"
            if not browser.js(asks):
                raise ss.Failure("the page lets work not exported go without a word")
            browser.driver.refresh()
            browser.wait("document.body.dataset.ready === 'true'", "the page to start again")
            if exported(browser) != want:
                raise ss.Failure("after a reload %s, not %s" % (exported(browser), want))
            if browser.js(asks):
                raise ss.Failure("the page asks before it goes with every fix exported")
            browser.check_quiet("fixing")
        finally:
            browser.close()
    print("drag +%d ms, nudge +60 ms, undo and reload kept" % (DRAG_PX * 10))


if __name__ == "__main__":
    ss.main(test)
