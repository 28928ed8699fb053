"""What the picture tools share: the program, a data folder that has answered the
privacy popup, and the frame at which a short run reaches what a picture is to show.

A headless run (no renderer) and an offscreen one advance the same simulated 1/60 s a
frame from the same seed and data, so the frame found headless is the frame shown."""
import json
import os
import shutil
import subprocess
import tempfile

SCENES = ["Miasteczko-przyciete", "CityStreet-Vertical", "OceanRCJ", "CyberpunkCity",
          "OceanScene", "CityStreet"]
UPGRADES_TO_WIN = [12, 8, 10, 8, 18, 24]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The longest a start may take before a tool gives up on reaching the scene.
MAX_START_FRAMES = 60 * 40
PROBE_STEP = 15


def default_binary():
    """The program `make run` builds, else the development build."""
    for build in ("build/release", "build/dev"):
        path = os.path.join(ROOT, build, "apps/rampline/rampline")
        if os.path.exists(path):
            return path
    return os.path.join(ROOT, "build/release/apps/rampline/rampline")


def check_binary(parser, binary):
    if not os.path.exists(binary) and not shutil.which(binary):
        parser.error("no rampline program at %s (make build, or pass --rampline)" % binary)


# The screen size of every run of the game ("WxH", as --window takes it); None keeps the
# program's portrait default.
WINDOW = None


def run(binary, args, data_dir):
    if WINDOW and args and args[0] != "prefs":
        args = [*args, "--window", WINDOW]
    # Offscreen even where a display exists: no window opens.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([binary, *args, "--data-dir", data_dir], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env)
    if result.returncode != 0:
        raise RuntimeError("%s %s failed (%d): %s" % (binary, " ".join(args), result.returncode,
                                                    result.stderr.strip()[-400:]))
    return result.stdout


def prepared_data_dir(binary, stage, levels):
    """A new data folder that has accepted the privacy popup (a short headless start, in
    which the stand-in accepts by itself), at `stage` with tyres and power at `levels`."""
    data = tempfile.mkdtemp(prefix="rampline-shots-")
    for _ in range(4):
        run(binary, ["--headless", "--frames", "240"], data)
        if run(binary, ["prefs", "get", "consent_status_PrivacyPolicy"], data).strip() == "1":
            break
    else:
        raise RuntimeError("the privacy popup was not accepted in %s" % data)
    run(binary, ["prefs", "set", "StageId", "int", str(stage)], data)
    for key in ("TiresLevel", "PowerLevel"):
        run(binary, ["prefs", "set", key, "int", str(levels)], data)
    return data


def copy_of(data):
    copy = tempfile.mkdtemp(prefix="rampline-shots-")
    shutil.copytree(data, copy, dirs_exist_ok=True)
    return copy


def shows(binary, data, frames, scene, phase, autoplay):
    """Whether a headless run of `frames` frames from a copy of `data` ends on `scene` with
    its level in `phase`."""
    probe = copy_of(data)
    try:
        dump = os.path.join(probe, "dump.json")
        run(binary, ["--headless", "--seed", "7", "--frames", str(frames), "--dump-state", dump]
            + (["--autoplay"] if autoplay else []), probe)
        with open(dump, encoding="utf-8") as f:
            state = json.load(f)
    finally:
        shutil.rmtree(probe, ignore_errors=True)
    return state["scene"] == scene and state["level"].get("phase") == phase


def first_frame(binary, data, scene, phase, autoplay):
    """The first frame (to PROBE_STEP) at which a run from `data` shows `scene` with its
    level in `phase`: found in coarse steps, then in fine ones below the first hit."""
    coarse = 4 * PROBE_STEP
    for frames in range(coarse, MAX_START_FRAMES + 1, coarse):
        if shows(binary, data, frames, scene, phase, autoplay):
            for earlier in range(frames - coarse + PROBE_STEP, frames, PROBE_STEP):
                if shows(binary, data, earlier, scene, phase, autoplay):
                    return earlier
            return frames
    raise RuntimeError("%s did not reach %s/%s within %d frames" % (binary, scene, phase,
                                                                   MAX_START_FRAMES))
