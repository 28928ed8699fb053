#!/usr/bin/env python3
"""The README's commands, run as it writes them, checked against what it says they do.

Every command the README shows (in a code block or an inline code span) that starts with
`rampline`, `tools/`, `build/release/` or `make` is looked up below: it is run with the
program as built (`rampline` and `build/release/...` stand for the build tree's
programs, `tools/...` for the source tree's, given the build tree's program), in a
folder of its own and with a fresh data folder, and its exit status and output are checked; or it is named with the reason
it is not run here. A command the README gains without an entry here fails the test, so
the README's examples are the ones tested (those that run for minutes of simulated time
are given a smaller frame or stage count). The input-script examples run too, and every
program and tool answers --help and refuses an unknown option.

    readme_commands_test.py --rampline PATH --build-dir DIR [--source-dir DIR] commands|pictures
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import not_flat, rendering_env  # noqa: E402

SCENES = ["Miasteczko-przyciete", "CityStreet-Vertical", "OceanRCJ", "CyberpunkCity",
          "OceanScene", "CityStreet"]
ATTEMPT = re.compile(r"^attempt stage=\d+ scene=\S+ n=\d+ distance=[\d.]+ coins=\d+ "
                     r"obstacles=\d+ reward=\d+ cash=\d+ target=[01]$")
SCRIPT_LINE = re.compile(r"^ {4,}(\d+(?:\.\d+)?) (press|touch|key|pause|resume)\b.*$")


class World:
    """The programs, a working folder per command, and the problems found."""

    def __init__(self, args):
        self.rampline = os.path.abspath(args.rampline)
        self.build = os.path.abspath(args.build_dir)
        self.source = os.path.abspath(args.source_dir)
        self.scratch = tempfile.mkdtemp(prefix="rampline-readme-")
        self.problems = []
        self.count = 0

    def folder(self):
        self.count += 1
        path = os.path.join(self.scratch, "c%02d" % self.count)
        os.makedirs(os.path.join(path, "work"))
        return os.path.join(path, "work"), os.path.join(path, "data")

    def argv(self, command, data):
        """The README's command as this build runs it."""
        words = command.split()
        first = words[0]
        if first == "rampline":
            words[0] = self.rampline
            if "--data-dir" not in words:
                words += ["--data-dir", data]
        elif first.startswith("build/release/"):
            words[0] = os.path.join(self.build, first[len("build/release/"):])
            if first.endswith("/rampline"):
                words[0] = self.rampline
        elif first.startswith("tools/"):
            words[0] = os.path.join(self.source, first)
            # The tools look for the program `make run` builds; this one is the test's.
            if first in ("tools/balance-report", "tools/camera-view/camera-view-report"):
                words += ["--rampline", self.rampline]
        return words + SHORTER.get(command, [])

    def run(self, argv, cwd, timeout=300, renders=False):
        env = headless_env(rendering_env() if renders else os.environ)
        return subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=timeout, env=env)

    def fail(self, command, text):
        self.problems.append("`%s`: %s" % (command, text))


def headless_env(env):
    """`env` without a display: pictures are rendered offscreen, no window opens."""
    return {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


# --- what each command is said to do ---------------------------------------------------

def check_dump(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d" % result.returncode
    state = read_json(os.path.join(work, "state.json"))
    missing = [k for k in ("scene", "frame", "prefs", "level", "ui") if k not in state]
    if missing:
        return "the dump has no %s" % missing
    level = state["level"]
    counters = [k for k in ("_score", "_reward", "_coinsCollected", "_obstaclesPassed",
                            "_levelUp") if k not in level]
    if state["scene"] not in SCENES or level.get("phase") != "menu" or counters:
        return "ends in scene %s, phase %s (missing %s), not a course scene's menu" % (
            state["scene"], level.get("phase"), counters)
    if not any(entry["path"].startswith("LevelUI/Menu/") and entry["text"]
               for entry in state["ui"]):
        return "the dump lists no menu texts: %s" % state["ui"][:5]
    return ""


def check_shot(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr[-300:])
    return not_flat(os.path.join(work, "shot.png"))


def check_every(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr[-300:])
    names = sorted(os.listdir(os.path.join(work, "frames")))
    expected = ["frame-%06d.png" % f for f in range(60, 1201, 60)]
    if names != expected:
        return "wrote %s, not frame-000060.png to frame-001200.png" % names
    # The loading screen, then the game: never a black frame.
    problems = [not_flat(os.path.join(work, "frames", n)) for n in names]
    return "; ".join(p for p in problems if p)


def check_prefs_list(world, command, result, work, data):
    # A store with two keys of different types, listed sorted as KEY TYPE VALUE lines.
    for key, kind, value in (("StageId", "int", "3"), ("Language", "string", "German")):
        world.run([world.rampline, "prefs", "set", key, kind, value, "--data-dir", data], work)
    result = world.run(world.argv(command, data), work)
    if result.returncode != 0 or result.stdout != "Language string German\nStageId int 3\n":
        return "exit %d, printed %r" % (result.returncode, result.stdout)
    return ""


def check_bot(world, command, result, work, data):
    lines = result.stdout.splitlines()
    if result.returncode != 0 or not lines:
        return "exit %d, %d lines" % (result.returncode, len(lines))
    stray = [line for line in lines if not ATTEMPT.match(line)]
    if stray:
        return "standard output holds more than attempt lines: %s" % stray[:3]
    if not result.stderr:
        return "nothing on standard error: where did the log go?"
    return ""


def first_menu_scene(world, data, work):
    dump = os.path.join(work, "after.json")
    world.run([world.rampline, "--headless", "--frames", "300", "--data-dir", data,
               "--dump-state", dump], work)
    return read_json(dump)


def check_stage(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr)
    state = first_menu_scene(world, data, work)
    # Stage 4 is the normal level of the third scene of the cycle.
    if state["scene"] != "OceanRCJ" or state["level"].get("stage") != 4:
        return "the next start loads %s, stage %s" % (state["scene"], state["level"].get("stage"))
    return ""


def check_get_cash(world, command, result, work, data):
    if result.returncode != 1 or result.stdout:
        return "on a fresh store: exit %d, printed %r (absent: exit 1)" % (
            result.returncode, result.stdout)
    world.run([world.rampline, "prefs", "set", "Cash", "int", "250", "--data-dir", data], work)
    again = world.run(world.argv(command, data), work)
    if again.returncode != 0 or again.stdout != "250\n":
        return "after set: exit %d, printed %r" % (again.returncode, again.stdout)
    return ""


def check_language(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr)
    state = first_menu_scene(world, data, work)
    if state["settings"].get("activeLanguage") != "Arabic":
        return "the next start speaks %s" % state["settings"].get("activeLanguage")
    return ""


def check_log(world, command, result, work, data):
    if result.returncode != 0 or result.stdout:
        return "exit %d, standard output %r" % (result.returncode, result.stdout[:200])
    if "Starting localization with language identifier" not in result.stderr:
        return "no information line of the localization service: %s" % result.stderr[:300]
    if "IronSourceProvider ::" in result.stderr or "Initialize service of type" in result.stderr:
        return "lines below the error level from other code: %s" % result.stderr[:300]
    return ""


def check_balance(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr[-300:])
    if "# Campaign:" not in result.stdout or "# Upgrade sweep" not in result.stdout:
        return "no campaign and sweep: %s" % result.stdout[:300]
    if len(re.findall(r"^stage +\d+ \((normal|bonus)\)", result.stdout, re.M)) != 4:
        return "the campaign does not cover the 4 stages asked for"
    return ""


def check_plot(world, command, result, work, data):
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr[-300:])
    with open(os.path.join(work, "balance.svg"), encoding="utf-8") as f:
        svg = f.read()
    # The scene's every level from 0 to two past its winning one (8), in both cycles.
    if not svg.startswith("<svg") or ">CityStreet-Vertical<" not in svg or \
            svg.count("<circle") != 2 * 11 or "win 8" not in svg:
        return "the picture lacks the scene, its 22 points or its winning level"
    return ""


def check_courses(world, command, result, work, data):
    # Run into a folder of the test's own: the bare command rewrites the shipped content.
    result = world.run(world.argv(command, data) + [work], work)
    written = sorted(os.listdir(os.path.join(work, "scenes"))) if result.returncode == 0 else []
    if written != sorted(s + ".json" for s in SCENES):
        return "exit %d, wrote %s: %s" % (result.returncode, written, result.stderr[-300:])
    return ""


def check_camera(world, command, result, work, data):
    if result.returncode != 0 or "all runs" not in result.stdout:
        return "exit %d: %s" % (result.returncode, result.stdout[-300:] + result.stderr[-300:])
    return ""


def check_creatives(world, command, result, work, data):
    result = world.run(world.argv(command.replace("DIR", work), data), work)
    if result.returncode != 0 or not os.path.isfile(os.path.join(work, "queue.json")):
        return "exit %d, no queue.json: %s" % (result.returncode, result.stderr[-300:])
    if not os.listdir(os.path.join(work, "creatives")):
        return "no creatives"
    return ""


def served(world, argv, work, path):
    """Starts a development server, reads the address it prints, asks it for `path`."""
    server = subprocess.Popen(argv, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True)
    try:
        line = server.stdout.readline().strip()
        found = re.search(r"http://127\.0\.0\.1:\d+", line)
        if not found:
            return "printed %r, not its address" % line
        address = found.group(0)
        try:
            with urllib.request.urlopen(address + path, timeout=10) as answer:
                status = answer.status
        except urllib.error.HTTPError as error:
            status = error.code
        return "" if status < 500 else "answered %d" % status
    finally:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def check_promo_server(world, command, result, work, data):
    creatives = world.run([os.path.join(world.build, "tools/promo-server/promo-creatives"), work],
                          work)
    if creatives.returncode != 0:
        return "promo-creatives failed: %s" % creatives.stderr
    problem = served(world, world.argv(command.replace("DIR", work), data), work,
                     "/creatives/")
    if not problem and not os.path.exists(os.path.join(work, "requests.jsonl")):
        problem = "no request log"
    return problem


def check_impression_server(world, command, result, work, data):
    problem = served(world, world.argv(command, data), work, "/")
    if not problem and not os.path.exists(os.path.join(work, "req.jsonl")):
        problem = "no request log"
    return problem


# Commands that run for minutes of simulated time are run shorter here.
SHORTER = {
    "rampline --headless --autoplay": ["--frames", "4000"],
    "tools/balance-report": ["--stages", "4"],
    "tools/camera-view/camera-view-report": ["--frames", "1500"],
}

def record_in_window(world, command, work, data):
    """`command` (a --record run) in a window on a virtual display, ended after 240 frames,
    dumping the window's state to window.json."""
    argv = ["xvfb-run", "-a"] + world.argv(command, data) + [
        "--frames", "240", "--dump-state", os.path.join(work, "window.json")]
    return subprocess.run(argv, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=300, env=rendering_env())


def check_record(world, command, result, work, data):
    result = record_in_window(world, command, work, data)
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr[-300:])
    with open(os.path.join(work, "session.txt"), encoding="utf-8") as f:
        session = f.read()
    if "#@ seed" not in session or "#@ frames 240" not in session:
        return "session.txt has no header or length: %r" % session[:200]
    return ""


def check_replay(world, command, result, work, data):
    # The session replayed is one recorded in a window from a fresh folder.
    recorded = record_in_window(world, "rampline --record session.txt", work,
                                os.path.join(work, "recorded"))
    if recorded.returncode != 0:
        return "recording failed (%d): %s" % (recorded.returncode, recorded.stderr[-300:])
    result = world.run(world.argv(command, data), work)
    if result.returncode != 0:
        return "exit %d: %s" % (result.returncode, result.stderr[-300:])
    window, replay = (read_json(os.path.join(work, n)) for n in ("window.json", "replay.json"))
    for key in ("scene", "frame", "ui"):
        if window[key] != replay[key]:
            return "the replay's %s differs: %s, the window's %s" % (key, str(replay[key])[:120],
                                                                    str(window[key])[:120])
    if window["level"].get("phase") != replay["level"].get("phase"):
        return "the replay ends in phase %s, the window in %s" % (
            replay["level"].get("phase"), window["level"].get("phase"))
    return ""


# Checks that run the command themselves get no result (None) from the caller.
RUN_BY_CHECK = {check_prefs_list, check_courses, check_creatives, check_promo_server,
                check_impression_server, check_record, check_replay}

COMMANDS = {
    "rampline --headless --frames 300 --dump-state state.json": ("commands", check_dump),
    "rampline --frames 300 --screenshot shot.png": ("pictures", check_shot),
    "rampline --autoplay --frames 1200 --screenshot-every 60 frames": ("pictures", check_every),
    "rampline prefs list": ("commands", check_prefs_list),
    "rampline --headless --autoplay": ("commands", check_bot),
    "rampline prefs set StageId int 4": ("commands", check_stage),
    "rampline prefs get Cash": ("commands", check_get_cash),
    "rampline prefs set Language string Arabic": ("commands", check_language),
    "rampline --headless --frames 300 --log-level error --log-filter Talvane.Localization":
        ("commands", check_log),
    "tools/balance-report": ("commands", check_balance),
    "tools/balance-report --sweep-only --scene CityStreet-Vertical --plot balance.svg":
        ("commands", check_plot),
    "tools/course-content/make_courses.py": ("commands", check_courses),
    "tools/camera-view/camera-view-report": ("commands", check_camera),
    "build/release/tools/promo-server/promo-creatives DIR": ("commands", check_creatives),
    "build/release/tools/promo-server/promo-server --root DIR --log requests.jsonl":
        ("commands", check_promo_server),
    "build/release/tools/impression-server/impression-server --log req.jsonl":
        ("commands", check_impression_server),
    "rampline --record session.txt": ("pictures", check_record),
    "rampline --headless --input-script session.txt --data-dir fresh --dump-state replay.json":
        ("pictures", check_replay),
}
# Names of programs, not commands: each answers --help (below).
NAMES = {"rampline", "build/release/apps/rampline/rampline",
         "build/release/tools/promo-server/promo-server",
         "build/release/tools/impression-server/impression-server"}
NOT_RUN = {
    "make run": "plays until closed", "make test": "the whole suite, CI's own entry point",
    "make tools": "builds", "make bench": "builds and benchmarks", "make fuzz": "builds and fuzzes",
    "make fuzz-minimize": "builds and rewrites the kept corpus",
    "make deps": "installs packages as root",
    # A recorded session needs a window; the record-and-replay test records one offscreen
    # and replays it headless.
    "rampline --record session.txt": "records a window session",
    "rampline --headless --input-script session.txt --data-dir fresh --dump-state replay.json":
        "replays a recorded session",
    "rampline --headless --input-script FILE": "replays a recorded session",
    "tools/screenshots/scene-screenshots OUT_DIR": "picture_tools_scene-screenshots",
    "tools/screenshots/run-strips OUT_DIR": "picture_tools_run-strips",
    "rampline --headless --input-script FILE": "FILE stands for a script; the README's own run",
}


def readme_commands(text):
    """Every command the README shows, code blocks and inline spans, comments cut off."""
    found = []
    for line in text.splitlines():
        m = re.match(r"^ {4,}(\S.*)$", line)
        if m and m.group(1).startswith(("rampline ", "make ", "tools/", "build/")):
            found.append(m.group(1).split("  #")[0].strip())
    for m in re.finditer(r"`([^`]+)`", text):
        span = " ".join(m.group(1).split())
        if span.startswith(("rampline ", "make ", "tools/", "build/release/")) or span == "rampline":
            found.append(span)
    # The synopsis and bare folder names are not commands.
    return [c for c in dict.fromkeys(found) if "[" not in c and not c.endswith("/")]


def readme_scripts(text):
    """The input-script examples: runs of indented timed lines."""
    scripts, current = [], []
    for line in text.splitlines() + [""]:
        if SCRIPT_LINE.match(line):
            current.append(line.strip())
        elif current:
            scripts.append(current)
            current = []
    return scripts


def check_scripts(world, text):
    scripts = readme_scripts(text)
    if len(scripts) < 2:
        world.fail("input scripts", "found %d examples, expected the two" % len(scripts))
    for lines in scripts:
        work, data = world.folder()
        script = os.path.join(work, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        last = max(float(line.split()[0]) for line in lines)
        frames = int(last * 60) + 120
        dump = os.path.join(work, "state.json")
        result = world.run([world.rampline, "--headless", "--input-script", script, "--frames",
                            str(frames), "--data-dir", data, "--dump-state", dump], work)
        name = "script from %s" % lines[0]
        if result.returncode != 0 or "input script" in result.stderr:
            world.fail(name, "exit %d: %s" % (result.returncode,
                                             [l for l in result.stderr.splitlines()
                                              if "input script" in l][:3]))
            continue
        state = read_json(dump)
        presses = [line.split()[2] for line in lines if line.split()[1] == "press"]
        if "LevelUI/Menu/StartButton" in presses:
            # Pressed start and held to drive: the level runs and the car has gone some way.
            if state["level"].get("phase") == "menu" or state["level"].get("_score", 0) <= 0:
                world.fail(name, "the level did not start: phase %s, distance %s" % (
                    state["level"].get("phase"), state["level"].get("_score")))
        chosen = [p.rsplit("/", 1)[1] for p in presses if "/Language/Panel/List/" in p]
        if chosen and state["settings"].get("activeLanguage") != chosen[-1]:
            world.fail(name, "the language is %s, not %s" % (
                state["settings"].get("activeLanguage"), chosen[-1]))


def check_synopsis(world, text):
    """Every option of the README's synopsis is one the program's usage names."""
    block = re.search(r"^ {4}rampline \[--headless\].*?(?=\n\n)", text, re.M | re.S)
    usage = world.run([world.rampline, "--help"], world.scratch).stdout
    if not block:
        world.fail("synopsis", "the README shows no rampline synopsis")
        return
    for option in sorted(set(re.findall(r"--[a-z-]+", block.group(0)))):
        if option not in usage:
            world.fail("synopsis", "%s is not in rampline --help" % option)


def check_help(world):
    """Every program and tool answers --help (exit 0, usage on standard output) and refuses
    an option it does not know (exit 2), without touching the folder it runs in."""
    programs = [[world.rampline], [world.rampline, "prefs"]]
    programs += [[os.path.join(world.build, p)] for p in (
        "tools/promo-server/promo-server", "tools/promo-server/promo-creatives",
        "tools/impression-server/impression-server")]
    programs += [[os.path.join(world.source, p)] for p in (
        "tools/balance-report", "tools/camera-view/camera-view-report",
        "tools/screenshots/scene-screenshots", "tools/screenshots/run-strips", "tools/soak")]
    programs += [[sys.executable, os.path.join(world.source, p)] for p in (
        "tools/course-content/make_courses.py", "tools/ui-content/make_level_ui.py",
        "tools/ui-content/make_ui_sprites.py", "tools/gen-sounds/gen_sounds.py",
        "tools/localization/translations.py", "tools/render/make_demo_textures.py",
        "tools/screenshots/shrink_png.py", "tools/fonts/make_cjk_bold.py")]
    for program in programs:
        name = " ".join(os.path.basename(p) for p in program if p != sys.executable)
        work, data = world.folder()
        helped = world.run(program + ["--help"], work)
        if helped.returncode != 0 or "usage" not in helped.stdout.lower():
            world.fail(name + " --help", "exit %d, printed %r" % (helped.returncode,
                                                                 helped.stdout[:120]))
        refused = world.run(program + ["--no-such-option"], work)
        if refused.returncode != 2 or not refused.stderr:
            world.fail(name + " --no-such-option", "exit %d" % refused.returncode)
        if os.listdir(work):
            world.fail(name, "left %s in the folder it ran in" % os.listdir(work))


def check_start_figures(world, text):
    """The start section's frame counts, fresh and returning, within a tenth."""
    section = re.search(r"^## The start\n(.*?)(?=^## )", text, re.M | re.S)
    if not section:
        world.fail("start", "the README has no section on the start")
        return
    figures = [int(n) for n in re.findall(r"about (\d+) frames", section.group(1))]
    if len(figures) < 2:
        world.fail("start", "the start section names no fresh and returning frame counts")
        return

    def menu_frame(data):
        low, high = 0, 3600  # the menu is not up at `low`, is up at `high`
        while high - low > 5:
            middle = (low + high) // 2
            probe = tempfile.mkdtemp(dir=world.scratch)
            shutil.copytree(data, probe, dirs_exist_ok=True)
            dump = os.path.join(probe, "state.json")
            world.run([world.rampline, "--headless", "--frames", str(middle), "--data-dir",
                       probe, "--dump-state", dump], probe)
            if read_json(dump)["level"].get("phase") == "menu":
                high = middle
            else:
                low = middle
        return high

    _, fresh = world.folder()
    os.makedirs(fresh)
    _, returning = world.folder()
    world.run([world.rampline, "--headless", "--frames", "300", "--data-dir", returning],
              world.scratch)
    for said, data, who in ((figures[0], fresh, "fresh"), (figures[1], returning, "returning")):
        measured = menu_frame(data)
        if abs(measured - said) > max(30, said // 10):
            world.fail("start", "the README says about %d frames for a %s folder; measured %d"
                       % (said, who, measured))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rampline", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--source-dir", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    ap.add_argument("group", choices=["commands", "pictures"])
    args = ap.parse_args()
    world = World(args)
    try:
        with open(os.path.join(world.source, "README.md"), encoding="utf-8") as f:
            text = f.read()
        for command in readme_commands(text):
            if command in NOT_RUN or command in NAMES:
                continue  # the names are checked with every program's --help below
            if command not in COMMANDS:
                if args.group == "commands":
                    world.fail(command, "the README names it, this test does not know it")
                continue
            group, check = COMMANDS[command]
            if group != args.group:
                continue
            work, data = world.folder()
            result = None if check in RUN_BY_CHECK else world.run(
                world.argv(command, data), work, renders=group == "pictures")
            problem = check(world, command, result, work, data)
            print("%s `%s`" % ("FAIL" if problem else "ok  ", command))
            if problem:
                world.fail(command, problem)
        if args.group == "commands":
            check_scripts(world, text)
            check_synopsis(world, text)
            check_help(world)
            check_start_figures(world, text)
    finally:
        shutil.rmtree(world.scratch, ignore_errors=True)
    for problem in world.problems:
        print("FAIL: " + problem)
    return 1 if world.problems else 0


if __name__ == "__main__":
    sys.exit(main())
