#!/usr/bin/env python3
"""Writes the six course scenes and their shared course templates.

The courses are laid out in numbers here (ramp profiles, obstacle rows, target
distances), so that retuning a course is a change of one figure and a rerun:

    tools/course-content/make_courses.py [CONTENT_DIR]

Scenes go to CONTENT_DIR/scenes, templates to CONTENT_DIR/templates/course and sky
materials to CONTENT_DIR/materials/sky. Everything is built from the engine's
primitive shapes.
"""
import argparse
import json
import math
import os
import sys

_ARGS = argparse.ArgumentParser(description=__doc__.splitlines()[0])
_ARGS.add_argument("content", nargs="?", help="content folder (default: the repository's)",
                   default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                        "content"))
CONTENT = _ARGS.parse_args().content

# ---------------------------------------------------------------------------
# Tuning: where each normal level's end target stands, measured from where the
# distance count starts (see tools/balance-report for the figures behind them).
TARGET = {
    "Miasteczko-przyciete": 205.0,
    "CityStreet": 330.0,
    "CityStreet-Vertical": 90.0,
    "CyberpunkCity": 120.0,
}
if os.environ.get("TARGETS"):  # tuning runs: "Scene=distance,..."
    TARGET.update({k: float(v) for k, v in (kv.split("=") for kv in os.environ["TARGETS"].split(","))})
# The horizontal courses: start-ramp (kicker) height and run-up length; the end
# target sits on the builder's end ramp.
KICKER = {
    "OceanRCJ": {"height": 5.0, "length": 40.0, "runup": 95.0},
    "OceanScene": {"height": 3.0, "length": 34.0, "runup": 95.0},
}
# The horizontal courses: spacing of the obstacles the builder lays out (its
# `targetOffset`); the end ramp and its target follow the last obstacle.
SPACING = {"OceanRCJ": 10.64, "OceanScene": 15.4}
if os.environ.get("SPACING"):  # tuning runs: "Scene=spacing,..."
    SPACING.update({k: float(v) for k, v in (kv.split("=") for kv in os.environ["SPACING"].split(","))})
OBSTACLES = {"Miasteczko-przyciete": 9, "CityStreet-Vertical": 10, "OceanRCJ": 14,
             "CyberpunkCity": 9, "OceanScene": 9, "CityStreet": 9}
CAR_COUNT = {"Miasteczko-przyciete": 3, "CityStreet-Vertical": 3, "OceanRCJ": 4,
             "CyberpunkCity": 3, "OceanScene": 4, "CityStreet": 4}


def r(v):
    return round(v, 3)


def vec(*v):
    return [r(x) for x in v]


def write(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------------------
# Building blocks

def shape(name, primitive, pos, scale, color, rot=None, emission=None, transparent=False):
    mat = {"color": color}
    if emission:
        mat["emissionColor"] = emission
    if transparent:
        mat["transparent"] = True
    o = {"name": name, "position": vec(*pos), "scale": vec(*scale),
         "components": [{"type": "MeshFilter", "primitive": primitive},
                        {"type": "MeshRenderer", "material": mat}]}
    if rot:
        o["rotation"] = vec(*rot)
    return o


def solid(o):
    """A shape with a box collider the size of its box."""
    o["components"].append({"type": "BoxCollider"})
    return o


def trigger(name, pos, size, components, tag=None, children=None):
    o = {"name": name, "position": vec(*pos),
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": vec(*size)}] + components}
    if tag:
        o["tag"] = tag
    if children:
        o["children"] = children
    return o


def profile_mesh(points, width):
    """A surface extruded along x from a (z, y) polyline: vertices and triangles."""
    verts, tris = [], []
    for z, y in points:
        verts.append(vec(-width / 2, y, z))
        verts.append(vec(width / 2, y, z))
    for i in range(len(points) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        tris += [a, c, b, b, c, d]
    return verts, tris


def profile_visual(points, width, color, thickness=0.6):
    """Boxes along the polyline, each lying on its segment."""
    parts = []
    for i in range(len(points) - 1):
        (z0, y0), (z1, y1) = points[i], points[i + 1]
        length = math.hypot(z1 - z0, y1 - y0)
        # A box's +z end goes down under a positive x rotation.
        angle = math.degrees(math.atan2(-(y1 - y0), (z1 - z0)))
        nz, ny = -(y1 - y0) / length, (z1 - z0) / length  # normal of the segment
        if ny < 0:
            nz, ny = -nz, -ny
        cz = (z0 + z1) / 2 - nz * thickness / 2
        cy = (y0 + y1) / 2 - ny * thickness / 2
        parts.append(shape("Segment%d" % i, "Box", (0, cy, cz), (width, thickness, length + 0.05),
                           color, rot=(angle, 0, 0)))
    return parts


def arc_profile(start, heading_deg, pieces):
    """(z, y) points from `start`, heading along -z at `heading_deg` above the level;
    each piece is (length, turn in degrees over it), split in 1 m steps."""
    z, y = start
    h = heading_deg
    pts = [(z, y)]
    for length, turn in pieces:
        steps = max(1, int(math.ceil(length)))
        for _ in range(steps):
            h += turn / steps
            ds = length / steps
            z -= math.cos(math.radians(h)) * ds
            y += math.sin(math.radians(h)) * ds
            pts.append((z, y))
    return pts


# ---------------------------------------------------------------------------
# Shared templates

def coin(pos):
    return {"name": "Coin", "position": vec(*pos), "rotation": [90, 0, 0],
            "components": [{"type": "CoinScript"},
                           {"type": "SphereCollider", "isTrigger": True, "radius": 1.6}],
            "children": [shape("Face", "Cylinder", (0, 0, 0), (1.2, 0.12, 1.2), "#FFC82E",
                               emission="#6A4A00")]}


def unlock_marker(name, car_id, last, pos, size=(10, 30, 3), lift=0.0):
    w, h, d = size
    return {
        "name": name, "position": vec(*pos),
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": vec(w, h, d),
                        "center": vec(0, lift + h / 2, 0)},
                       {"type": "NewCarUnlockScript", "CarId": car_id, "isLastUnlock": last}],
        "children": [
            shape("Glass", "Box", (0, 3, 0), (6, 6, 0.6), [0.6, 0.85, 1.0, 0.35], transparent=True),
            shape("Text", "Box", (0, 7, 0), (5, 1.4, 0.3), "#1E2A78", emission="#3050F0"),
            shape("NEXT_CAR", "Wedge", (0, 9, 0), (1.5, 1.5, 1.5), "#FFD23A", rot=(0, 0, 180),
                  emission="#805A00"),
            {"name": "Fireworks", "active": False, "position": [0, 6, 0], "rotation": [-90, 0, 0],
             "components": [
                 {"type": "ParticleSystem", "rateOverTime": 80, "startLifetime": 1.4,
                  "startSpeed": 9, "startSize": 0.4, "endSize": 0.1, "coneAngle": 40,
                  "gravityModifier": 0.6, "startColor": [1, 0.8, 0.2, 1],
                  "endColor": [1, 0.2, 0.6, 0], "material": "materials/DemoSpark"},
                 {"type": "FireworksSoundEffect"}]}]}


def obstacle_gate(name, tag, width=12.0, height=5.0, color="#D8462E", trigger_height=60.0):
    """A gate the car flies over or through; its score trigger reaches high above it."""
    return {
        "name": name,
        "children": [
            shape("PostL", "Box", (-width / 2, height / 2, 0), (0.8, height, 0.8), color),
            shape("PostR", "Box", (width / 2, height / 2, 0), (0.8, height, 0.8), color),
            shape("Beam", "Box", (0, height, 0), (width + 0.8, 0.8, 0.8), "#F4F4F4"),
            trigger("Trigger", (0, trigger_height / 2, 0), (width * 2.5, trigger_height, 4.0),
                    [{"type": "ObstacleScript"}], tag=tag)]}


def across_x(gate):
    """The gate with its parts swapped from along x to along z: the horizontal builder
    turns its copies by 90 degrees, so they are authored this way round."""
    for c in gate["children"]:
        p = c["position"]
        c["position"] = [p[2], p[1], p[0]]
        if "scale" in c:
            sc = c["scale"]
            c["scale"] = [sc[2], sc[1], sc[0]]
        if c["name"] == "Trigger":
            size = c["components"][0]["size"]
            c["components"][0]["size"] = [size[2], size[1], size[0]]
    return gate


# The level camera looks down the course (-z) from behind the car. It looks at a point
# CAMERA_LIFT above the car, so the car sits below the screen's centre, clear of the
# menu's and the tutorial's captions; from CAMERA_DISTANCE at CAMERA_PITCH it rides
# about 6.5 above the car: 3 clear of a 20 degree start ramp's slope behind it, and
# well over the 3.5 high gate beams when the car rolls beneath them.
CAMERA_PITCH = 24.0
CAMERA_DISTANCE = 10.0
CAMERA_LIFT = 2.4


def write_shared_templates():
    write("templates/course/CameraRig.json", {
        "//": "The level camera: a pivot that follows the car, the orbit camera on it.",
        "name": "CameraPivot", "position": [0, 3, 0], "rotation": [CAMERA_PITCH, 180, 0],
        "children": [{
            "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -CAMERA_DISTANCE],
            "components": [
                {"type": "Camera", "fieldOfView": 60, "clearFlags": "Skybox", "farClipPlane": 600},
                {"type": "AudioListener"},
                {"type": "CameraSimpleOrbit", "camLock": "Locked", "targetHeight": CAMERA_LIFT}]}]})
    write("templates/course/Sun.json", {
        "//": "The sun; the level changes it with the weather preset.",
        "name": "Directional Light", "rotation": [50, -30, 0],
        "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 1.1,
                        "shadowStrength": 0.7},
                       {"type": "LightPresetSwapper"}]})
    write("templates/course/Fog.json", {
        "//": "Fog banks drifting over the course; switched on by the fog preset.",
        "name": "Fog", "active": False, "position": [0, 2, 40], "rotation": [-90, 0, 0],
        "components": [{"type": "ParticleSystem", "rateOverTime": 25, "startLifetime": 8,
                        "startSpeed": 0.5, "startSize": 14, "endSize": 22, "coneAngle": 80,
                        "shapeRadius": 60, "startColor": [0.8, 0.82, 0.86, 0.35],
                        "endColor": [0.8, 0.82, 0.86, 0.0]}]})
    write("templates/course/Rain.json", {
        "//": "Rain around the camera; the rain preset switches it on and hangs it on the camera.",
        "name": "Rain", "active": False, "position": [0, 14, 0], "rotation": [90, 0, 0],
        "components": [{"type": "ParticleSystem", "rateOverTime": 400, "startLifetime": 1.0,
                        "startSpeed": 22, "startSize": 0.08, "coneAngle": 4, "shapeRadius": 25,
                        "startColor": [0.7, 0.75, 0.9, 0.7], "endColor": [0.7, 0.75, 0.9, 0.2],
                        "simulationSpace": "World"}]})
    write("templates/course/Confetti.json", {
        "//": "Confetti over the end target; the level switches it on when the target is hit.",
        "name": "Confetti", "active": False, "rotation": [-90, 0, 0],
        "components": [{"type": "ParticleSystem", "rateOverTime": 150, "startLifetime": 3,
                        "startSpeed": 14, "startSize": 0.35, "gravityModifier": 0.5,
                        "coneAngle": 35, "startColor": [1, 0.3, 0.5, 1],
                        "endColor": [0.3, 0.6, 1, 0.2], "material": "materials/DemoSpark"}]})
    write("templates/course/Blink.json", {
        "//": "The marker effect that follows the car.",
        "name": "Blink", "components": [{"type": "BlinkScript"}]})
    write("templates/course/Ground.json", {
        "//": "A flat ground with its collider; scenes give it a look by an override of nothing: the colour is per scene.",
        "name": "Ground", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [1600, 1, 2400]}]})
    write("templates/course/EndTarget.json", {
        "//": "The end target: a wide board, its rings toward the oncoming car, whose trigger catches a car that flies this far (one rolling on the ground passes beneath it).",
        "name": "EndTarget",
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [60, 120, 4],
                        "center": [0, 62.5, 0]},
                       {"type": "EndTarget"}],
        "children": [
            shape("Board", "Cylinder", (0, 8, 0), (12, 0.5, 12), "#F4F4F4", rot=(90, 0, 0)),
            shape("Ring", "Cylinder", (0, 8, 0.1), (8, 0.5, 8), "#E03030", rot=(90, 0, 0)),
            shape("Bull", "Cylinder", (0, 8, 0.2), (3, 0.5, 3), "#F4F4F4", rot=(90, 0, 0)),
            shape("Stand", "Box", (0, 1, 0.5), (1, 2, 1), "#505560")]})
    write("templates/course/coins/Coin.json", dict(coin((0, 0, 0)), **{"//": "One coin."}))
    gate = obstacle_gate("Gate", "HorizontalObstacle")
    write("templates/course/obstacles/Gate.json", dict(gate, **{"//": "A gate over the course with its score trigger."}))
    for i, (color, height) in enumerate([("#D8462E", 4.0), ("#2E8FD8", 6.0), ("#3FBF4A", 3.0)]):
        g = across_x(obstacle_gate("Buoy%d" % i, None, width=10.0, height=height, color=color))
        g["//"] = "An obstacle of the horizontal course; the builder turns it across the course."
        g["rotation"] = [0, 0, 0]
        write("templates/course/obstacles/Buoy%d.json" % i, g)
    bonus_gate = across_x(obstacle_gate("BonusGate", None, width=10.0, height=4.0, color="#F2B81F"))
    bonus_gate["//"] = "The obstacle of the bonus horizontal course."
    write("templates/course/obstacles/BonusGate.json", bonus_gate)


def write_skies():
    skies = {
        "TownSunset": ("#E8734A", "#F7C98B", "#6A5040"),
        "TownNight": ("#070A1C", "#1C2046", "#0A0A10"),
        "TownRain": ("#59606E", "#8C94A0", "#45484E"),
        "TownFog": ("#B4BAC2", "#D4D8DC", "#9AA0A6"),
        "OceanSunset": ("#D9604A", "#F9B27A", "#204060"),
        "OceanNight": ("#050A20", "#12204A", "#040814"),
        "OceanRain": ("#4E5866", "#7F8A96", "#2A3440"),
        "OceanFog": ("#AEB8C0", "#D0D8DE", "#8090A0"),
        "Bonus": ("#6A2CC8", "#F08AD0", "#30206A"),
        "Neon": ("#0A0420", "#5A1A70", "#080410"),
        "Town": ("#3C74D0", "#BFD8EE", "#5A5E66"),
        "Ocean": ("#2A6BD4", "#CFE6F4", "#1E5A88"),
    }
    for name, (top, horizon, bottom) in skies.items():
        write("materials/sky/%s.json" % name,
              {"shader": "Sky", "topColor": top, "horizonColor": horizon, "bottomColor": bottom})


# ---------------------------------------------------------------------------
# Scenery

# The ground reaches past the camera's far plane (600) from anywhere on a course, so its
# edge never shows at the horizon: the haze meets the sky there instead.
GROUND_SCALE = (260, 1, 260)


def town_scenery():
    out = [shape("Grass", "Plane", (0, 0.01, 0), GROUND_SCALE, "#5E9A45")]
    colors = ["#E8C9A0", "#D98B6A", "#C9D6E0", "#F2E2B0", "#B8A48C"]
    for i in range(16):
        z = 180 - i * 22
        for side in (-1, 1):
            h = 6 + (i * 7 + side * 3) % 6
            x = side * (20 + (i % 3) * 3)
            out.append(shape("House%d%s" % (i, "L" if side < 0 else "R"), "Box", (x, h / 2, z),
                             (8, h, 9), colors[(i + side) % len(colors)]))
            out.append(shape("Roof%d%s" % (i, "L" if side < 0 else "R"), "Wedge",
                             (x, h + 1.5, z), (8.4, 3, 9.4), "#9A3A2A",
                             rot=(0, 90, 0)))
    out.append(shape("ChurchTower", "Box", (-34, 14, 40), (6, 28, 6), "#DAD2C4"))
    out.append(shape("Road", "Box", (0, 0.02, 0), (10, 0.04, 700), "#55585E"))
    return out


def street_scenery(neon=False):
    out = [shape("Asphalt", "Plane", (0, 0.01, 0), GROUND_SCALE, "#2E3036" if not neon else "#12101C")]
    for i in range(20):
        z = 200 - i * 20
        for side in (-1, 1):
            h = 18 + (i * 11 + (side + 1) * 5) % 30
            x = side * 22
            if neon:
                out.append(shape("Tower%d%s" % (i, "L" if side < 0 else "R"), "Box", (x, h / 2, z),
                                 (10, h, 12), "#1A1830"))
                out.append(shape("Neon%d%s" % (i, "L" if side < 0 else "R"), "Box",
                                 (x - side * 5.1, h * 0.6, z), (0.2, 1.2, 10),
                                 ["#FF2FA0", "#2FE8FF", "#B04CFF"][i % 3],
                                 emission=["#FF2FA0", "#2FE8FF", "#B04CFF"][i % 3]))
            else:
                out.append(shape("Block%d%s" % (i, "L" if side < 0 else "R"), "Box", (x, h / 2, z),
                                 (10, h, 14), ["#8A8F99", "#A39A8C", "#6F7A88"][i % 3]))
                out.append(shape("Windows%d%s" % (i, "L" if side < 0 else "R"), "Box",
                                 (x - side * 5.05, h / 2, z), (0.1, h * 0.8, 12), "#9FC4E0"))
    out.append(shape("Sidewalk", "Box", (0, 0.05, 0), (16, 0.1, 700), "#7A7C80" if not neon else "#1E1A2E"))
    return out


def ocean_scenery():
    out = [shape("Sea", "Plane", (0, -0.2, -100), GROUND_SCALE, "#1F6FA8")]
    out.append(shape("Beach", "Box", (0, -0.1, 150), (120, 0.4, 160), "#E6D39A"))
    for i in range(10):
        out.append(shape("Palm%d" % i, "Cylinder", ((-1) ** i * (30 + i * 2), 4, 190 - i * 12),
                         (0.6, 4, 0.6), "#7A5A3A"))
        out.append(shape("PalmTop%d" % i, "Sphere", ((-1) ** i * (30 + i * 2), 8.5, 190 - i * 12),
                         (5, 1.5, 5), "#2F8A3A"))
    for i in range(6):
        out.append(shape("Rock%d" % i, "Sphere", ((-1) ** i * 45, 1, -40 - i * 40), (8, 4, 10),
                         "#6A6A70"))
    return out


# ---------------------------------------------------------------------------
# The level UI: the same canvas in every course scene.

def level_ui():
    return {
        "name": "Canvas", "id": "ui",
        "components": [{
            "type": "UIController", "mainMenuScreen": "ui/MainMenu", "endScreen": "ui/EndScreen",
            "NewCarUnlockedScreen": "ui/NewCarUnlockedScreen",
            "offlineRewardScreen": "ui/OfflineRewardScreen", "RateUsScreen": "ui/RateUsScreen",
            "skipButton": "ui/SkipButton", "turboBar": "ui/TurboBar",
            "upgradeButtons": ["ui/MainMenu/Tires", "ui/MainMenu/Power", "ui/MainMenu/CashBonus"]}],
        "children": [
            {"name": "MainMenu", "children": [
                {"name": track, "components": [{"type": "UpdateButtonScript", "UpgradeKey": key}]}
                for track, key in (("Tires", "TiresLevel"), ("Power", "PowerLevel"),
                                   ("CashBonus", "CashBonusLevel"))]},
            {"name": "SkipButton", "active": False},
            {"name": "TurboBar", "active": False, "components": [{"type": "TurboBar"}]},
            {"name": "EndScreen", "active": False},
            {"name": "NewCarUnlockedScreen", "active": False},
            {"name": "OfflineRewardScreen", "active": False},
            {"name": "RateUsScreen", "active": False}]}


def scenery_template(name, about, children):
    path = "templates/course/scenery/%s" % name
    children = decorate_scenery(name, children)
    write(path + ".json", {"//": about, "name": "Scenery", "children": children})
    return path


def common_objects(scene, ambient, skies, bonus_sky, confetti_at, scenery, floor=0.0, camera_lift=None):
    rig = {"template": "templates/course/CameraRig", "id": "pivot"}
    if camera_lift is not None:
        rig["overrides"] = [{"path": "Main Camera", "component": "CameraSimpleOrbit",
                             "fields": {"targetHeight": camera_lift}}]
    objs = [
        rig,
        {"template": "templates/course/Sun", "id": "sun"},
        {"template": "templates/course/Fog", "id": "fog"},
        {"template": "templates/course/Rain", "id": "rain"},
        {"template": "templates/course/Confetti", "id": "confetti", "position": vec(*confetti_at)},
        {"template": "templates/course/Ground", "position": [0, floor - 0.5, 0]},
        {"template": scenery},
        {"name": "NormalLevelDecor", "id": "normalOnly",
         "children": [shape("Flag", "Box", (6, 4, 0), (0.2, 8, 0.2), "#E0E0E0"),
                      shape("FlagCloth", "Box", (6.9, 7.2, 0), (1.6, 1, 0.05), "#E03030")]},
        {"name": "BonusLevelDecor", "id": "bonusOnly", "active": False,
         "children": [shape("Balloon%d" % i, "Sphere", (-8 + i * 4, 10 + (i % 2) * 3, -20 * i),
                            (2, 2.4, 2), ["#FF4FA0", "#FFD23A", "#4FD0FF", "#9AFF4F"][i % 4])
                      for i in range(5)]},
        {"template": "templates/ui/LevelUI", "id": "ui"} if os.path.exists(
            os.path.join(CONTENT, "templates/ui/LevelUI.json")) else level_ui(),
    ]
    fields = {
        "camera": "pivot/Main Camera", "uiController": "ui", "endTarget": "target",
        "directionalLight": "sun", "fog": "fog", "rain": "rain", "confetti": ["confetti"],
        "skyboxMaterials": skies, "bonusLevelSkybox": bonus_sky, "ambientSoundsClip": ambient,
        "ShowOnBonusLevel": "bonusOnly", "HideOnBonusLevel": "normalOnly",
        "BlinkPrefab": "templates/course/Blink", "timeToEnd": 1.5,
    }
    return objs, fields


def car_prefabs(kind, count):
    out = []
    for variant in range(2):
        out.append({"gameObjects": ["templates/cars/%sCar%d_%d" % (kind, variant, c)
                                    for c in range(count)] +
                    ["templates/cars/%sCar%d_Bonus" % (kind, variant)]})
    return out


# Markers on a course the car flies over catch it only in the air, as the end target
# does: a car rolling out on the ground passes beneath, so each car is won by a jump
# that reaches it, not by the roll after a short one.
IN_THE_AIR = 2.5


def markers(scene, positions, size=(10, 30, 3), lift=0.0):
    n = CAR_COUNT[scene] - 1
    return [unlock_marker("NewCarUnlockHorizontal%d" % k, k + 1, k == n - 1, positions[k], size, lift)
            for k in range(n)]


def coin_trail(name, points):
    return {"name": name, "children": [coin(p) for p in points]}


# ---------------------------------------------------------------------------
# Ramp scenes

RAMP_LIP_Z = 130.0  # the launcher stands here; the course piece starts at 97.93


# Start ramps of the ramp scenes: length of the straight slope and height of the lip.
RAMP_SHAPE = {"Miasteczko-przyciete": (45.0, 8.0), "CityStreet": (30.0, 6.0)}


def ramp_profile(scene):
    # Down a 20 degree slope, then a wide turn (radius about 65) into a 15 degree kicker.
    slope, lip_height = RAMP_SHAPE[scene]
    if os.environ.get("SHAPE"):
        slope, lip_height = (float(v) for v in os.environ["SHAPE"].split(","))
    pts = arc_profile((48.0, 0.0), -20.0, [(slope, 0.0), (40.0, 35.0), (2.0, 0.0)])
    end_z, end_y = pts[-1]
    return [(z - end_z, y - end_y + lip_height) for z, y in pts], int(math.ceil(slope)) + 1


# How far below the driving surface the solid safety net under a ramp's turn lies:
# deep enough that a car on compressed springs does not scrape it, close enough to
# catch one whose springs bottom out.
NET_DEPTH = float(os.environ.get("NET", "0.6"))


# Length of the deck behind a start ramp's top.
START_DECK = 14.0


def start_ramp_object(name, lip_z, profile, slope_points, spawn_id, width=8.0, color="#B0A48C"):
    # The car's body ignores the ramp's surface: the wheels alone carry it, down the
    # slope, through the turn and up the kicker. A solid net the same shape lies a
    # little below, so that a hard compression cannot drop the body through.
    verts, tris = profile_mesh(profile, width)
    kverts, ktris = profile_mesh([(z, y - NET_DEPTH) for z, y in profile], width)
    top_z, top_y = profile[0]
    lip_z_local, lip_y = profile[-1]
    supports = [shape("Support%d" % i, "Box", (0, (y - 0.6) / 2, z), (width * 0.6, max(0.1, y - 0.6), 1.2),
                      "#6C6258") for i, (z, y) in enumerate(profile[::6]) if y > 1.0]
    # A flat deck behind the top of the slope: the camera waits over it before the
    # start, and sees its top rather than the ramp's underside and supports.
    deck = [shape("Deck", "Box", (0, top_y - 0.3, top_z + START_DECK / 2), (width, 0.6, START_DECK), color)]
    deck += [shape("DeckSupport%d" % i, "Box", (0, (top_y - 0.6) / 2, top_z + z),
                   (width * 0.6, top_y - 0.6, 1.2), "#6C6258")
             for i, z in enumerate((START_DECK * 0.3, START_DECK - 1.0))]
    return {
        "name": name, "id": "ramp", "position": vec(0, 0, lip_z),
        "components": [{"type": "MeshCollider", "vertices": verts, "triangles": tris}],
        "children": profile_visual(profile, width, color) + supports + deck + [
            {"name": "Kicker", "components": [{"type": "MeshCollider", "vertices": kverts, "triangles": ktris}]},
            {"name": "SpawnPoint", "id": spawn_id, "position": vec(0, profile[4][1] + 1.0, profile[4][0])},
            trigger("Launcher", (0, lip_y + 1.5, lip_z_local + 0.5), (width + 4, 5, 2.0),
                    [{"type": "RampLauncher"}]),
            trigger("RampMissed", (0, 1.0, (top_z + lip_z_local) / 2 + 2), (40, 2, top_z - lip_z_local - 6),
                    [{"type": "RampMissed"}]),
        ]}


def ramp_course_piece(scene, variant, gates, marker_z, bonus=False):
    """A course piece; the level places it at z 97.93, so its local z is world z − 97.93."""
    base = 97.93
    children = []
    colors = ["#D8462E", "#2E8FD8", "#3FBF4A"] if variant == 0 else ["#8E44D8", "#F2B81F", "#1FB8A0"]
    for i, z in enumerate(gates):
        g = obstacle_gate("Obstacle%d" % i, "HorizontalObstacle", height=3.5, color=colors[i % 3])
        g["position"] = vec(0, 0, z - base)
        children.append(g)
    if not bonus:
        for m in markers(scene, [(0, 0, z - base) for z in marker_z], lift=IN_THE_AIR):
            children.append(m)
    children.append(trigger("Finisher", (0, 20, gates[-1] - base - 10), (60, 40, 4),
                            [{"type": "RampFinisher"}]))
    return {"name": "Course%s" % ("Bonus" if bonus else variant), "children": children}


def write_ramp_scene(scene, look):
    target = TARGET[scene]
    profile, slope_points = ramp_profile(scene)
    launcher_z = RAMP_LIP_Z + profile[-1][0] + 0.5
    target_z = launcher_z - target
    n = OBSTACLES[scene]
    gates = [launcher_z - 12 - (target - 20) * i / (n - 1) for i in range(n)]
    marker_z = [launcher_z - target * f for f in (0.45, 0.7, 0.85)][:CAR_COUNT[scene] - 1]
    slug = scene.replace("-", "")
    pieces = []
    for variant in range(2):
        path = "templates/course/%s/CourseVariant%d" % (slug, variant)
        write(path + ".json", ramp_course_piece(scene, variant, gates, marker_z))
        pieces.append(path)
    bonus_path = "templates/course/%s/CourseBonus" % slug
    write(bonus_path + ".json", ramp_course_piece(scene, 0, [launcher_z - 15 - 9 * i for i in range(12)], [],
                                                  bonus=True))
    # Coin trails: an arc over the first part of the flight, and a straight line.
    arc = [(0, 10 + 6 * math.sin(math.pi * i / 9), launcher_z - 8 - 6 * i) for i in range(10)]
    straight = [(0, 9, launcher_z - 8 - 6 * i) for i in range(10)]
    write("templates/course/%s/CoinsArc.json" % slug, coin_trail("CoinsArc", arc))
    write("templates/course/%s/CoinsStraight.json" % slug, coin_trail("CoinsStraight", straight))

    sky_prefix = "Town"
    scenery = (scenery_template("Town", "A small town: houses with red roofs, a church tower, the road.",
                                town_scenery()) if look == "town" else
               scenery_template("CityStreet", "A city street between office blocks.", street_scenery()))
    objs, fields = common_objects(scene, "sounds/ambient_town.wav" if look == "town" else "sounds/ambient_city.wav",
                                  ["materials/sky/%s%s" % (sky_prefix, p) for p in ("Sunset", "Night", "Rain", "Fog")],
                                  "materials/sky/Bonus", (0, 2, target_z - 6), scenery)
    ramp_obj = start_ramp_object("StartRamp", RAMP_LIP_Z, profile, slope_points, "spawn")
    position = ramp_obj.pop("position")
    ramp_obj.pop("id")
    write("templates/course/%s/StartRamp.json" % slug, dict(ramp_obj, **{"//": "The start ramp with its launcher and ramp-missed trigger."}))
    objs.append({"template": "templates/course/%s/StartRamp" % slug, "id": "ramp", "position": position})
    objs.append({"template": "templates/course/EndTarget", "id": "target", "position": vec(0, 0, target_z)})
    fields.update({
        "type": "RampGameController",
        "carPrefabs": car_prefabs("Boost", CAR_COUNT[scene]),
        "carUnlockObjects": [None] * (CAR_COUNT[scene] - 1),
        "coinPaths": ["templates/course/%s/CoinsArc" % slug, "templates/course/%s/CoinsStraight" % slug],
        "obstaclesVariant": pieces, "bonusLevel": bonus_path,
        "spawnPoint": "ramp/SpawnPoint", "ramp": "ramp",
    })
    write_scene(scene, objs, fields, "materials/sky/Town" if look == "town" else "materials/sky/Town",
                "A ramp course in %s: down the start ramp, off the launcher, over the gates to the target."
                % ("a small town" if look == "town" else "a city street"))


def write_scene(scene, objs, fields, sky, about, fog_color="#BFD8EE"):
    controller = {"name": "GameController", "id": "gc", "tag": "GameController", "components": [fields]}
    write("scenes/%s.json" % scene, {
        "//": about,
        "settings": {"skybox": sky, "ambientLight": [0.34, 0.36, 0.42], "fog": True, "fogMode": "Linear",
                     "fogColor": fog_color, "fogStartDistance": 120, "fogEndDistance": 520},
        "objects": [controller] + objs})


# ---------------------------------------------------------------------------
# Vertical scene

VERTICAL_SCALE = 0.7
VERTICAL_AT = (0.0, -0.05, -91.3)
# The street of the vertical scene lies a little above height 0, so that a car
# resting on it still counts a height above the start of the measure.
VERTICAL_FLOOR = 1.0
VERTICAL_SPAWN_Z = float(os.environ.get("VSPAWN", "-45"))
# The curve's safety net lies deeper than a start ramp's: the car meets the curve fast.
VERTICAL_NET_DEPTH = float(os.environ.get("VNET", "1.5"))


def vertical_local(world_y):
    return (world_y - VERTICAL_AT[1]) / VERTICAL_SCALE


# The vertical curve, authored at full size: its radius and how far it turns upward.
VERTICAL_RADIUS = float(os.environ.get("VRADIUS", "85"))
VERTICAL_TURN = 60.0


def vertical_ramp_template(scene):
    # Authored at full size; the level places the copy at z -91.3 and scales it to 0.7.
    # A wide curve turns the car upward; the launcher sits on its lip.
    radius = VERTICAL_RADIUS
    turn = VERTICAL_TURN
    base = vertical_local(VERTICAL_FLOOR)
    curve = arc_profile((0.0, base), 0.0, [(radius * math.radians(turn), turn)])
    verts, tris = profile_mesh(curve, 10.0)
    lip_z, lip_y = curve[-1]
    n = OBSTACLES[scene]
    target = TARGET[scene]
    # The car leaves the curve's lip climbing steeply and carries on down the course
    # as it rises: the height triggers reach far along it, so that a given height
    # counts wherever the car crosses it.
    column_z = lip_z - 80.0
    column_depth = 400.0
    # The car's body ignores the curve ("RAMP"): the wheels carry it up; a solid net a
    # little below catches a car whose springs bottom out.
    children = [
        {"name": "RAMP", "components": [{"type": "MeshCollider", "vertices": verts, "triangles": tris}]},
        {"name": "Net", "components": [{"type": "MeshCollider", "triangles": tris,
                                        "vertices": [[x, y - VERTICAL_NET_DEPTH / VERTICAL_SCALE, z]
                                                     for x, y, z in verts]}]},
    ]
    children += profile_visual(curve, 10.0, "#8A909A")
    children.append(shape("Tower", "Box", (0, lip_y / 2, lip_z - 12), (26, lip_y, 16), "#5A6270"))
    children.append(trigger("Launcher", (0, lip_y, lip_z + 0.6), (14, 6, 3), [{"type": "RampLauncher"}]))
    first = vertical_local(lip_y * VERTICAL_SCALE + 6.0)
    for i in range(n):
        h = first + (vertical_local(target - 4.0) - first) * i / (n - 1)
        children.append(trigger("Obstacle%d" % i, (0, h, column_z), (30, 3, column_depth),
                                [{"type": "ObstacleScript"}], tag="VerticalObstacle",
                                children=[shape("Ring", "Cylinder", (0, 0, 0), (6, 0.2, 6), "#FFB020",
                                                emission="#604000")]))
    for k, m in enumerate(markers(scene, [(0, 0, 0)] * 3, size=(30, 4, column_depth))):
        fraction = (0.6, 0.85)[k]
        m["position"] = vec(0, vertical_local(target * fraction) - 2.0, column_z)
        children.append(m)
    return {"name": "VerticalRamp", "children": children}


# Rows of city blocks either side of the street beyond the tower, 30 apart: the
# street they line runs on past where the farthest flight comes down (about 600
# beyond the tower's lip with every upgrade), and only the last two rows close it.
VERTICAL_CITY_ROWS = 26


def vertical_skyline(lip_z):
    """The city round and beyond the tower: from high over the climb the camera looks
    down on rooftops, not on an empty street plane. The blocks keep clear of the climb
    and of the flight after it (x within 29 of the course): a car that comes down lands
    on the street, not against a wall that would knock it over. They are solid, so a car
    that strays onto one rests on its roof, never falls through it."""
    colors = ["#8A8F99", "#A39A8C", "#6F7A88", "#7E8794"]
    blocks = []
    for row in range(VERTICAL_CITY_ROWS):
        z = lip_z + 30 - 30 * row
        for col, x in enumerate((-110, -75, -42, 42, 75, 110, 0)):
            if x == 0 and row < VERTICAL_CITY_ROWS - 2:
                continue
            h = 14 + (row * 13 + col * 7) % 38
            blocks.append(solid(shape("Block%d_%d" % (row, col), "Box", (x, h / 2, z), (26, h, 24),
                                      colors[(row + col) % len(colors)])))
            blocks.append(solid(shape("Roof%d_%d" % (row, col), "Box", (x, h + 0.3, z), (24, 0.6, 22),
                                      "#4A4F58")))
    return {"name": "Skyline", "children": blocks}


def write_vertical_scene(scene):
    slug = scene.replace("-", "")
    ramps = []
    for variant in range(2):
        path = "templates/course/%s/VerticalRamp%d" % (slug, variant)
        write(path + ".json", vertical_ramp_template(scene))
        ramps.append(path)
    # The level places the trail 15 further down the course.
    up = [(0, 1.0 + (0 if i < 6 else 3 * (i - 5)), 40 - 12 * i) for i in range(9)]
    straight = [(0, 1.0, 40 - 10 * i) for i in range(9)]
    write("templates/course/%s/CoinsRunway.json" % slug, coin_trail("CoinsRunway", up))
    write("templates/course/%s/CoinsStraight.json" % slug, coin_trail("CoinsStraight", straight))
    objs, fields = common_objects(scene, "sounds/ambient_city.wav",
                                  ["materials/sky/Town%s" % p for p in ("Sunset", "Night", "Rain", "Fog")],
                                  "materials/sky/Bonus", (0, 2, -100),
                                  scenery_template("CityStreet", "A city street between office blocks.",
                                                   street_scenery()), floor=VERTICAL_FLOOR,
                                  # the camera already looks higher over a climbing car
                                  camera_lift=0.0)
    # The car is made just above its resting height: its `falling` flag (1 under the
    # highest point so far) must not be set by settling on its springs, or the
    # camera's last swing would start on the street.
    objs.append({"name": "SpawnPoint", "id": "spawn", "position": [0, VERTICAL_FLOOR + 0.4, VERTICAL_SPAWN_Z]})
    # The end target hangs over the climb at the target height: a wide trigger slab.
    lip_z = VERTICAL_AT[2] - VERTICAL_SCALE * VERTICAL_RADIUS * math.sin(math.radians(VERTICAL_TURN))
    objs.append(trigger("EndTarget", (0, TARGET[scene], lip_z - VERTICAL_SCALE * 80.0), (40, 4, VERTICAL_SCALE * 400.0),
                        [{"type": "EndTarget", "isVertical": True}],
                        children=[shape("Disc", "Cylinder", (0, 0, 0), (8, 0.3, 8), "#E03030",
                                        emission="#601010")]))
    objs[-1]["id"] = "target"
    objs.append(vertical_skyline(lip_z))
    fields.update({
        "type": "VerticalGameController",
        "carPrefabs": car_prefabs("Boost", CAR_COUNT[scene]),
        "carUnlockObjects": [None] * (CAR_COUNT[scene] - 1),
        "coinPaths": ["templates/course/%s/CoinsRunway" % slug, "templates/course/%s/CoinsStraight" % slug],
        "rampVariant": ramps, "spawnPoint": "spawn",
    })
    write_scene(scene, objs, fields, "materials/sky/Town",
                "A vertical course on a city street: up the curve and the tower wall, as high as the car goes.")


# ---------------------------------------------------------------------------
# Horizontal scenes

def write_horizontal_scene(scene):
    k = dict(KICKER[scene])
    if os.environ.get("KICK"):
        k["height"], k["length"], k["runup"] = (float(v) for v in os.environ["KICK"].split(","))
    slug = scene
    h, length, runup = k["height"], k["length"], k["runup"]
    lip_z = 60.0
    pts = arc_profile((length, 0.0), 0.0, [(length * 1.08, math.degrees(math.atan2(2 * h, length)))])
    end_z, end_y = pts[-1]
    pts = [(z - end_z, y * h / end_y) for z, y in pts]
    verts, tris = profile_mesh(pts, 8.0)
    n = OBSTACLES[scene]
    spacing = SPACING[scene]
    end_ramp_z = lip_z - spacing * n - 17.5
    ramp = {
        "name": "StartRamp", "id": "ramp", "position": vec(0, 0, lip_z),
        "components": [{"type": "MeshCollider", "vertices": verts, "triangles": tris},
                       {"type": "CreateRampObstacles", "barrier": "barrier", "endRamp": "endRamp",
                        "targetOffset": spacing,
                        "obstaclePrefabs": ["templates/course/obstacles/Buoy%d" % i for i in range(3)],
                        "bonusLevelPrefab": "templates/course/obstacles/BonusGate"}],
        "children": profile_visual(pts, 8.0, "#C8B070") + [
            {"name": "Net", "components": [{"type": "MeshCollider", "triangles": tris,
                                            "vertices": [[x, y - NET_DEPTH, z] for x, y, z in verts]}]},
            trigger("Launcher", (0, h + 1.5, 0.5), (12, 5, 2.0), [{"type": "RampLauncher"}])]}
    end_ramp = {"name": "EndRamp", "id": "endRamp", "position": vec(0, 0, end_ramp_z),
                # A flat pad, not a block: the car rolls over the ground here (the deck
                # has no collider), and a block would swallow it up to its roof.
                "children": [shape("Deck", "Box", (0, 0.05, -8), (14, 0.1, 20), "#C8B070"),
                             {"template": "templates/course/EndTarget", "id": "target", "position": [0, 0, 0]}]}
    barrier = {"name": "Barrier", "id": "barrier", "position": vec(0, 0, end_ramp_z - 30),
               "children": [shape("Wall", "Box", (0, 2, 0), (40, 4, 1), "#E04040")]}
    spawn = {"name": "SpawnPoint", "id": "spawn", "position": vec(0, 0.9, lip_z + length + runup)}
    runway = shape("Runway", "Box", (0, 0.03, lip_z + length + runup / 2), (9, 0.06, runup + length + 4), "#8A8270")
    markers_list = markers(scene, [(0, 0, lip_z - 15 - spacing * n * f) for f in (0.35, 0.6, 0.85)],
                           lift=IN_THE_AIR)
    for m in markers_list:
        m["id"] = m["name"]
    arc = [(0, 4 + 5 * math.sin(math.pi * i / 11), lip_z - 6 - 7 * i) for i in range(12)]
    straight = [(0, 4, lip_z - 6 - 7 * i) for i in range(12)]
    write("templates/course/%s/CoinsArc.json" % slug, coin_trail("CoinsArc", arc))
    write("templates/course/%s/CoinsStraight.json" % slug, coin_trail("CoinsStraight", straight))
    objs, fields = common_objects(scene, "sounds/ambient_ocean.wav",
                                  ["materials/sky/Ocean%s" % p for p in ("Sunset", "Night", "Rain", "Fog")],
                                  "materials/sky/Bonus", (0, 2, end_ramp_z - 5),
                                  scenery_template("Ocean", "A beach with palms, the sea and its rocks.",
                                                   ocean_scenery()))
    position = ramp.pop("position")
    ramp.pop("id")
    ramp["components"][1]["barrier"] = None
    ramp["components"][1]["endRamp"] = None
    write("templates/course/%s/StartRamp.json" % slug, dict(ramp, **{"//": "The kicker with its course builder and launcher."}))
    ramp_ref = {"template": "templates/course/%s/StartRamp" % slug, "id": "ramp", "position": position,
                "overrides": [{"component": "CreateRampObstacles",
                               "fields": {"barrier": "barrier", "endRamp": "endRamp"}}]}
    objs += [ramp_ref, end_ramp, barrier, spawn, runway] + markers_list
    fields.update({
        "type": "HorizontalGameController",
        "carPrefabs": car_prefabs("Boost", CAR_COUNT[scene]),
        "carUnlockObjects": ["NewCarUnlockHorizontal%d" % i for i in range(len(markers_list))],
        "coinPaths": ["templates/course/%s/CoinsArc" % slug, "templates/course/%s/CoinsStraight" % slug],
        "ramp": "ramp", "spawnPoint": "spawn",
    })
    write_scene(scene, objs, fields, "materials/sky/Ocean",
                "A horizontal course by the ocean: off the kicker over a row of obstacles laid out at run time.",
                fog_color="#CFE6F4")


# ---------------------------------------------------------------------------
# Cyberpunk scene

HOVER_RAMP = (8.0, 60.0)  # height of the lip, length of the incline


def write_cyberpunk_scene(scene):
    slug = scene
    target = TARGET[scene]
    # A long, gentle incline: the hover lift has to follow it at full speed.
    h, length = HOVER_RAMP
    if os.environ.get("CYBER"):
        h, length = (float(v) for v in os.environ["CYBER"].split(","))
    pts = arc_profile((0.0, 0.0), 0.0, [(length * 1.01, math.degrees(math.atan2(2 * h, length)))])
    # Authored facing +z: the level turns the copy by 180 degrees.
    pts = [(-z, y) for z, y in pts]
    end_y = pts[-1][1]
    # The hover car floats about a metre above the ground: the floor of this scene is
    # one lower than the car's origin, so its hover rays start above it.
    pts = [(z, y * h / end_y - 1.0) for z, y in pts]
    verts, tris = profile_mesh(pts, 10.0)
    lip = pts[-1][0]
    ramps = []
    n = OBSTACLES[scene]
    for variant in range(2):
        children = [{"name": "RampSurface", "components": [{"type": "MeshCollider", "vertices": verts, "triangles": tris}]}]
        children += profile_visual([(z, y) for z, y in pts], 10.0, "#2A2840")
        children.append(shape("EdgeL", "Box", (-5.2, h / 2, lip / 2), (0.3, 0.3, abs(lip)), "#2FE8FF", emission="#2FE8FF"))
        children.append(shape("EdgeR", "Box", (5.2, h / 2, lip / 2), (0.3, 0.3, abs(lip)), "#FF2FA0", emission="#FF2FA0"))
        for i in range(n):
            z = lip + 10 + (target - lip - 18) * i / (n - 1)
            children.append(trigger("Obstacle%d" % i, (0, 25, z), (30, 50, 4), [{"type": "ObstacleScript"}],
                                    tag="HorizontalObstacle",
                                    children=[shape("Arch", "Box", (0, -20, 0), (12, 0.5, 0.5),
                                                    ["#FF2FA0", "#2FE8FF"][(i + variant) % 2],
                                                    emission=["#FF2FA0", "#2FE8FF"][(i + variant) % 2])]))
        for m, f in zip(markers(scene, [(0, 0, 0)] * 3), (0.5, 0.8)):
            m["position"] = vec(0, 0, lip + (target - lip) * f)
            children.append(m)
        children.append({"name": "LastCar", "position": vec(0, 0, target + 30)})
        path = "templates/course/%s/HoverRamp%d" % (slug, variant)
        write(path + ".json", {"name": "HoverRamp", "children": children})
        ramps.append(path)
    # The level lifts the trail by 1.5 and the ramp starts at z −56.7.
    ramp_z = -56.7
    arc = [(0, 1 + 6 * math.sin(math.pi * i / 9), ramp_z - 30 - 7 * i) for i in range(10)]
    straight = [(0, 0.5, 0 - 6 * i) for i in range(9)]
    write("templates/course/%s/CoinsArc.json" % slug, coin_trail("CoinsArc", arc))
    write("templates/course/%s/CoinsStraight.json" % slug, coin_trail("CoinsStraight", straight))
    objs, fields = common_objects(scene, "sounds/ambient_neon.wav", [], "materials/sky/Bonus",
                                  (0, 2, ramp_z - 1.5 - target - 5),
                                  scenery_template("NeonCity", "Dark towers with neon strips.",
                                                   street_scenery(neon=True)), floor=-1.0)
    objs.append({"template": "templates/course/EndTarget", "id": "target",
                 "position": vec(0, 0, ramp_z - 1.5 - target)})
    objs.append({"name": "Barrier", "id": "barrier", "position": vec(0, 0, ramp_z - 1.5 - target - 60),
                 "children": [shape("Wall", "Box", (0, 3, 0), (40, 6, 1), "#FF2FA0", emission="#801050")]})
    objs.append({"name": "Runway", "children": [shape("Strip", "Box", (0, -0.97, -20), (10, 0.06, 80), "#221E36")]})
    objs += cyberpunk_decorations()
    fields.update({
        "type": "CyberpunkGameController",
        "carPrefabs": car_prefabs("Hover", CAR_COUNT[scene]),
        "carUnlockObjects": [None] * (CAR_COUNT[scene] - 1),
        "coinPaths": ["templates/course/%s/CoinsArc" % slug, "templates/course/%s/CoinsStraight" % slug],
        "rampVariant": ramps, "barrier": "barrier",
    })
    write_scene(scene, objs, fields, "materials/sky/Neon",
                "A neon city at night: the hover car speeds off the ramp between the towers.",
                fog_color="#2A1440")


# ---------------------------------------------------------------------------
# Decorations: motion that makes the scenery look alive. None of it touches the
# course or the cars; DECOR=0 leaves it out (for measuring what it costs a frame).

DECOR = os.environ.get("DECOR", "1") != "0"
NEON_MODES = ["simple", "multi", "broken"]


def hex_color(text):
    return [int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5)] + [1.0]


def flashing_neon(o, i):
    """Neon strip `o` flashes in one of the three modes; its emission is its full brightness."""
    emission = o["components"][1]["material"]["emissionColor"]
    o["components"].append({"type": "CCNeonFlash", "IsActive": True, "MaxBright": emission,
                            "SwitchTime": [0.1, 0.15, 0.08][i % 3], "SwitchModes": NEON_MODES[i % 3],
                            "MatId": 0})
    return o


def beacon(name, pos, phase):
    """A red warning light on a roof, swelling and fading like a slow blink."""
    o = shape(name, "Sphere", pos, (0.6, 0.6, 0.6), "#FF3030", emission="#FF2020")
    o["components"].append({"type": "SpriteBlink", "maxSize": 1.2, "startPhasePercent": phase, "speed": 1.2,
                            "startDirection": "Increase" if phase < 0.5 else "Decrease"})
    return o


def neon_city_decor(children):
    out = []
    for o in children:
        if o["name"].startswith("Neon"):
            o = flashing_neon(o, len(out))
        out.append(o)
        if o["name"].startswith("Tower") and int(o["name"][5:-1]) % 4 == 1:
            x, h, z = o["position"][0], o["scale"][1], o["position"][2]
            out.append(beacon("Beacon" + o["name"][5:], (x, h + 0.6, z), (z % 10) / 10.0))
    return out


def swaying_palms(children):
    """Each palm becomes one tree rooted at its foot, so the whole crown sways on the trunk."""
    trunks = {o["name"][4:]: o for o in children if o["name"].startswith("Palm") and not o["name"].startswith("PalmTop")}
    out = []
    for o in children:
        name = o["name"]
        if name.startswith("PalmTop"):
            continue
        if name.startswith("Palm"):
            i = name[4:]
            top = next(t for t in children if t["name"] == "PalmTop" + i)
            foot = [o["position"][0], 0.0, o["position"][2]]
            trunk, crown = dict(o), dict(top)
            trunk["position"] = vec(0, o["position"][1], 0)
            crown["position"] = vec(0, top["position"][1], 0)
            out.append({"name": "PalmTree" + i, "position": foot,
                        "components": [{"type": "TovikWave", "FrontWave": 2.0, "SideWave": 3.0}],
                        "children": [trunk, crown]})
            continue
        out.append(o)
    assert len(trunks) == sum(1 for o in out if o["name"].startswith("PalmTree"))
    return out


DECORATE = {"NeonCity": neon_city_decor, "Ocean": swaying_palms}


def decorate_scenery(name, children):
    return DECORATE[name](children) if DECOR and name in DECORATE else children


def start_arrow(pos):
    """A yellow arrow over the runway, pointing down, bobbing and spinning about the vertical."""
    glow = "#FFD23A"
    # Turned so that its local z is the world's up: the arrow spins about z.
    return {"name": "StartArrow", "position": vec(*pos), "rotation": [-90, 0, 0],
            "components": [{"type": "ArrowScript"}],
            "children": [shape("Shaft", "Box", (0, 0, 1.1), (0.25, 0.25, 1.4), glow, emission="#806010"),
                         shape("ArmL", "Box", (-0.33, 0, 0.33), (0.25, 0.25, 0.95), glow, rot=(0, -45, 0),
                               emission="#806010"),
                         shape("ArmR", "Box", (0.33, 0, 0.33), (0.25, 0.25, 0.95), glow, rot=(0, 45, 0),
                               emission="#806010")]}


def circling_drone(centre, radius, height):
    """A delivery drone circling the street between the towers, bobbing, its rotors turning."""
    rotors = [shape("Rotor%d" % i, "Box", (x, 0.35, z), (1.4, 0.05, 0.15), "#C0C8D0")
              for i, (x, z) in enumerate(((-0.8, -0.8), (0.8, -0.8), (-0.8, 0.8), (0.8, 0.8)))]
    for i, r in enumerate(rotors):
        r["id"] = "droneRotor%d" % i
    body = [shape("Body", "Box", (0, 0, 0), (1.2, 0.4, 1.2), "#2A2840"),
            shape("Light", "Sphere", (0, -0.3, 0), (0.35, 0.35, 0.35), "#2FE8FF", emission="#2FE8FF")]
    return [{"name": "DroneCentre", "id": "droneCentre", "position": vec(*centre)},
            {"name": "Drone", "position": vec(centre[0] + radius, height, centre[2]),
             "components": [{"type": "MovingInCircles", "pivot": "droneCentre", "speed": 25, "clockwise": True,
                             "oscillate": True},
                            {"type": "TovikRotater", "y": True, "Speed": 720,
                             "Rotate": ["droneRotor%d" % i for i in range(4)]}],
             "children": body + rotors}]


def cyberpunk_decorations():
    if not DECOR:
        return []
    return [start_arrow((0, 1.6, -10))] + circling_drone((0, 0, -70), 9.0, 11.0)


def main():
    write_shared_templates()
    write_skies()
    write_ramp_scene("Miasteczko-przyciete", "town")
    write_ramp_scene("CityStreet", "street")
    write_vertical_scene("CityStreet-Vertical")
    write_horizontal_scene("OceanRCJ")
    write_horizontal_scene("OceanScene")
    write_cyberpunk_scene("CyberpunkCity")


if __name__ == "__main__":
    main()
