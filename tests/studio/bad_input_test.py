#!/usr/bin/env python3
"""Bad input in the studio page: a media file the browser cannot decode
gives a clear message and keeps the timing; caption text with mark-up,
<script>, quotes and </ never runs as code; and the check of requests
catches a page that reaches for the network (a spoiled copy of a page).

    bad_input_test.py --program PROGRAM
"""

import argparse
import os

import studio_support as ss

HOSTILE = ("25\r\n&<script>window.ran = 1</script>a&b \"q\" 'r' &</script><b>c</b>"
           "&<img src=x onerror=\"window.ran = 2\">d\r\n&e&f\r\n")


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    ss.require()
    with ss.ps.temporary_folder("studio-bad") as folder:
        work = os.path.join(folder, "work")
        ss.write_song(work, "bad", HOSTILE, frames=[(10 * i, 10 * i + 8) for i in range(1, 8)])
        page, _ = ss.write_page(args.program, work, "bad")
        broken = os.path.join(folder, "broken.mp4")
        with open(broken, "wb") as f:
            f.write(os.urandom(20000))
        browser = ss.Browser(folder)
        try:
            browser.open(page)
            before = browser.js("return JSON.stringify(window.studio.state.entries)")
            browser.pick_media(broken)
            browser.wait("document.getElementById('message').classList.contains('error')",
                         "a message for the broken media")
            message = browser.js("return document.getElementById('message').textContent")
            if "broken.mp4" not in message:
                raise ss.Failure("the message for a broken media file: %r" % message)
            if browser.js("return JSON.stringify(window.studio.state.entries)") != before:
                raise ss.Failure("the timing changed with a broken media file")
            for t in (300, 450, 700):
                browser.js("window.studio.state.clockMs = arguments[0]", t)
                browser.js("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
            shown = browser.js("return document.getElementById('tap-line').textContent + '|' + "
                               "[...document.querySelectorAll('.row')].map(r => r.textContent).join('|')")
            made = browser.js("return [document.scripts.length, document.querySelectorAll('img, b').length]")
            if browser.js("return window.ran") is not None or made != [3, 0]:
                raise ss.Failure("caption text ran or made elements: %r" % shown)
            if "\"q\" 'r'" not in shown:
                raise ss.Failure("the quotes are not shown as text: %r" % shown)
            browser.read_logs()
            errors = [e["message"] for e in browser.console if e.get("level") == "SEVERE"
                      and "broken.mp4" not in e["message"]]
            if errors:
                raise ss.Failure("errors in the page's console: %s" % errors)

            with open(page, encoding="utf-8") as f:
                text = f.read()
            spoiled = os.path.join(folder, "spoiled.html")
            with open(spoiled, "w", encoding="utf-8") as f:
                f.write(text.replace("</body>", "<img src=\"http://127.0.0.1:9/x.png\"></body>"))
            browser.open(spoiled)
            try:
                browser.check_quiet("the spoiled page")
            except ss.Failure:
                pass
            else:
                raise ss.Failure("a page that reaches for the network passed the check")
        finally:
            browser.close()
    print("broken media told, hostile caption text shown as text")


if __name__ == "__main__":
    ss.main(test)
