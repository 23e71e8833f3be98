#!/usr/bin/env python3
"""scripts/check-include-cycles on small trees: what it must refuse, and
what it must let pass. Usage: include_cycles_test.py CHECKER"""
import os
import subprocess
import sys
import tempfile

checker = sys.argv[1]

# Each case: its name, the tree (path -> the headers it includes), and
# whether the check passes.
CASES = [
    ('layers that point down', {
        'textio/a.h': [], 'textio/a.cc': ['textio/a.h'],
        'up/b.h': ['textio/a.h'], 'up/b.cc': ['up/b.h', 'textio/a.h'],
    }, True),
    ('two sources that include each other\'s header', {
        'textio/a.h': [], 'textio/a.cc': ['textio/a.h', 'textio/b.h'],
        'textio/b.h': [], 'textio/b.cc': ['textio/b.h', 'textio/a.h'],
    }, False),
    ('a platform source is its unit\'s', {
        'textio/a.h': [], 'textio/a_posix.cc': ['textio/a.h', 'textio/b.h'],
        'textio/b.h': [], 'textio/b.cc': ['textio/b.h', 'textio/a.h'],
    }, False),
    ('an internal header is its unit\'s', {
        'textio/a.h': [], 'textio/a_internal.h': ['textio/a.h'],
        'textio/a.cc': ['textio/a_internal.h'],
        'textio/b.h': [], 'textio/b.cc': ['textio/b.h', 'textio/a_internal.h'],
    }, True),
    ('a circle through a third unit', {
        'x/a.h': [], 'x/a.cc': ['x/b.h'], 'x/b.h': [], 'x/b.cc': ['x/c.h'],
        'x/c.h': [], 'x/c.cc': ['x/a.h'],
    }, False),
    ('headers that include each other', {
        'x/a.h': ['x/b.h'], 'x/b.h': ['x/a.h'],
    }, False),
    ('the text layer includes a floor above', {
        'textio/a.h': ['up/b.h'], 'up/b.h': [],
    }, False),
    ('the stops include a floor above', {
        'stops/s.cc': ['textio/a.h', 'up/b.h'], 'textio/a.h': [], 'up/b.h': [],
    }, False),
]

failures = 0
for name, tree, passes in CASES:
    with tempfile.TemporaryDirectory() as root:
        for path, includes in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.writelines('#include "%s"\n' % i for i in includes)
        run = subprocess.run([sys.executable, checker, '--strict', root],
                             capture_output=True, text=True)
        if (run.returncode == 0) != passes:
            failures += 1
            print('%s: expected %s, got exit %d: %s' %
                  (name, 'a pass' if passes else 'a refusal', run.returncode,
                   run.stdout.strip()))
sys.exit(1 if failures else 0)
