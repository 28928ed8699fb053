#!/usr/bin/env python3
"""The picture tools on a small case: scene-screenshots and run-strips each run once for
one scene into a folder of the test's own, and write the pictures they name, none flat.

    picture_tools_test.py --rampline PATH scene-screenshots|run-strips
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import not_flat, rendering_env  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENE = "CityStreet-Vertical"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rampline", required=True)
    ap.add_argument("tool", choices=["scene-screenshots", "run-strips"])
    args = ap.parse_args()
    out = tempfile.mkdtemp(prefix="rampline-picture-tools-")
    problems = []
    try:
        command = [os.path.join(ROOT, "tools", "screenshots", args.tool), out, "--rampline",
                   args.rampline, "--scene", SCENE]
        if args.tool == "run-strips":
            command += ["--seconds", "4"]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=600, env=rendering_env())
        if result.returncode != 0:
            problems.append("%s exited %d: %s" % (args.tool, result.returncode, result.stderr))
        written = sorted(os.listdir(out))
        if args.tool == "scene-screenshots":
            expected = ["%s-menu.png" % SCENE, "%s-run.png" % SCENE]
            if written != expected:
                problems.append("wrote %s, not %s" % (written, expected))
        else:
            # Four seconds after the bot starts hold two of every 120th frame.
            if len(written) != 2 or not all(name.startswith(SCENE + "-frame-") for name in written):
                problems.append("wrote %s, not two frames of %s" % (written, SCENE))
        problems += filter(None, (not_flat(os.path.join(out, name)) for name in written))
    finally:
        shutil.rmtree(out, ignore_errors=True)
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
