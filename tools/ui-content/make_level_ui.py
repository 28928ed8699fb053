#!/usr/bin/env python3
"""Writes the level UI templates shared by every course scene:

  content/templates/ui/LevelUI.json    the whole level interface, root "LevelUI"
  content/templates/ui/CarButton.json  one button of the end screen's car grid

The layout is authored here, in one place, rather than by hand in a 2000-line
JSON file: the helpers below keep every element's rectangle, picture, text and
button wiring on one line. Run it after changing the layout and commit both the
script and its output.

Paths that automation presses or reads (keep them stable):
  LevelUI/Menu/StartButton, LevelUI/Menu/BottomBar/{Tires,Power,CashBonus},
  LevelUI/Menu/SettingsButton, LevelUI/Hud/SkipButton, LevelUI/Hud/Distance,
  LevelUI/NewCar/Background/{VideoButton,CollectButton,SkipButton},
  LevelUI/EndScreen/{CollectButton,NextLevelButton}, LevelUI/EndScreen/Licznik/{AdButton,AdCollectButton},
  LevelUI/EndScreen/CarGrid, LevelUI/Offline/Background/{Collect,VideoCollect},
  LevelUI/RateUs/Background/{RateButton,LaterButton}, LevelUI/Settings/Vibration,
  LevelUI/Settings/SettingsMenu/Bottom/CloseButton, LevelUI/Settings/Sound,
  LevelUI/Settings/LanguageButton, LevelUI/Settings/PrivacyPolicyButton,
  LevelUI/Settings/TermsButton, LevelUI/Language/Panel/List/NAME (NAME: a language as
  the localization service names it), LevelUI/Language/Panel/CloseButton, LevelUI/Notice

    python3 tools/ui-content/make_level_ui.py [content-dir]
"""
import argparse
import json
import os
import sys

_ARGS = argparse.ArgumentParser(description=__doc__.splitlines()[0])
_ARGS.add_argument("content", nargs="?", help="content folder (default: the repository's)",
                   default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                        "content"))
CONTENT = _ARGS.parse_args().content

ATLAS = "sprites/ui"
FONT = "fonts/DejaVuSans-Bold.ttf"
CJK_FONT = "fonts/NotoSansCJKjp-Bold.otf"  # language names the main font has no glyphs for

WHITE = "#FFFFFF"
DARK = "#20242C"
GREEN = "#22B04B"
BLUE = "#2F7DFF"
ORANGE = "#FF8A1F"
RED = "#E8344E"
GOLD = "#FFD23F"


def sprite(name):
    return "%s#%s" % (ATLAS, name)


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max if anchor_max else anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (-2 * inset, -2 * inset), (0, 0), (1, 1))


def image(name=None, color=WHITE, sliced=False, raycast=True, alpha=None):
    c = {"type": "Image", "color": color if alpha is None else with_alpha(color, alpha)}
    if name:
        c["sprite"] = sprite(name)
    if sliced:
        c["imageType"] = "Sliced"
    if not raycast:
        c["raycastTarget"] = False
    return c


def with_alpha(color, alpha):
    return color + "%02X" % int(round(alpha * 255))


# Labels drawn straight over the course (no panel behind them) carry a drop shadow,
# so that white and gold text stays legible over sand, sky and light walls.
SHADOW = {"shadowColor": "#000000A0", "shadowOffset": [3, -3]}


# Translated texts differ in length by language: they shrink to fit their box (best
# fit), but never below three quarters of their size, where they stop reading as the
# same label; a text that needs more room gets a wider box, or a second line where the
# phrase has words to break between.
BEST_FIT_FLOOR = 0.75

# A button's caption keeps this far from the button's edges.
BUTTON_PADDING = 24


def text(value="", size=48, color=WHITE, align="MiddleCenter", wrap=False, shadow=False, fit=False):
    t = {"type": "Text", "text": value, "font": FONT, "fontSize": size, "color": color,
         "alignment": align, "wrapping": wrap, "raycastTarget": False, "spriteAtlas": ATLAS}
    if fit:
        t.update({"bestFit": True, "bestFitMinSize": round(size * BEST_FIT_FLOOR)})
    if shadow:
        t.update(SHADOW)
    return t


def localized(key, params=None):
    if params is None:
        return {"type": "LocalizedTextMeshProUgui", "localizedText": key}
    return {"type": "LocalizedTextMeshProUgui",
            "localizedText": {"localizedEntry": {"localizedStringKey": key},
                              "localizedTextParams": [{"rawString": p} for p in params]}}


def call(target, component, method, arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


# Bottom elements sit higher by a banner advert's height while one shows.
ABOVE_BANNER = {"type": "KeepAboveBanner"}


def button(calls=None, color=WHITE):
    return {"type": "Button", "onClick": calls or [], "normalColor": color}


def obj(name, components, children=None, active=True, id=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    types = {c.get("type") for c in components}
    # Every press clicks; upgrade buttons play their own sound instead.
    if "Button" in types and "UpgradeButtonSound" not in types:
        components = components + [{"type": "ButtonClickSound"}]
    o["components"] = components
    if children:
        o["children"] = children
    return o


def label(name, key, pos, size, font=48, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5),
          params=None, active=True, wrap=False, shadow=False):
    """A localized text element."""
    return obj(name, [rect(pos, size, anchor), text("", font, color, align, wrap, shadow, fit=True),
                      localized(key, params)], active=active)


def plain(name, value, pos, size, font=48, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5),
          active=True, id=None, pivot=(0.5, 0.5), shadow=False):
    """A text element the code writes (numbers, cash)."""
    return obj(name, [rect(pos, size, anchor, pivot=pivot), text(value, font, color, align, shadow=shadow)],
               active=active, id=id)


def pic(name, sprite_name, pos, size, color=WHITE, anchor=(0.5, 0.5), active=True, id=None,
        pivot=(0.5, 0.5), raycast=False):
    return obj(name, [rect(pos, size, anchor, pivot=pivot), image(sprite_name, color, raycast=raycast)],
               active=active, id=id)


def push_button(name, key, pos, size, color, calls=None, active=True, id=None, font=52, icon=None,
                anchor=(0.5, 0.5), extra_children=None, wrap=False):
    children = []
    if icon:
        children.append(pic("Icon", icon, (-size[0] / 2 + 70, 0), (80, 80)))
        children.append(label("Label", key, (40 - BUTTON_PADDING / 2, 0),
                              (size[0] - 150 - BUTTON_PADDING, size[1]), font, wrap=wrap))
    elif key:
        children.append(label("Label", key, (0, 0), (size[0] - 2 * BUTTON_PADDING, size[1]), font,
                              wrap=wrap))
    children += extra_children or []
    return obj(name, [rect(pos, size, anchor), image("button", color, sliced=True), button(calls)],
               children, active=active, id=id)


# Elements anchored to the top edge keep below a display cutout.
NOTCH = {"type": "TopUINotchScript"}


def below_cutout(o):
    o["components"].append(dict(NOTCH))
    return o


def centred_with(o, label_id, centre, padding=20, icon_on_right=False):
    """Centres icon `o` and the label `label_id` as one group on x = `centre`."""
    o["components"].append({"type": "IconWithTextCenter", "centerPosition": centre, "padding": padding,
                            "iconOnRight": icon_on_right, "Text": label_id})
    return o


# Rows whose icon and value swap sides in a right-to-left language.
MIRROR = {"type": "ReadingDirectionMirror"}

# Behind a settings or language panel the menu must not read through (its long texts
# would show either side of the panel): the dim leaves a tenth of it.
PANEL_DIM = 0.9


def dim(alpha=0.6):
    return obj("Dim", [stretch(), image(None, DARK, alpha=alpha)])


# --- main menu -------------------------------------------------------------------------------

UPGRADES = [("Tires", "TiresLevel", "upgrade.tires", -340),
            ("Power", "PowerLevel", "upgrade.power", 0),
            ("CashBonus", "CashBonusLevel", "upgrade.cash_bonus", 340)]


def upgrade_button(name, key, caption, x):
    me = "up" + name
    bars = [obj("Bar%d" % i, [rect((-100 + 50 * i, 10), (40, 60)), image("bar", GOLD, sliced=True,
                                                                          raycast=False)])
            for i in range(5)]
    # Dim slots behind the bars keep the row readable when no bar is lit.
    slots = [obj("Slot%d" % i, [rect((-100 + 50 * i, 10), (40, 60)),
                                image("bar", with_alpha(WHITE, 0.18), sliced=True, raycast=False)])
             for i in range(5)]
    bar_ids = []
    for i, b in enumerate(bars):
        b["id"] = "%sBar%d" % (me, i)
        bar_ids.append(b["id"])
    counter = plain("Counter", "1", (0, 0), (90, 90), 44, DARK, id=me + "Counter")
    # The level badge sits on the card's corner, above the caption rather than on it.
    badge = obj("Badge", [rect((135, 195), (90, 90)), image("circle", GOLD, raycast=False)], [counter])
    basic = obj("BasicButton", [rect((0, -110), (300, 100)), image("button", GREEN, sliced=True,
                                                                    raycast=False)],
                [plain("PriceLabel", "300<sprite index=0>", (0, 0), (260, 90), 46)])
    # "FREE" runs to nine letters (Russian): the label gets all but the icon and a margin.
    video = obj("VideoButton", [rect((0, -110), (300, 100)), image("button", ORANGE, sliced=True,
                                                                    raycast=False)],
                [pic("Icon", "video", (-112, 0), (52, 52)), label("Label", "upgrade.free", (30, 0),
                                                                  (220, 90), 40)],
                active=False)
    shine = obj("Shine", [rect((0, 0), (0, 0), (0, 0), (1, 1)),
                          image("button", with_alpha(WHITE, 0), sliced=True, raycast=False)],
                id=me + "Shine")
    return obj(name, [rect((x, 0), (320, 420)), image("button", "#3A4050", sliced=True),
                      button([call(me, "UpdateButtonScript", "BuyUpgrade"),
                              call("ui", "UIController", "UpdateButtons")]),
                      {"type": "UpdateButtonScript", "UpgradeKey": key, "UpgradeBars": bar_ids,
                       "LevelCounter": me + "Counter", "ShineOverlay": me + "Shine"},
                      {"type": "UpgradeButtonSound"}],
               # The title takes two lines where the track's name is long ("CASH BONUS" in Russian).
               [label("Title", caption, (0, 100), (280, 96), 40, wrap=True)] + slots + bars
               + [badge, basic, video, shine],
               id=me)


def main_menu():
    start = obj("StartButton", [stretch(), image(None, with_alpha(WHITE, 0)),
                                {"type": "PointerTrigger"}], id="startButton")
    top = [
        # The wallet and the cash label centre as one group however long the sum grows.
        below_cutout(plain("Cash", "0<sprite index=0>", (-250, -60), (600, 100), 64, GOLD, "MiddleLeft",
                           (1, 1), id="cashLabel", pivot=(0, 0.5), shadow=True)),
        below_cutout(centred_with(pic("CashIcon", "wallet", (-400, -60), (90, 90), anchor=(1, 1),
                                      pivot=(0, 0.5)), "cashLabel", -300)),
        below_cutout(obj("SettingsButton", [rect((90, -90), (120, 120), (0, 1)),
                                            image("button", "#3A4050", sliced=True),
                                            button([call("ui", "UIController", "SwitchSettingsScreenActive")])],
                         [pic("Icon", "gear", (0, 0), (80, 80))])),
        below_cutout(label("LevelLabel", "menu.level", (0, -220), (900, 110), 84, WHITE, anchor=(0.5, 1),
                           params=["1"], shadow=True)),
        below_cutout(label("BonusLevelText", "menu.bonus_level", (0, -320), (900, 80), 56, GOLD,
                           anchor=(0.5, 1), active=False, shadow=True)),
        below_cutout(obj("Target", [rect((0, -430), (600, 130), (0.5, 1))],
                         [label("Caption", "menu.target", (-190, 0), (270, 80), 48, WHITE, "MiddleRight",
                                shadow=True),
                          centred_with(obj("Icon", [rect((0, 0), (96, 96), pivot=(0, 0.5)),
                                                    image("obstacle", raycast=False)], id="targetIcon"),
                                       "targetCount", 120),
                          plain("Count", " X9", (116, 0), (200, 90), 60, WHITE, "MiddleLeft", id="targetCount",
                                pivot=(0, 0.5), shadow=True)])),
        # Pulses in real time, so it breathes while the menu holds the game clock at 0.
        # 860 wide: at the pulse's 1.2 it still fits an upright phone's 1080; a long prompt
        # takes a second line.
        obj("TapToStart", [rect((0, 40), (860, 200)), text("", 80, shadow=True, fit=True, wrap=True),
                           localized("menu.tap_to_start"), {"type": "PulsingScript"}]),
        obj("Hint", [rect((0, -140), (96, 96)), image("hand", raycast=False)]),
        # The cross-promotion square: the advert's video in a raw image over a gold frame
        # (drawn first, so it stays behind the picture), clear of the cards' badges below,
        # of the start text above and of the car beside it. It, the cards and the boost
        # bar rise above a banner.
        obj("CrossPromoFrame", [rect((-360, 700), (324, 324), (0.5, 0)),
                                image("panel", GOLD, sliced=True, raycast=False), ABOVE_BANNER],
            id="crossPromoFrame"),
        obj("CrossPromo", [rect((-360, 710), (300, 300), (0.5, 0)),
                           {"type": "RawImage", "color": WHITE},
                           {"type": "EmbeddedSquareAdPlayer", "renderTextureResolution": 512,
                            "rawImage": "crossPromo", "frame": "crossPromoFrame"}, ABOVE_BANNER],
            id="crossPromo"),
        obj("BottomBar", [rect((0, 260), (1040, 440), (0.5, 0)), ABOVE_BANNER],
            [upgrade_button(*u) for u in UPGRADES], id="bottomBar"),
    ]
    return obj("Menu", [stretch()], [start] + top, id="menu")


# --- in-level display ---------------------------------------------------------------------------

def hud():
    # The level camera puts the car just below the screen's centre: the boost bar sits
    # under it at the bottom edge, the steering hint beside it (its hand swings 385
    # either way), both clear of the car and of the distance at the top.
    turbo = obj("TurboBar", [rect((0, 130), (640, 70), (0.5, 0)), {"type": "TurboBar", "mask": "turboMask"},
                             ABOVE_BANNER],
                [obj("Frame", [rect((0, 0), (660, 90)), image("button", with_alpha(DARK, 0.7), sliced=True,
                                                               raycast=False)]),
                 obj("Mask", [rect((0, 0), (640, 70), (0, 0.5), pivot=(0, 0.5)),
                              image("button", ORANGE, sliced=True, raycast=False)], id="turboMask"),
                 label("Caption", "hud.boost", (0, 80), (400, 60), 40, shadow=True)],
                active=False, id="turboBar")
    # Above the car, which the camera keeps below the screen's centre, and under the
    # distance: on screen whether the phone is held upright or sideways.
    tutorial = obj("TutorialBar", [rect((0, 330), (1000, 300)),
                                   {"type": "TutorialBarScript", "wheelImage": "tutorialWheel",
                                    "handAndWheel": "tutorialHand"}],
                   [label("Caption", "hud.steer_hint", (0, 150), (900, 70), 48, shadow=True),
                    obj("HandAndWheel", [rect((0, 0), (200, 200))],
                        [obj("Wheel", [rect((0, 20), (150, 150)), image("wheel", WHITE, raycast=False)],
                             id="tutorialWheel"),
                         pic("Hand", "hand", (20, -60), (110, 110))], id="tutorialHand")],
                   active=False, id="tutorialBar")
    skip = below_cutout(push_button("SkipButton", "hud.skip", (-190, -90), (340, 110), "#3A4050",
                                    anchor=(1, 1), active=False, id="skipButton", font=44))
    distance = below_cutout(plain("Distance", "0.00m", (0, -140), (900, 110), 72, WHITE, anchor=(0.5, 1),
                                  active=False, id="distLabel", shadow=True))
    distance["components"][1]["spriteAtlas"] = "sprites/distance"
    return obj("Hud", [stretch()], [distance, tutorial, turbo, skip])


# --- new-car screen ---------------------------------------------------------------------------

def new_car_screen():
    background = obj("Background", [rect((0, 0), (980, 1100)), image("panel", "#2A2F3A", sliced=True)],
                     # A slow star burst behind the prize, turning in real time over the held game:
                     # wider than the car picture (908 once scaled), so that its points ray out
                     # around the car rather than peek from under it.
                     [obj("Glow", [rect((0, 130), (960, 960)), image("star", with_alpha(GOLD, 0.22), raycast=False),
                                   {"type": "RotateUIElement", "rotationSpeed": 30}]),
                      label("Title", "newcar.title", (0, 430), (900, 120), 90, GOLD),
                      obj("CarImage", [rect((0, 130), (192, 96)), image("car_0", raycast=False)]),
                      push_button("VideoButton", "newcar.claim", (0, -200), (600, 140), ORANGE,
                                  [call("ui", "UIController", "ShowAdForCar", False)], icon="video"),
                      push_button("CollectButton", "newcar.claim", (0, -200), (600, 140), GREEN,
                                  [call("ui", "UIController", "ShowAdForCar", True)], active=False),
                      push_button("SkipButton", "newcar.no_thanks", (0, -400), (460, 110), "#3A4050",
                                  [call("ui", "UIController", "SkipNewCar")], font=44)])
    return obj("NewCar", [stretch()], [dim(0.75), background], active=False, id="newCar")


# --- end screen ---------------------------------------------------------------------------------

BAR_END = 360


def progress_bar():
    # The bar spans +-BAR_END: the bubble (300 wide, its icon beside the count) stays inside a
    # portrait phone's 1080 canvas units when it sits at the bar's end.
    y = 0
    children = [
        obj("Track", [rect((0, y), (2 * BAR_END + 20, 36)), image("button", with_alpha(WHITE, 0.25), sliced=True,
                                                     raycast=False)]),
        obj("Wypelnienie", [rect((-BAR_END, y), (0, 36)), image("button", GREEN, sliced=True, raycast=False)]),
        obj("PoczatekPaska", [rect((-BAR_END, y), (16, 60)), image("marker", WHITE, raycast=False)]),
        obj("KoniecPaska", [rect((BAR_END, y), (16, 60)), image("marker", WHITE, raycast=False)]),
        obj("DolnaKropka", [rect((-BAR_END, y - 50), (30, 30)), image("circle", WHITE, raycast=False)]),
        obj("GornaKropka", [rect((-BAR_END, y + 50), (30, 30)), image("circle", WHITE, raycast=False)]),
        obj("DolnyZnacznik", [rect((-BAR_END, y - 40), (20, 44)), image("marker", GOLD, raycast=False)]),
        obj("ZnacznikBest", [rect((-BAR_END, y - 90), (200, 50)), image("button", GOLD, sliced=True,
                                                                    raycast=False)],
            [label("Label", "end.best", (0, 0), (184, 50), 32, DARK)]),
        # The finish past the bar's end: the flag in full colour with a tick once the level's
        # end was reached, greyed out when it was missed (a full bar of obstacles is no win).
        obj("Finish", [rect((BAR_END + 65, y), (80, 80))],
            [obj("Reached", [rect((0, 0), (80, 80)), image("flag", raycast=False)],
                 [obj("Tick", [rect((26, -26), (44, 44)), image("check", raycast=False)])], active=False),
             obj("Missed", [rect((0, 0), (80, 80)), image("flag", raycast=False, alpha=0.35)])]),
        obj("Dymek", [rect((-BAR_END, y + 140), (300, 140)), image("bubble", WHITE, sliced=True, raycast=False)],
            [obj("Przeszkoda", [rect((0, 10), (96, 96)), image("obstacle", raycast=False)]),
             obj("Licznik", [rect((0, 10), (160, 90)), text("X0", 64, DARK)])]),
    ]
    return obj("ProgressBar", [rect((0, 340), (2 * BAR_END + 20, 60))], children, id="progressBar")


DIAL_LABELS = [(2, 87), (3, 1.5), (4, -56), (5, -94), (6, -123.5)]


def multiplier():
    import math
    labels = []
    for m, z in DIAL_LABELS:
        a = math.radians(90 + z)
        labels.append(plain("X%d" % m, "x%d" % m, (round(math.cos(a) * 118), round(math.sin(a) * 118)),
                            (90, 60), 38, WHITE))
    dial = obj("Dial", [rect((0, 80), (300, 300)), image("dial", raycast=False),
                        {"type": "EndScreenAdBonusScript", "arrow": "arrow", "cash": "multiplied"}],
               # The needle ends inside the ring of labels (118 out, 30 half-height), so that
               # it never covers the figure it points at.
               labels + [obj("Arrow", [rect((0, 0), (24, 90), pivot=(0.5, 14 / 170)),
                                       image("arrow", raycast=False)], id="arrow")],
               id="endBonus")
    ad_button = push_button("AdButton", "end.multiply", (0, -230), (700, 140), ORANGE,
                            [call("ui", "UIController", "ShowEndScreenAd")], icon="video", font=48,
                            extra_children=[], wrap=True)
    ad_collect = obj("AdCollectButton", [rect((0, -230), (700, 140)), image("button", GREEN, sliced=True),
                                         button()],
                     [plain("AdReward", "0<sprite index=0>", (0, 0), (660, 120), 64)],
                     active=False, id="adCollectButton")
    return obj("Licznik", [rect((0, -150), (900, 520))],
               # The multiplied sum on a backing of its own, so that what lies behind the dial
               # (the car's roof) does not show through under the figure.
               [dial, obj("MultipliedBack", [rect((0, -80), (380, 90)), image("button", DARK, sliced=True,
                                                                           raycast=False, alpha=0.9)]),
                plain("Multiplied", "0<sprite index=0>", (0, -80), (340, 80), 56, GOLD, id="multiplied"),
                ad_button, ad_collect])


def end_screen():
    grid = obj("CarGrid", [rect((0, -720), (1000, 170)),
                           {"type": "GridLayout", "cellSize": [210, 130], "spacing": [20, 20], "columns": 4,
                            "centre": True},
                           {"type": "ButtonGridScript", "buttonPrefab": "templates/ui/CarButton"}],
               id="carGrid")
    children = [
        dim(0.7),
        # The trophy below the distance, which stays on screen over the end screen.
        # Between the distance (down to 195 from the top) and the progress bar's bubble
        # (from 410): the outcome in words, won beside the trophy, or lost with the reason.
        obj("Cup", [rect((-470, -265), (120, 120), (0.5, 1)), image("cup", raycast=False)], active=False),
        label("Congratulations", "end.congratulations", (0, -250), (800, 90), 72, GOLD, anchor=(0.5, 1),
              active=False, shadow=True),
        obj("Outcome", [stretch()],
            [label("Won", "end.win", (0, -250), (800, 90), 72, GOLD, anchor=(0.5, 1), active=False, shadow=True),
             label("Lost", "end.lose", (0, -250), (1000, 90), 72, WHITE, anchor=(0.5, 1), active=False,
                   shadow=True),
             label("Reason", "end.finish_missed", (0, -340), (1000, 70), 46, ORANGE, anchor=(0.5, 1),
                   active=False, shadow=True)]),
        obj("Reward", [rect((0, 165), (900, 120)), text("", 96, GOLD, fit=True),
                       localized("end.reward", ["0"])], id="endCash"),
        progress_bar(),
        multiplier(),
        push_button("CollectButton", "end.collect", (0, -545), (460, 120), "#3A4050", id="collectButton",
                    font=48),
        push_button("NextLevelButton", "end.next", (0, -545), (560, 140), GREEN, active=False,
                    id="nextLevelButton"),
        push_button("NextStageButton", "end.next_stage", (0, -880), (460, 110), BLUE, active=False,
                    id="nextStageButton", font=44),
        grid,
    ]
    return obj("EndScreen", [stretch()], children, active=False, id="endScreen")


# --- offline earnings, rate us, settings, notice ----------------------------------------------------

def offline_screen():
    collect = obj("Collect", [rect((0, -120), (600, 140)), image("button", GREEN, sliced=True),
                              button([call("ui", "UIController", "OfflineCollect", False)])],
                  [label("Label", "offline.collect", (0, 100), (600, 60), 40),
                   plain("Coins", "0 <sprite index=0>", (0, 0), (560, 120), 64)])
    more = push_button("VideoCollect", "offline.collect_more", (0, -330), (600, 130), ORANGE,
                       [call("ui", "UIController", "OfflineCollect", True)], icon="video", font=44)
    background = obj("Background", [rect((0, 0), (900, 900)), image("panel", "#2A2F3A", sliced=True)],
                     [label("Title", "offline.title", (0, 330), (860, 110), 72, GOLD),
                      pic("Coin", "cash", (0, 130), (160, 160)), collect, more])
    return obj("Offline", [stretch()], [dim(0.75), background], active=False, id="offline")


def rate_us_screen():
    stars = [pic("Star%d" % i, "star", (-240 + 120 * i, 0), (100, 100)) for i in range(5)]
    safe = obj("Safe", [rect((0, 120), (860, 300))],
               [label("Title", "rate.title", (0, 40), (860, 110), 64, GOLD)], active=False)
    unsafe = obj("Unsafe", [rect((0, 120), (860, 300))],
                 [label("Title", "rate.title", (0, 120), (860, 100), 64, GOLD),
                  obj("Stars", [rect((0, 0), (600, 100))], stars),
                  label("Text", "rate.text", (0, -110), (820, 80), 44, WHITE, wrap=True)])
    background = obj("Background", [rect((0, 0), (920, 900)), image("panel", "#2A2F3A", sliced=True)],
                     [safe, unsafe,
                      push_button("RateButton", "rate.rate", (0, -170), (560, 140), GREEN,
                                  [call("ui", "UIController", "OnRateUsButton")]),
                      push_button("LaterButton", "rate.later", (0, -350), (400, 110), "#3A4050", font=44)])
    return obj("RateUs", [stretch()], [dim(0.75), background], active=False, id="rateUs")


# The settings rows fill the panel (860) but for a margin.
ROW_WIDTH = 800


def switch_row(name, y, icon, key, calls, on_id, off_id, components=None):
    """A settings row: icon, caption and an ON/OFF face (the code shows one of them)."""
    # Laid out as the vibration switch: "off" runs to eleven letters in some languages, as
    # long as the caption, so each gets a box of 310.
    return obj(name, [rect((0, y), (ROW_WIDTH, 130)), image("button", BLUE, sliced=True), button(calls), MIRROR]
               + (components or []),
               [pic("Icon", icon, (-335, 0), (90, 90)),
                label("Label", key, (-125, 0), (310, 100), 48, WHITE, "MiddleLeft"),
                obj("On", [rect((225, 0), (310, 100)), text("", 48, GOLD, fit=True), localized("settings.on")],
                    id=on_id),
                obj("Off", [rect((225, 0), (310, 100)), text("", 48, "#FFC2CB", fit=True),
                            localized("settings.off")], active=False, id=off_id)],
               id=name.lower())


def link_button(name, key, y, kind, id):
    b = push_button(name, key, (0, y), (640, 110), "#3A4050", [call(id, "PrivacyPolicyButton", "OnButtonClick")],
                    id=id, font=40)
    # "type" names the component in a content file, so the button's `type` is authored as "buttonType".
    b["components"].append({"type": "PrivacyPolicyButton", "buttonType": kind})
    return b


def settings_screen():
    menu = obj("SettingsMenu", [rect((0, 0), (860, 1280)), image("panel", "#2A2F3A", sliced=True)],
               [label("Title", "settings.title", (0, 530), (800, 110), 72, GOLD),
                obj("LastCenter", [rect((0, 30), (760, 140))]),
                obj("Bottom", [rect((0, -560), (760, 200))],
                    [obj("CloseButton", [rect((0, 0), (160, 160)), image("circle", GREEN),
                                         button([call("ui", "UIController", "SwitchSettingsScreenActive")])],
                         [pic("Icon", "check", (0, 0), (130, 130))], id="settingsClose")])])
    # "Off" runs to eleven letters in some languages: the state gets a third of the switch.
    vibration = obj("Vibration", [rect((0, 360), (ROW_WIDTH, 130)), image("button", BLUE, sliced=True),
                                  button([call("ui", "UIController", "SwitchHaptics")]), MIRROR],
                    [pic("Icon", "vibration", (-335, 0), (90, 90)),
                     label("Label", "settings.vibration", (-125, 0), (310, 100), 48, WHITE, "MiddleLeft"),
                     label("HapticsON", "settings.on", (225, 0), (310, 100), 48, GOLD),
                     label("HapticsOFF", "settings.off", (225, 0), (310, 100), 48, "#FFC2CB",
                           active=False)])
    sound = switch_row("Sound", 200, "speaker", "settings.sound",
                       [call("sound", "SoundButtonScript", "SwitchSound")], "soundOn", "soundOff",
                       [{"type": "SoundButtonScript", "soundOn": "soundOn", "soundOff": "soundOff"}])
    language = push_button("LanguageButton", "settings.language", (0, 40), (640, 130), BLUE,
                           [call("languageScreen", "LanguageScreenScript", "Show")], icon="globe", font=48)
    language["components"].append(MIRROR)
    privacy = link_button("PrivacyPolicyButton", "settings.privacy_policy", -130, "PrivacyPolicy", "privacyButton")
    terms = link_button("TermsButton", "settings.terms", -270, "TermsOfService", "termsButton")
    # The back key (Escape) closes the panel as its close button does.
    return obj("Settings", [stretch(), {"type": "BackKey", "button": "settingsClose"}],
               [dim(PANEL_DIM), menu, vibration, sound, language, privacy, terms], active=False, id="settings")


def supported_languages():
    """The languages the shipped configuration offers, as the localization service names them."""
    with open(os.path.join(CONTENT, "config", "talvane-config.json"), encoding="utf-8") as f:
        node = json.load(f)["localization"]
    return [(l["name"], l.get("translatedName") or l["name"]) for l in node["languages"]
            if l.get("isSupported", True)]


def language_button(name, shown, x, y):
    """One language: object named as the service names it, a check box and the language's own name."""
    name_text = text("", 44, "#F0F0F0", "MiddleLeft", fit=True)
    name_text["fallbackFonts"] = [CJK_FONT]
    # The name is not translated; a localized text with a raw string still draws a
    # right-to-left name (Arabic, Hebrew) in display order, joined.
    raw_name = {"type": "LocalizedTextMeshProUgui", "localizedText": {"localizedEntry": {"rawString": shown}}}
    return obj(name, [rect((x, y), (400, 130)), image("button", "#3A4050", sliced=True), button(),
                      {"type": "ChangeLanguageButtonScript", "language": name}, MIRROR],
               [obj("Checkbox", [rect((-140, 0), (76, 76)), image("circle", with_alpha(WHITE, 0.25), raycast=False)],
                    [pic("Mark", "check", (0, 0), (64, 64), active=False)]),
                obj("Name", [rect((40, 0), (240, 110)), name_text, raw_name])])


def language_screen():
    languages = supported_languages()
    rows = (len(languages) + 1) // 2
    top = 80 * (rows - 1)
    buttons = [language_button(name, shown, -215 + 430 * (i % 2), top - 160 * (i // 2))
               for i, (name, shown) in enumerate(languages)]
    height = 160 * rows + 480
    panel = obj("Panel", [rect((0, 0), (920, height)), image("panel", "#2A2F3A", sliced=True)],
                [label("Title", "settings.language", (0, height / 2 - 110), (860, 110), 72, GOLD),
                 # The list reads from the right in a right-to-left language, as its rows do.
                 obj("List", [rect((0, 0), (880, 160 * rows)), MIRROR], buttons),
                 obj("CloseButton", [rect((0, -height / 2 + 120), (160, 160)), image("circle", GREEN),
                                     button([call("languageScreen", "LanguageScreenScript", "Hide")])],
                     [pic("Icon", "check", (0, 0), (130, 130))], id="languageClose")])
    return obj("Language", [stretch(), {"type": "LanguageScreenScript"},
                            {"type": "BackKey", "button": "languageClose"}], [dim(PANEL_DIM), panel],
               active=False, id="languageScreen")


def notice():
    return obj("Notice", [rect((0, 0), (900, 200)), image("panel", DARK, sliced=True, raycast=False),
                          {"type": "NoAdScript", "_text": "noticeText", "_image": "notice"}],
               [obj("Text", [rect((0, 0), (840, 180)), text("", 46, WHITE, wrap=True, fit=True),
                             localized("ad.not_available")], id="noticeText")],
               active=False, id="notice")


# --- the car grid's button -----------------------------------------------------------------------

CAR_COUNT = [3, 3, 4, 3, 4, 4]  # per scene index, as the game's constants
HOVER_SCENE = 3                 # the scene whose cars hover
VARIANTS = 2


def car_button():
    scenes = []
    for scene, count in enumerate(CAR_COUNT):
        shape = "hover" if scene == HOVER_SCENE else "car"
        variants = []
        for variant in range(VARIANTS):
            cars = [{"on": sprite("%s_%d" % (shape, (car + variant) % 4)), "off": sprite("%s_grey" % shape)}
                    for car in range(count)]
            variants.append({"spritesByCarId": cars})
        scenes.append({"spritesByVariant": variants})
    return obj("CarButton", [rect((0, 0), (210, 130)), image("button", "#3A4050", sliced=True),
                             button([call("self", "ChangeCarButton", "OnClick")]),
                             {"type": "ChangeCarButton", "spritesByLevelCarAndVariant": scenes,
                              "GrayCar": "gray", "ColorCar": "color", "Lock": "lock", "AdIcon": "adIcon",
                              "CarChosen": "chosen"}],
               [obj("ColorCar", [rect((0, 0), (192, 96)), image("car_0", raycast=False)], id="color"),
                obj("GrayCar", [rect((0, 0), (192, 96)), image("car_grey", raycast=False)], id="gray"),
                pic("Lock", "lock", (0, 0), (64, 64), id="lock"),
                pic("AdIcon", "video", (70, 40), (56, 56), id="adIcon"),
                pic("CarChosen", "check", (80, 45), (50, 50), active=False, id="chosen")],
               id="self")


def level_ui():
    controller = {
        "type": "UIController",
        "obstacleSprite": sprite("obstacle"), "bonusLevelObstacleSprite": sprite("obstacle_bonus"),
        "endScreenSprite": sprite("obstacle"), "bonusLevelEndScreenSprite": sprite("obstacle_bonus"),
        "carToUnlockSprites": [{"sprites": [sprite("car_%d" % ((i + v) % 4)) for i in range(1, 4)]}
                               for v in range(VARIANTS)],
        "menuTargetLabel": "targetCount", "menuTargetImage": "targetIcon",
        "mainMenuScreen": "menu", "mainMenuBottomBar": "bottomBar", "mainMenuCrossPromo": "crossPromo",
        "bonusLevelText": "ui/Menu/BonusLevelText", "distLabel": "distLabel", "cashLabel": "cashLabel",
        "endScreeenButttonGrid": "carGrid", "endScreen": "endScreen", "endScreenCashLabel": "endCash",
        "endScreenProgressBar": "progressBar", "nextLevelButton": "nextLevelButton",
        "collectButton": "collectButton", "AdCollectButton": "adCollectButton",
        "tutorialBar": "tutorialBar", "upgradeButtons": ["upTires", "upPower", "upCashBonus"],
        "skipButton": "skipButton", "startButton": "startButton", "nextStageButton": "nextStageButton",
        "noAdPopup": "notice", "NewCarUnlockedScreen": "newCar", "endBonus": "endBonus",
        "SettingsScreen": "settings", "offlineRewardScreen": "offline", "RateUsScreen": "rateUs",
        "levelLabel": "ui/Menu/LevelLabel", "turboBar": "turboBar",
    }
    return {
        "//": "Written by tools/ui-content/make_level_ui.py; edit the script, not this file.",
        "name": "LevelUI", "id": "ui",
        "components": [
            {"type": "Canvas", "sortingOrder": 10},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "matchWidthOrHeight": 1.0},
            {"type": "ScalingScript"},
            controller,
        ],
        "children": [main_menu(), hud(), end_screen(), new_car_screen(), offline_screen(), rate_us_screen(),
                     settings_screen(), language_screen(), notice()],
    }


def dumps(value, indent=0):
    """JSON with one key per line, but short lists and small records kept on one line."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= 100 and not (isinstance(value, dict) and "children" in value):
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(value, dict):
        items = ['%s%s: %s' % (inner, json.dumps(k), dumps(v, indent + 2)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        items = [inner + dumps(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return flat


def main():
    out = os.path.join(CONTENT, "templates", "ui")
    os.makedirs(out, exist_ok=True)
    for name, doc in (("LevelUI", level_ui()), ("CarButton", car_button())):
        if name == "CarButton":
            doc = dict({"//": "Written by tools/ui-content/make_level_ui.py; edit the script, not this file."},
                       **doc)
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write(dumps(doc) + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
