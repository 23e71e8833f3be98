#!/usr/bin/env python3
"""Aegisub opens a song's .k.ass file: under Xvfb, Debian's aegisub loads
the file given on its command line; no dialog but its main window, titled
with the file's name, may come up (an error, a question about the
character set), and a screenshot of its window is kept. Then a macro of
its own automation, run from the Automation menu, reads every event's
karaoke with Aegisub's own parser (the one its karaoke mode uses): the
syllables that have a text, event by event in time order, are as many as
the '&' of the caption lines. (Aegisub's karaoke mode shows the gaps, and
text before the first syllable, as syllables of their own, without text or
without time.)

    aegisub_test.py --ass SONG.k.ass --txt SONG.txt --shot SHOT.png

wxWidgets' debug build stops on assertions of Aegisub's own layout code
with a dialog titled like the program; the test goes on past them
("Continue"), as a user would.
"""

import argparse
import os
import re
import shutil
import subprocess
import time

import player_support as ps

SCREEN = (1280, 800)
PROGRAM = "aegisub-3.2"
TOOLS = (PROGRAM, "Xvfb", "xdotool", "xwininfo", "ffmpeg")
# Where Aegisub 3.2.2 draws its menu bar's "Automation" under Xvfb (no
# window manager: its window stands at 0,0).
AUTOMATION_MENU = (358, 12)

COUNT_MACRO = r"""
script_name = "Vorna syllable count"
script_description = "Writes each event's karaoke syllables to a file"
function vorna_count(subs, sel)
  local out = io.open(os.getenv("VORNA_AEGISUB_OUT") .. ".part", "w")
  for i = 1, #subs do
    local line = subs[i]
    if line.class == "dialogue" then
      local syllables = aegisub.parse_karaoke_data(line)
      -- Text before the event's first \k tag is a syllable of no time to
      -- Aegisub: the first one, unless a \k tag opens the text.
      local first = 1
      if not line.text:match("^{[^}]*\\[kK]") then first = 2 end
      local texts = 0
      for j = first, #syllables do
        if syllables[j].text_stripped ~= "" then texts = texts + 1 end
      end
      out:write(string.format("%d %d %d\n", line.start_time, texts, #syllables))
    end
  end
  out:close()
  os.rename(os.getenv("VORNA_AEGISUB_OUT") .. ".part", os.getenv("VORNA_AEGISUB_OUT"))
end
aegisub.register_macro(script_name, script_description, vorna_count)
"""


def start_display():
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
         "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        process.wait(10)
        raise ps.Failure("Xvfb did not start")
    return process, ":" + number


class Windows:
    """The top-level windows of a display that are on screen."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def shown(self):
        tree = ps.run(["xwininfo", "-root", "-children"], 10, env=self.env).stdout.decode(
            errors="replace")
        windows = []
        for match in re.finditer(r"^\s+(0x[0-9a-f]+) (\(has no name\)|\"(.*)\"):", tree, re.M):
            info = ps.run(["xwininfo", "-id", match.group(1)], 10, env=self.env).stdout.decode(
                errors="replace")
            if "IsViewable" not in info:
                continue
            geometry = [int(re.search(key + r":\s+(-?\d+)", info).group(1))
                        for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                    "Width", "Height")]
            windows.append((match.group(3) or "", geometry))
        return windows

    def click(self, x, y):
        ps.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], 10, env=self.env,
               check=True)


def is_assertion(window):
    name, (_, _, width, _) = window
    return name == PROGRAM and width > 300


def open_file(windows, ass, process, limit=40):
    """Waits until the main window shows the file, going on past assertion
    dialogs; any other dialog fails the test. Returns the main window."""
    title = os.path.basename(ass) + " - Aegisub"
    deadline = time.monotonic() + limit
    settled = None
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise ps.Failure("Aegisub ended with %d while opening %s" % (process.returncode, ass))
        shown = windows.shown()
        main = [w for w in shown if w[0].startswith(title)]
        others = [w for w in shown
                  if w[0] and not w[0].startswith(title) and not is_assertion(w)
                  and w[0] != PROGRAM and not w[0].endswith(" - Aegisub 3.2.2")]
        if others:
            return None, others
        for _, (x, y, width, height) in filter(is_assertion, shown):
            windows.click(x + width - 45, y + height - 20)  # "Continue"
            settled = None
        if main and not any(map(is_assertion, shown)):
            if settled is None:
                settled = time.monotonic()
            elif time.monotonic() - settled > 1.5:
                return main[0], []
        time.sleep(0.2)
    raise ps.Failure("Aegisub did not show %s within %d s (windows: %r)"
                     % (ass, limit, windows.shown()))


def screenshot(display, path):
    result = ps.run(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-video_size",
                     "%dx%d" % SCREEN, "-i", display, "-frames:v", "1", path], 30)
    if result.returncode != 0:
        raise ps.Failure("no screenshot: %s" % result.stderr.decode(errors="replace"))


def run_macro(windows, out, limit=20):
    """Opens the Automation menu and picks its last item, the macro."""
    before = {tuple(g) for _, g in windows.shown()}
    windows.click(*AUTOMATION_MENU)
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        menus = [g for _, g in windows.shown() if tuple(g) not in before]
        if menus:
            x, y, width, height = menus[0]
            windows.click(x + width // 4, y + height - 12)
            break
        time.sleep(0.2)
    while time.monotonic() < deadline:
        if os.path.exists(out):
            with open(out) as f:
                return [tuple(int(v) for v in line.split()) for line in f if line.strip()]
        time.sleep(0.2)
    raise ps.Failure("the macro wrote nothing within %d s" % limit)


def caption_marks(txt):
    """The '&' count of every caption line that has one, in order."""
    with open(txt, "rb") as f:
        lines = f.read().decode("utf-8", errors="replace").splitlines()[1:]
    counts = []
    for line in lines:
        if line.strip() == "<intro>":
            continue
        line = re.sub("\u00a7\\+?[^\u00a7]*\u00a7", "", line)
        counts += [part.count("&") for part in line.split("|") if "&" in part]
    return counts


def check(ass_path, txt, shot):
    """Opens ass_path in Aegisub; returns its events' syllables as the
    macro counts them, (start ms, with a text, all)."""
    expected = caption_marks(txt)
    with ps.temporary_folder("aegisub") as folder:
        home = os.path.join(folder, "home")
        autoload = os.path.join(home, ".aegisub", "automation", "autoload")
        os.makedirs(autoload)
        with open(os.path.join(autoload, "vorna_count.lua"), "w") as f:
            f.write(COUNT_MACRO)
        ass = os.path.join(folder, os.path.basename(ass_path))
        shutil.copy(ass_path, ass)
        out = os.path.join(folder, "syllables.txt")
        server, display = start_display()
        aegisub = None
        try:
            env = dict(os.environ, DISPLAY=display, HOME=home, VORNA_AEGISUB_OUT=out,
                       WXSUPPRESS_SIZER_FLAGS_CHECK="1")
            aegisub = subprocess.Popen([PROGRAM, ass], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, cwd=folder)
            windows = Windows(display)
            _, dialogs = open_file(windows, ass, aegisub)
            screenshot(display, shot)
            if dialogs:
                raise ps.Failure("Aegisub shows %s opening %s (screenshot: %s)"
                                 % (", ".join(repr(name) for name, _ in dialogs), ass_path,
                                    shot))
            events = run_macro(windows, out)
        finally:
            if aegisub is not None:
                aegisub.kill()
                aegisub.wait(10)
            server.terminate()
            server.wait(10)
    counted = [texts for _, texts, _ in sorted(events, key=lambda e: e[0]) if texts]
    if counted != expected:
        raise ps.Failure("Aegisub reads %r syllables with a text per event; the caption lines "
                         "have %r marks" % (counted, expected))
    return events


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ass", required=True)
    parser.add_argument("--txt", required=True)
    parser.add_argument("--shot", required=True, help="where the screenshot is kept")
    args = parser.parse_args()
    ps.require_tools(*TOOLS)
    events = sorted(check(args.ass, args.txt, args.shot))
    print("%d events; syllables with a text per line %r; Aegisub's syllables, gaps "
          "included: %r" % (len(events), [t for _, t, _ in events if t],
                            [a for _, _, a in events if a]))


if __name__ == "__main__":
    ps.main(test, limit=120)
