#!/usr/bin/env python3
"""VLC shows the karaoke of a song's .ass and .srt files: under Xvfb, VLC
(as an unprivileged user: it refuses root) opens a black video with the
subtitle file, paused at a chosen time; the screen grabbed there shows, row
by row, the colours the .smi file gives that screen, and no row moves from
one screen to the next.

    vlc_test.py --smi SONG.smi --sub SONG.ass [--sub SONG.srt] [--keep DIR]

The video carries its frame number as a row of 16 black or white cells
along its top, so each grab says which frame VLC shows; the check is made
for that frame's time. A grab is taken once the frame number is in place
and two grabs in a row agree. VLC starts once per chosen time (its
--start-time is exact to the frame, where a seek while paused does not
repaint), at most TIMES times per file.
"""

import argparse
import ctypes
import ctypes.util
import os
import pwd
import shutil
import subprocess
import time

import player_support as ps

WIDTH, HEIGHT, RATE = 1280, 720, 25
CELL, CELLS, CODE_HEIGHT = 40, 16, 20  # the frame number's cells
TIMES = 8  # chosen times per file
SCREEN = "1600x900"


def make_video(path, seconds):
    """A black video whose every frame shows its number in binary along its
    top, lowest bit left. Its pictures are RGB (lossless FFV1): VLC blends
    the subtitles into the video's own pictures, and in 4:2:0 video thin
    coloured strokes fade towards white, as chroma is kept at half size."""
    code = ("geq=lum='16+219*mod(floor(N/pow(2,floor(X/%d))),2)':cb=128:cr=128,"
            "pad=%d:%d:0:0:black,format=bgr0" % (CELL, WIDTH, HEIGHT))
    result = ps.run(["ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                     "color=c=black:s=%dx%d:r=%d:d=%.2f" % (CELL * CELLS, CODE_HEIGHT, RATE,
                                                            seconds),
                     "-vf", code, "-c:v", "ffv1", "-y", path], 120)
    if result.returncode != 0:
        raise ps.Failure("FFmpeg making the video: %s" % result.stderr.decode(errors="replace"))


def frame_number(frame):
    """The number the video's top cells show, or None where the top is not
    the video (VLC's window not there yet)."""
    number = 0
    for cell in range(CELLS):
        value = max(frame.pixel(cell * CELL + CELL // 2, CODE_HEIGHT // 2))
        if 60 < value < 190:
            return None
        if value >= 190:
            number |= 1 << cell
    return number


class _XImage(ctypes.Structure):
    # The head of Xlib's XImage, up to the fields read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Display:
    """An Xvfb server on a display number it picks itself, white root
    window, for as long as the object lives; grabs read its screen through
    Xlib (VLC's own dependency), a few milliseconds each."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN + "x24",
             "-nolisten", "tcp", "-wr", "-noreset"], pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.process.wait(10)
            raise ps.Failure("Xvfb did not start")
        self.name = ":" + number
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_int]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.xlib.XOpenDisplay(self.name.encode())
        if not self.connection:
            self.close()
            raise ps.Failure("no connection to Xvfb on " + self.name)
        self.root = self.xlib.XDefaultRootWindow(self.connection)

    def grab(self):
        """The video's place on the screen (its window's at 0,0) as RGB."""
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        image = self.xlib.XGetImage(self.connection, self.root, 0, 0, WIDTH, HEIGHT,
                                    all_planes, z_pixmap)
        if not image:
            raise ps.Failure("XGetImage failed on " + self.name)
        head = image.contents
        if head.bits_per_pixel != 32 or head.byte_order != 0:
            raise ps.Failure("the screen is not 32-bit LSB-first: %d bits, byte order %d"
                             % (head.bits_per_pixel, head.byte_order))
        lines = ctypes.string_at(head.data, head.bytes_per_line * HEIGHT)
        # What XDestroyImage, a macro, does for an image of XGetImage.
        self.xlib.XFree(head.data)
        self.xlib.XFree(image)
        pixels = b"".join(lines[y * head.bytes_per_line:y * head.bytes_per_line + WIDTH * 4]
                          for y in range(HEIGHT))
        data = bytearray(WIDTH * HEIGHT * 3)
        data[0::3], data[1::3], data[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        return ps.Frame(WIDTH, HEIGHT, bytes(data))

    def close(self):
        if getattr(self, "connection", None):
            self.xlib.XCloseDisplay(self.connection)
            self.connection = None
        self.process.terminate()
        self.process.wait(10)


def as_player(folder):
    """What runs VLC as an unprivileged user, with its own HOME in folder:
    the Popen arguments and environment. VLC refuses to run as root, so
    under root it runs as nobody."""
    home = os.path.join(folder, "home")
    os.mkdir(home)
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8"}
    if os.geteuid() != 0:
        return {}, env
    nobody = pwd.getpwnam("nobody")
    os.chown(home, nobody.pw_uid, nobody.pw_gid)
    os.chmod(folder, 0o755)
    return {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}, env


def show_at(display, player, video, subtitle, seconds, rows, log_path):
    """Opens VLC paused at seconds and returns the grab of what it shows and
    the frame number in it. VLC paints the frame first and its subtitles
    some 0.2 s later: the grab is taken once the frame is in place and shows
    the number of rows expected, unchanged for 0.2 s, or else once it has
    not changed for 2 s."""
    identity, env = player
    args = ["vlc", "-I", "dummy", "--no-audio", "--vout=xcb_x11", "--no-video-title-show",
            "--no-embedded-video", "--no-osd", "--no-sub-autodetect-file", "--start-paused",
            "--start-time=%.3f" % seconds, "--sub-file=" + subtitle, video]
    log = open(log_path, "w")
    vlc = subprocess.Popen(args, env=dict(env, DISPLAY=display.name), stdin=subprocess.DEVNULL,
                           stdout=log, stderr=log, **identity)
    log.close()
    try:
        previous, since = None, None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if vlc.poll() is not None:
                raise ps.Failure("VLC ended (exit code %d) opening %s"
                                 % (vlc.returncode, subtitle))
            frame = display.grab()
            now = time.monotonic()
            number = frame_number(frame)
            # The window is black before the first picture: frame 0.
            if number is None or abs(number / RATE - seconds) >= 4 / RATE:
                previous = None
            elif previous is None or frame.data != previous.data:
                previous, since = frame, now
            else:
                shown = len(ps.merge_close_bands(ps.row_bands(frame, top=CODE_HEIGHT + 4), 3))
                if now - since >= (0.2 if shown == rows else 2.0):
                    return frame, number
            time.sleep(0.03)
        raise ps.Failure("VLC showed no still frame of %.3f s within 30 s" % seconds)
    finally:
        vlc.kill()  # it has nothing to save, and takes seconds to end on SIGTERM
        vlc.wait()


def chosen_screens(screens):
    """About TIMES screens long enough to land in, spread over the song, and
    the first of each kind of display (upper row, lower row, both, none)
    among them where the song has it."""
    long_enough = [s for s in screens if s.end - s.start >= 200]
    chosen = {}
    for screen in long_enough:
        chosen.setdefault(tuple(bool(row) for row in screen.rows), screen)
    chosen = set(chosen.values())
    for i in range(TIMES):
        if len(long_enough) > 1:
            chosen.add(long_enough[round(i * (len(long_enough) - 1) / (TIMES - 1))])
    return sorted(chosen, key=lambda s: s.start)


def check_file(display, player, video, subtitle, screens, colours, folder, keep):
    # VLC stacks a SubRip cue's lines by their letters' extents: a row sits
    # a few pixels higher over letters with descenders. Half a row is
    # allowed; a row that moves goes a whole one.
    places = ps.RowPlaces(0.5)
    name = os.path.basename(subtitle)
    chosen = chosen_screens(screens)
    for screen in chosen:
        wanted = (screen.start + screen.end) / 2
        log = os.path.join(folder, "vlc.log")
        rows = sum(1 for row in screen.rows if ps.colour_sequence(row))
        frame, number = show_at(display, player, video, subtitle, wanted / 1000, rows, log)
        if keep:
            ps.write_png(frame, os.path.join(keep, "%s-%06d.png" % (name, wanted)))
        t = number * 1000 / RATE
        if not screen.start <= t < screen.end:
            raise ps.Failure("%s: VLC shows %d ms for %d ms" % (name, t, wanted))
        rows = ps.read_rows(frame, colours, top=CODE_HEIGHT + 4)
        ps.check_frame("VLC with " + name, rows, screen, t, places)
    return len(chosen)


def check_subtitles(smi, subs, keep=None):
    """Shows each subtitle file in turn at the chosen screens; returns the
    number of grabs checked."""
    screens = ps.read_sami_screens(smi)
    colours = ps.palette(screens)
    grabs = 0
    with ps.temporary_folder("vlc") as folder:
        player = as_player(folder)
        video = os.path.join(folder, "blank.mkv")
        make_video(video, screens[-1].end / 1000 + 1)
        subtitles = []
        for sub in subs:
            subtitles.append(os.path.join(folder, os.path.basename(sub)))
            shutil.copy(sub, subtitles[-1])
        for path in subtitles + [video]:
            os.chmod(path, 0o644)  # for VLC's user, whatever the umask
        display = Display()
        try:
            for subtitle in subtitles:
                grabs += check_file(display, player, video, subtitle, screens, colours,
                                    folder, keep)
        finally:
            display.close()
    return grabs


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--smi", required=True)
    parser.add_argument("--sub", action="append", required=True)
    parser.add_argument("--keep", help="a folder to keep the grabs in")
    args = parser.parse_args()
    ps.require_tools("vlc", "Xvfb", "ffmpeg", "ffprobe")
    print("%d grabs checked" % check_subtitles(args.smi, args.sub, args.keep))


if __name__ == "__main__":
    ps.main(test)
