"""What the studio page's tests share: the program run to write a song's
page, a generated media file (a quiet tone with clicks at known times),
and a headless Chromium driven by Selenium (Debian's python3-selenium and
chromium-driver) that opens the page from disk, picks the media, sends keys
and pointer moves as a user does, and records every request the page makes.

A missing tool skips a test (exit code 77), except with CI=true, where it
fails: scripts/run-tests installs every one.
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "players"))
import player_support as ps  # noqa: E402

Failure = ps.Failure
main = ps.main
STAGE = "stage"
# The schemes of a page that works from disk; any other request fails a test.
# (chrome: is the browser's own pages, such as the tab it starts with.)
LOCAL_SCHEMES = ("file:", "blob:", "data:", "about:", "chrome:", "chrome-error:")


def require():
    """Chromium, its driver and Selenium, or the test ends as skipped (failed in CI)."""
    ps.require_tools("chromium", "chromedriver")
    try:
        import selenium  # noqa: F401
    except ImportError:
        if ps.in_ci():
            print("FAIL: missing: python3-selenium (CI must have it)", file=sys.stderr)
            sys.exit(1)
        print("SKIP: missing: python3-selenium", file=sys.stderr)
        sys.exit(ps.SKIP)


def run_program(program, work, name, args, input_text=None):
    """Runs the program in work on the song name; returns (exit code, console)."""
    stdin = (input_text if input_text is not None else "\r\n").encode()
    result = ps.run([os.path.abspath(program), *args, name], 120, cwd=work, input=stdin)
    return result.returncode, result.stdout.decode("utf-8", "replace") + \
        result.stderr.decode("utf-8", "replace")


def write_song(work, name, caption, frames=None, labels=None, colours=None):
    """A working folder of the sample's color.ini and standard.smi (or the
    given colour file) with one song: caption (bytes or str), frames (list
    of (first, last) frame pairs) and/or a label track's text."""
    here = os.path.dirname(os.path.abspath(__file__))
    examples = os.path.join(here, "..", "..", "examples")
    os.makedirs(os.path.join(work, "entree"), exist_ok=True)
    os.makedirs(os.path.join(work, "sortie"), exist_ok=True)
    for name_ in ("color.ini", "standard.smi"):
        shutil.copy(os.path.join(examples, name_), os.path.join(work, name_))
    if colours is not None:
        with open(os.path.join(work, "color.ini"), "w", newline="") as f:
            f.write(colours)
    data = caption if isinstance(caption, bytes) else caption.encode()
    with open(os.path.join(work, "entree", name + ".txt"), "wb") as f:
        f.write(data)
    if frames is not None:
        with open(os.path.join(work, "entree", name + ".frm"), "w", newline="") as f:
            f.write("".join("%d %d\r\n" % pair for pair in frames))
    if labels is not None:
        with open(os.path.join(work, "entree", name + ".labels.txt"), "w", newline="") as f:
            f.write(labels)


def make_click_track(path, clicks_ms, length_ms, rate=22050):
    """A WAV file: a quiet 220 Hz tone with a loud 4 ms click at each time."""
    samples = bytearray()
    click_at = set()
    for ms in clicks_ms:
        first = int(ms * rate / 1000)
        click_at.update(range(first, first + int(rate * 0.004)))
    for n in range(int(length_ms * rate / 1000)):
        value = 0.9 if n in click_at else 0.08 * math.sin(2 * math.pi * 220 * n / rate)
        samples += struct.pack("<h", int(value * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(samples))


class Browser:
    """A headless Chromium with one tab, driven by Selenium."""

    def __init__(self, folder, width=1280, height=1000):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for arg in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--mute-audio", "--hide-scrollbars",
                    "--autoplay-policy=no-user-gesture-required",
                    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                    "--disable-backgrounding-occluded-windows",
                    "--window-size=%d,%d" % (width, height),
                    "--user-data-dir=" + os.path.join(folder, "profile")):
            options.add_argument(arg)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
        self.downloads = os.path.join(folder, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads, "download.prompt_for_download": False})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.log = open(os.path.join(folder, "chromedriver.log"), "w")
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver"),
                                                       log_output=self.log), options=options)
        self.driver.set_script_timeout(60)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.requests = []
        self.console = []

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.log.close()

    def open(self, page):
        """Opens the page from disk and waits until it has started."""
        self.read_logs()
        self.requests = []
        started = time.monotonic()
        self.driver.get("file://" + os.path.abspath(page))
        self.wait("document.body.dataset.ready === 'true'", "the page to start")
        return time.monotonic() - started

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, what, seconds=30):
        deadline = time.monotonic() + seconds
        while True:
            try:
                if self.js("return !!(%s)" % condition):
                    return
            except Exception as error:  # a page still loading answers with an error
                if time.monotonic() > deadline:
                    raise Failure("waiting for %s: %s" % (what, error))
            if time.monotonic() > deadline:
                raise Failure("%s did not happen in %d s" % (what, seconds))
            time.sleep(0.02)

    def pick_media(self, path):
        """Picks the file in the page's file input, as the Open button does."""
        self.driver.find_element("id", "file").send_keys(os.path.abspath(path))

    def key(self, key, kind):
        """A key going down ("keyDown") or up ("keyUp"), as the keyboard sends it."""
        code = {"k": ("KeyK", 75), " ": ("Space", 32), "ArrowLeft": ("ArrowLeft", 37),
                "ArrowRight": ("ArrowRight", 39), "z": ("KeyZ", 90), "x": ("KeyX", 88),
                "e": ("KeyE", 69), "h": ("KeyH", 72), "l": ("KeyL", 76), "s": ("KeyS", 83)}[key]
        params = {"type": kind, "key": key, "code": code[0], "windowsVirtualKeyCode": code[1]}
        if len(key) == 1 and kind == "keyDown":
            params["text"] = key
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", params)

    def press(self, key, modifiers=0):
        """A key pressed and released; modifiers: 2 Ctrl, 8 Shift."""
        for kind in ("rawKeyDown" if len(key) > 1 else "keyDown", "keyUp"):
            code = {"ArrowLeft": 37, "ArrowRight": 39}.get(key, ord(key.upper()) if len(key) == 1 else 0)
            params = {"type": kind, "key": key, "windowsVirtualKeyCode": code, "modifiers": modifiers}
            if kind == "keyDown":
                params["text"] = key
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", params)

    def mouse(self, kind, x, y, buttons=0):
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": "left", "buttons": buttons, "clickCount": 1})

    def drag(self, start, end, steps=8):
        """A press at start, moves to end, a release there (page coordinates)."""
        self.mouse("mouseMoved", *start)
        self.mouse("mousePressed", *start, buttons=1)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i / steps
            y = start[1] + (end[1] - start[1]) * i / steps
            self.mouse("mouseMoved", x, y, buttons=1)
        self.mouse("mouseReleased", *end)

    def stage_frame(self, path):
        """The stage (the media and the karaoke's rows) as a Frame."""
        self.driver.find_element("id", STAGE).screenshot(path)
        return ps.read_picture(path)

    def read_logs(self):
        """Takes the console's and the network's log entries seen so far."""
        import json
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                self.requests.append(message["params"]["request"]["url"])
        self.console += self.driver.get_log("browser")

    def check_quiet(self, what):
        """No request left the computer and no script failed."""
        self.read_logs()
        remote = [url for url in self.requests if not url.startswith(LOCAL_SCHEMES)]
        if remote:
            raise Failure("%s: the page made network requests: %s" % (what, remote[:5]))
        errors = [e["message"] for e in self.console if e.get("level") == "SEVERE"]
        if errors:
            raise Failure("%s: errors in the page's console: %s" % (what, errors[:5]))

    def downloaded(self, name, seconds=20):
        """The bytes of a file the page saved, once it is whole."""
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + seconds
        while not os.path.isfile(path) or os.path.isfile(path + ".crdownload"):
            if time.monotonic() > deadline:
                raise Failure("no download %s; the folder holds %s" % (name, os.listdir(self.downloads)))
            time.sleep(0.05)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return data


def read_labels(data):
    """[(start ms, end ms, text)] of a label track's bytes."""
    labels = []
    for line in data.decode("utf-8").split("\r\n"):
        if line:
            start, end, text = line.split("\t")
            labels.append((round(float(start) * 1000), round(float(end) * 1000), text))
    return labels


def write_page(program, work, name, formats="html", extra=(), expect_code=0):
    """Runs the program on the song with --format formats; returns the path
    of sortie/NAME.html and the console."""
    code, console = run_program(program, work, name, ["--format", formats, *extra])
    if code != expect_code:
        raise Failure("the program ended with %d (not %d):\n%s" % (code, expect_code, console))
    return os.path.join(work, "sortie", name + ".html"), console


def page_screens(browser):
    """The page's screens, as the core made them: [(time, kind, rows)], a
    row a list of (text, "#RRGGBB") pieces, empty for an empty row; a piece
    without a colour of its own is drawn white."""
    screens = browser.js("""return window.studio.state.screens.map(s => [s.time, s.kind,
        s.rows.map(r => (r || []).map(p => [p.text, '#' + (p.colour || 'FFFFFF').toUpperCase()]))]);""")
    return [(t, kind, [[tuple(p) for p in row] for row in rows]) for t, kind, rows in screens]


def play_from(browser, ms):
    """Seeks to ms and plays; returns once the media's clock runs."""
    browser.js("window.studio.state.clockMs = 0; document.getElementById('media').currentTime = arguments[0] / 1000;", ms)
    browser.press(" ")
    browser.wait("!document.getElementById('media').paused && "
                 "document.getElementById('media').currentTime * 1000 > %d" % (ms + 30), "the media to play")


def media_clock(browser):
    """(wall clock, media ms, speed) read at once, to time keys by the media."""
    before = time.monotonic()
    ms, speed = browser.js("const m = document.getElementById('media'); return [m.currentTime * 1000, m.playbackRate];")
    after = time.monotonic()
    return (before + after) / 2, ms, speed


def at_media_time(clock, ms):
    """Waits until the media's clock reaches ms."""
    wall, media_ms, speed = clock
    target = wall + (ms - media_ms) / 1000 / speed
    while True:
        left = target - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.002))
