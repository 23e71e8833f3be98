#!/usr/bin/env python3
"""Headless Chromium shows the .vtt file of a song: a page with a <video>
of a black WebM and a <track> of the file, its video sought to the middle of
every screen longer than 80 ms; each screenshot shows, row by row, the
colours the .smi file gives that screen, and each row keeps one place. The
page has no CSS for the cues: the colours come from the file.

    chromium_test.py --smi SONG.smi --vtt SONG.vtt [--keep DIR]

The page is served over HTTP on 127.0.0.1 (a file:// page may not load its
track, and seeking needs a server that answers Range requests). Chromium is
driven through its DevTools protocol on a pipe (--remote-debugging-pipe):
no port, no WebSocket.
"""

import argparse
import base64
import http.server
import json
import os
import re
import select
import shutil
import subprocess
import threading
import time

import player_support as ps

WIDTH, HEIGHT = 1280, 720
CALL_TIMEOUT = 60  # seconds for one DevTools call, page scripts included

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>karaoke</title>
<style>html, body { margin: 0; background: #000; overflow: hidden; }
video { display: block; width: %dpx; height: %dpx; }</style></head>
<body><video id="video" muted preload="auto" src="blank.webm">
<track id="track" default kind="subtitles" srclang="fr" src="song.vtt"></video></body></html>
""" % (WIDTH, HEIGHT)

# READY resolves once the video and the track are loaded; SEEK once the
# frame after the seek is painted (two animation frames after "seeked").
READY = """new Promise((resolve, reject) => {
  const video = document.getElementById('video'), track = document.getElementById('track');
  let tries = 0;
  const wait = setInterval(() => {
    if (video.readyState >= 2 && track.readyState === 2) { clearInterval(wait); resolve(true); }
    else if (track.readyState === 3 || video.error) { clearInterval(wait); reject('load error'); }
    else if (++tries > 1200) {
      clearInterval(wait);
      reject('not loaded in 30 s: video ' + video.readyState + ', track ' + track.readyState);
    }
  }, 25);
})"""

SEEK = """new Promise((resolve, reject) => {
  const video = document.getElementById('video');
  const late = setTimeout(() => reject('no seek to ' + %(t).3f + ' in 20 s'), 20000);
  video.addEventListener('seeked', () => requestAnimationFrame(() => requestAnimationFrame(() => {
    clearTimeout(late);
    resolve(video.currentTime);
  })), {once: true});
  video.currentTime = %(t).3f;
})"""


class RangeHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the page's folder, answering Range requests as media need."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".vtt": "text/vtt", ".webm": "video/webm"})

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        wanted = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if not wanted or not os.path.isfile(path):
            return super().send_head()
        size = os.path.getsize(path)
        start = int(wanted.group(1))
        end = min(int(wanted.group(2)) if wanted.group(2) else size - 1, size - 1)
        if start > end:
            self.send_error(416)
            return None
        f = open(path, "rb")
        f.seek(start)
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.send_header("Content-Length", str(end - start + 1))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        return _Slice(f, end - start + 1)


class _Slice:
    """The part of a file a Range asks for, read as copyfile reads."""

    def __init__(self, f, length):
        self.f, self.left = f, length

    def read(self, size=-1):
        size = self.left if size < 0 else min(size, self.left)
        data = self.f.read(size)
        self.left -= len(data)
        return data

    def close(self):
        self.f.close()


class Server:
    def __init__(self, folder):
        handler = lambda *a, **kw: RangeHandler(*a, directory=folder, **kw)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True  # a request Chromium left does not hold the end
        self.httpd.block_on_close = False
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Chromium:
    """A headless Chromium with its DevTools protocol on fds 3 and 4."""

    def __init__(self, profile, log):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()

        def place_pipes():
            # Moved out of the way first: either end may already be 3 or 4.
            read_end, write_end = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(os.dup2(read_end, 100), 3)
            os.dup2(os.dup2(write_end, 101), 4)

        args = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                "--mute-audio", "--hide-scrollbars", "--window-size=%d,%d" % (WIDTH, HEIGHT),
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses root
        self.process = subprocess.Popen(args + ["about:blank"], preexec_fn=place_pipes,
                                        pass_fds=(3, 4), stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=log)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.pending = b""
        self.last_id = 0
        self.session = None

    def call(self, method, **params):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._receive(method)
            if reply.get("id") == self.last_id:
                if "error" in reply:
                    raise ps.Failure("Chromium %s: %s" % (method, reply["error"]))
                return reply["result"]

    def _receive(self, method):
        deadline = time.monotonic() + CALL_TIMEOUT
        while b"\0" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_chrome], [], [], left)[0]:
                raise ps.Failure("Chromium gave no answer to %s in %d s" % (method, CALL_TIMEOUT))
            data = os.read(self.from_chrome, 1 << 16)
            if not data:
                raise ps.Failure("Chromium ended (exit code %s)" % self.process.poll())
            self.pending += data
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def open_page(self, url):
        # The tab Chromium opened, in front: a tab in the background gets
        # no animation frames.
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next((t["targetId"] for t in targets if t["type"] == "page"), None)
        if page is None:
            page = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=page,
                                 flatten=True)["sessionId"]
        self.call("Page.bringToFront")
        self.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                  deviceScaleFactor=1, mobile=False)
        self.call("Page.navigate", url=url)
        # Page.navigate may answer while about:blank is still the document:
        # a script awaited there would wait for ever once the page replaces
        # it. So the page's own document is waited for, without a promise.
        deadline = time.monotonic() + 30
        while True:
            state = self.call("Runtime.evaluate", returnByValue=True,
                              expression="location.href + ' ' + document.readyState")
            state = state["result"].get("value")
            if state == url + " complete":
                return
            if time.monotonic() > deadline:
                raise ps.Failure("the page did not load in 30 s: %s" % state)
            time.sleep(0.05)

    def evaluate(self, expression, what):
        try:
            result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True,
                               returnByValue=True)
        except ps.Failure as failure:
            raise ps.Failure("%s: %s" % (what, failure)) from None
        if "exceptionDetails" in result:
            raise ps.Failure("page script: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png", optimizeForSpeed=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        for fd in (self.to_chrome, self.from_chrome):
            os.close(fd)
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def make_blank_webm(path, seconds):
    """A black WebM, small: the page scales it, and the cues are laid out on
    the <video> box."""
    result = ps.run(["ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                     "color=c=black:s=160x90:r=10:d=%.1f" % seconds, "-c:v", "libvpx",
                     "-deadline", "realtime", "-cpu-used", "8", "-y", path], 120)
    if result.returncode != 0:
        raise ps.Failure("FFmpeg making the WebM: %s" % result.stderr.decode(errors="replace"))


# CUES gives, for each cue of the track, its line setting, the text its
# fragment shows and the classes in it, as Chromium parsed them.
CUES = """Array.from(document.getElementById('track').track.cues).map(cue => {
  const fragment = cue.getCueAsHTML();
  return [cue.line, fragment.textContent,
          Array.from(fragment.querySelectorAll('[class]')).map(e => e.className).join(' ')];
})"""


def show_vtt(vtt, seconds, look):
    """Opens the page on the file (its video seconds long) and calls
    look(chromium, folder) once it is loaded."""
    with ps.temporary_folder("chromium") as folder:
        site = os.path.join(folder, "site")
        os.mkdir(site)
        with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
            f.write(PAGE)
        shutil.copy(vtt, os.path.join(site, "song.vtt"))
        make_blank_webm(os.path.join(site, "blank.webm"), seconds)
        server = Server(site)
        log = open(os.path.join(folder, "chromium.log"), "w")
        chromium = Chromium(os.path.join(folder, "profile"), log)
        try:
            chromium.open_page("http://127.0.0.1:%d/index.html" % server.port)
            chromium.evaluate(READY, "loading the page")
            look(chromium, folder)
        finally:
            chromium.close()
            server.close()
            log.close()


def seek_and_shoot(chromium, t, path):
    """The page's picture at t ms, as a Frame (also kept at path)."""
    chromium.evaluate(SEEK % {"t": t / 1000}, "seeking to %d ms" % t)
    chromium.screenshot(path)
    return ps.read_picture(path, (WIDTH, HEIGHT))


def check_vtt(smi, vtt, keep=None):
    """Shows the file at every screen; returns the number of screens
    compared."""
    screens = ps.read_sami_screens(smi)
    chosen = [s for s in screens if s.end - s.start > 80]
    colours = ps.palette(screens)
    show_vtt(vtt, screens[-1].end / 1000 + 1,
             lambda chromium, folder: check_screens(chromium, chosen, colours, folder, keep))
    return len(chosen)


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--smi", required=True)
    parser.add_argument("--vtt", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    ps.require_tools("chromium", "ffmpeg", "ffprobe")
    print("%d screens compared" % check_vtt(args.smi, args.vtt, args.keep))


def check_screens(chromium, chosen, colours, folder, keep):
    places = ps.RowPlaces(0.3)
    for screen in chosen:
        t = (screen.start + screen.end) // 2
        frame = seek_and_shoot(chromium, t, os.path.join(keep or folder, "vtt-%06d.png" % t))
        ps.check_frame("the page", ps.read_rows(frame, colours), screen, t, places)


if __name__ == "__main__":
    ps.main(test)
