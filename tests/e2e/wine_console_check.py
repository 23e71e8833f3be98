#!/usr/bin/env python3
"""The Windows program at a real console: Wine's, on a pseudo-terminal.

The cross-built tests give the program pipes and files; this check types at
a console instead, so the key events, the console modes, the control
handler and the screen clear are exercised:
  wine_console_check.py WINE_RUN PROGRAM SAMPLE_FOLDER EXPECTED_OUTPUT
Run by scripts/run-windows-tests with WINEPREFIX set.
"""
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

wine_run, program, sample, expected_path = sys.argv[1:5]


def run(keys):
    """Types keys (each after a pause) in a copy of the sample folder;
    returns the exit code, the screen text without Wine's escape sequences
    and the folder."""
    folder = tempfile.mkdtemp(prefix="vorna-console-")
    folders.append(folder)
    work = os.path.join(folder, "sample")
    shutil.copytree(sample, work)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execv(wine_run, [wine_run, program])
    screen = b""

    def pump(seconds, until=None):
        nonlocal screen
        end = time.time() + seconds
        while time.time() < end and (until is None or until not in screen):
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    return
                if not data:
                    return
                screen += data

    pump(30, until=b">")  # the first prompt
    for key in keys:
        os.write(fd, key)
        pump(0.5)
    pump(10, until=b"\x00")  # until the program ends
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", screen).replace(b"\r\r\n", b"\r\n")
    return os.waitstatus_to_exitcode(status), text, work


failures = []
folders = []

# Typing with a correction and a key without a character (Up), then the
# final Enter: the sample's output, exit code 0.
code, text, work = run([b"demx", b"\x7f", b"o", b"\x1b[A", b"\r", b"\r"])
with open(expected_path, "rb") as f:
    expected = f.read()
with open(os.path.join(work, "sortie", "demo.smi"), "rb") as f:
    written = f.read()
if code != 0 or written != expected:
    failures.append(f"typed run: exit code {code}, output the same: {written == expected}")
if b"demx\x08" not in text or b"** Fichier \"smi\" genere" not in text:
    failures.append(f"typed run: screen {text[-300:]!r}")

# Ctrl-C while a line is typed: "^C", a line end, exit code 255.
code, text, work = run([b"de", b"\x03"])
if code != 255 or not text.endswith(b"de^C\r\n"):
    failures.append(f"Ctrl-C: exit code {code}, screen ends {text[-80:]!r}")

for folder in folders:
    shutil.rmtree(folder, ignore_errors=True)
for failure in failures:
    print("wine_console_check:", failure)
sys.exit(1 if failures else 0)
