#!/usr/bin/python3
"""Writes content/fonts/NotoSansCJKjp-Bold.otf: the bold Japanese face of Debian's
fonts-noto-cjk, cut down to the characters the game's Japanese texts use, so that bold
labels in Japanese are drawn bold (DejaVu Sans Bold draws no Japanese and falls back to
this face), without shipping the whole 20 MB collection.

    /usr/bin/python3 tools/fonts/make_cjk_bold.py

Needs the Debian packages fonts-noto-cjk and python3-fonttools. Run it again after
changing the Japanese translation table (tools/localization/translations.py); the
level UI's text-fit test fails on a character the face lacks.
"""
import argparse
import json
import pathlib

# The usage before the font library is needed, so --help works without it.
if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__.splitlines()[0]).parse_args()

from fontTools import subset  # noqa: E402
from fontTools.ttLib import TTCollection  # noqa: E402

SOURCE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FACE = 0  # Noto Sans CJK JP Bold
ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "content/fonts/NotoSansCJKjp-Bold.otf"


def wanted_characters():
    document = json.loads((ROOT / "content/config/talvane-config.json").read_text(encoding="utf-8"))
    node = document["localization"]
    texts = list(node["languageTranslationsCollection"]["japanese"].values())
    texts += [language.get("translatedName", "") for language in node["languages"]]
    # Printable ASCII too: digits and Latin inside a Japanese text are drawn by the same face.
    chars = {c for text in texts for c in text if ord(c) >= 0x2000} | {chr(c) for c in range(0x20, 0x7F)}
    # Japanese punctuation and the full-width forms a translator reaches for first.
    chars |= {chr(c) for c in range(0x3000, 0x3040)} | {chr(c) for c in range(0xFF01, 0xFF5F)}
    return sorted(chars)


def main():
    font = TTCollection(SOURCE).fonts[FACE]
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(wanted_characters()))
    subsetter.subset(font)
    font.save(str(OUT))
    print("wrote %s (%d bytes)" % (OUT, OUT.stat().st_size))


if __name__ == "__main__":
    main()
