#!/usr/bin/env python3
"""Writes the "localization" node of content/config/talvane-config.json: the game's
languages, the font settings and every translation table. Edit the tables here and run
    python3 tools/localization/translations.py
Only the "localization" node of the document is replaced; the rest stays as it is."""
import argparse
import json
import pathlib
import re

KEYS = [
    "menu.tap_to_start", "menu.hold_to_drive", "menu.level", "menu.bonus_level", "menu.target",
    "upgrade.tires", "upgrade.power", "upgrade.cash_bonus", "upgrade.free", "upgrade.level",
    "upgrade.next_car", "hud.distance", "hud.boost", "hud.skip", "hud.steer_hint",
    "newcar.title", "newcar.claim", "newcar.no_thanks", "end.win", "end.lose",
    "end.congratulations", "end.reward", "end.collect", "end.next", "end.next_stage", "end.best",
    "end.multiply", "offline.title", "offline.collect", "offline.collect_more", "rate.title",
    "rate.text", "rate.rate", "rate.later", "settings.title", "settings.vibration",
    "settings.sound", "settings.language", "settings.privacy_policy", "settings.terms",
    "settings.on", "settings.off", "ad.not_available", "common.loading", "end.finish_missed",
]

REWARD = "{0}<sprite index=0>"

TABLES = {
    "English": ["TAP TO START", "HOLD TO DRIVE", "LEVEL {0}", "BONUS LEVEL", "TARGET",
                "TIRES", "POWER", "CASH BONUS", "FREE", "LVL {0}",
                "NEXT CAR", "DISTANCE", "BOOST", "SKIP", "SWIPE TO STEER",
                "NEW CAR!", "CLAIM", "NO THANKS", "LEVEL COMPLETE!", "TRY AGAIN!",
                "CONGRATULATIONS!", REWARD, "COLLECT", "NEXT", "NEXT STAGE", "BEST",
                "MULTIPLY REWARD", "OFFLINE EARNINGS", "COLLECT", "COLLECT MORE", "ENJOYING THE GAME?",
                "Please rate us in the store!", "RATE US", "LATER", "SETTINGS", "VIBRATION",
                "SOUND", "LANGUAGE", "PRIVACY POLICY", "TERMS OF SERVICE",
                "ON", "OFF", "No video available. Try again later!", "LOADING...", "FINISH NOT REACHED"],
    "German": ["TIPPEN ZUM STARTEN", "HALTEN ZUM FAHREN", "LEVEL {0}", "BONUSLEVEL", "ZIEL",
               "REIFEN", "LEISTUNG", "GELDBONUS", "GRATIS", "STUFE {0}",
               "NÄCHSTES AUTO", "ENTFERNUNG", "BOOST", "ÜBERSPRINGEN", "WISCHEN ZUM LENKEN",
               "NEUES AUTO!", "ABHOLEN", "NEIN, DANKE", "LEVEL GESCHAFFT!", "NOCHMAL VERSUCHEN!",
               "GLÜCKWUNSCH!", REWARD, "EINSAMMELN", "WEITER", "NÄCHSTE ETAPPE", "BESTWERT",
               "BELOHNUNG ERHÖHEN", "OFFLINE-EINNAHMEN", "EINSAMMELN", "MEHR EINSAMMELN",
               "GEFÄLLT DIR DAS SPIEL?", "Bitte bewerte uns im Store!", "BEWERTEN", "SPÄTER",
               "EINSTELLUNGEN", "VIBRATION", "TON", "SPRACHE", "DATENSCHUTZ",
               "NUTZUNGSBEDINGUNGEN", "AN", "AUS", "Kein Video verfügbar. Versuche es später!",
               "LADEN...", "ZIEL NICHT ERREICHT"],
    "French": ["TOUCHEZ POUR COMMENCER", "MAINTENEZ POUR ROULER", "NIVEAU {0}", "NIVEAU BONUS",
               "OBJECTIF", "PNEUS", "PUISSANCE", "BONUS D'ARGENT", "GRATUIT", "NIV. {0}",
               "VOITURE SUIVANTE", "DISTANCE", "TURBO", "PASSER", "GLISSEZ POUR DIRIGER",
               "NOUVELLE VOITURE !", "RÉCUPÉRER", "NON MERCI", "NIVEAU TERMINÉ !", "RÉESSAYEZ !",
               "FÉLICITATIONS !", REWARD, "RÉCUPÉRER", "SUIVANT", "ÉTAPE SUIVANTE", "RECORD",
               "MULTIPLIER LA RÉCOMPENSE", "GAINS HORS LIGNE", "RÉCUPÉRER", "RÉCUPÉRER PLUS",
               "LE JEU VOUS PLAÎT ?", "Notez-nous sur le store !", "NOTER", "PLUS TARD",
               "PARAMÈTRES", "VIBRATION", "SON", "LANGUE", "CONFIDENTIALITÉ",
               "CONDITIONS D'UTILISATION", "ACTIVÉ", "DÉSACTIVÉ",
               "Aucune vidéo disponible. Réessayez plus tard !", "CHARGEMENT...", "ARRIVÉE NON ATTEINTE"],
    "Spanish": ["TOCA PARA EMPEZAR", "MANTÉN PARA CONDUCIR", "NIVEL {0}", "NIVEL EXTRA",
                "OBJETIVO", "NEUMÁTICOS", "POTENCIA", "BONO DE DINERO", "GRATIS", "NV. {0}",
                "SIGUIENTE COCHE", "DISTANCIA", "TURBO", "SALTAR", "DESLIZA PARA GIRAR",
                "¡COCHE NUEVO!", "RECLAMAR", "NO, GRACIAS", "¡NIVEL SUPERADO!",
                "¡INTÉNTALO DE NUEVO!", "¡ENHORABUENA!", REWARD, "RECOGER", "SIGUIENTE",
                "SIGUIENTE ETAPA", "RÉCORD", "MULTIPLICAR PREMIO", "GANANCIAS SIN CONEXIÓN",
                "RECOGER", "RECOGER MÁS", "¿TE GUSTA EL JUEGO?", "¡Valóranos en la tienda!",
                "VALORAR", "MÁS TARDE", "AJUSTES", "VIBRACIÓN", "SONIDO", "IDIOMA",
                "PRIVACIDAD", "TÉRMINOS DEL SERVICIO", "ACTIVADO", "DESACTIVADO",
                "No hay vídeos disponibles. ¡Inténtalo más tarde!", "CARGANDO...", "META NO ALCANZADA"],
    "Portuguese": ["TOCA PARA COMEÇAR", "MANTÉM PARA CONDUZIR", "NÍVEL {0}", "NÍVEL BÓNUS",
                   "OBJETIVO", "PNEUS", "POTÊNCIA", "BÓNUS DE DINHEIRO", "GRÁTIS", "NV. {0}",
                   "PRÓXIMO CARRO", "DISTÂNCIA", "TURBO", "SALTAR", "DESLIZA PARA VIRAR",
                   "CARRO NOVO!", "RECEBER", "NÃO, OBRIGADO", "NÍVEL CONCLUÍDO!",
                   "TENTA OUTRA VEZ!", "PARABÉNS!", REWARD, "RECOLHER", "SEGUINTE",
                   "PRÓXIMA ETAPA", "RECORDE", "MULTIPLICAR PRÉMIO", "GANHOS OFFLINE",
                   "RECOLHER", "RECOLHER MAIS", "ESTÁS A GOSTAR DO JOGO?", "Avalia-nos na loja!",
                   "AVALIAR", "MAIS TARDE", "DEFINIÇÕES", "VIBRAÇÃO", "SOM", "IDIOMA",
                   "PRIVACIDADE", "TERMOS DE SERVIÇO", "LIGADO", "DESLIGADO",
                   "Nenhum vídeo disponível. Tenta mais tarde!", "A CARREGAR...", "META NÃO ALCANÇADA"],
    "Russian": ["НАЖМИТЕ, ЧТОБЫ НАЧАТЬ", "УДЕРЖИВАЙТЕ, ЧТОБЫ ЕХАТЬ", "УРОВЕНЬ {0}",
                "БОНУСНЫЙ УРОВЕНЬ", "ЦЕЛЬ", "ШИНЫ", "МОЩНОСТЬ", "ДЕНЕЖНЫЙ БОНУС", "БЕСПЛАТНО",
                "УР. {0}", "СЛЕДУЮЩАЯ МАШИНА", "ДИСТАНЦИЯ", "ТУРБО", "ПРОПУСТИТЬ",
                "ПРОВЕДИТЕ, ЧТОБЫ РУЛИТЬ", "НОВАЯ МАШИНА!", "ЗАБРАТЬ", "НЕТ, СПАСИБО",
                "УРОВЕНЬ ПРОЙДЕН!", "ПОПРОБУЙТЕ ЕЩЁ РАЗ!", "ПОЗДРАВЛЯЕМ!", REWARD, "СОБРАТЬ",
                "ДАЛЕЕ", "СЛЕДУЮЩИЙ ЭТАП", "РЕКОРД", "УМНОЖИТЬ НАГРАДУ", "ОФЛАЙН-ДОХОД",
                "СОБРАТЬ", "СОБРАТЬ БОЛЬШЕ", "НРАВИТСЯ ИГРА?", "Оцените нас в магазине!",
                "ОЦЕНИТЬ", "ПОЗЖЕ", "НАСТРОЙКИ", "ВИБРАЦИЯ", "ЗВУК", "ЯЗЫК",
                "КОНФИДЕНЦИАЛЬНОСТЬ", "УСЛОВИЯ ИСПОЛЬЗОВАНИЯ", "ВКЛ", "ВЫКЛ",
                "Видео недоступно. Попробуйте позже!", "ЗАГРУЗКА...", "ФИНИШ НЕ ДОСТИГНУТ"],
    "Turkish": ["BAŞLAMAK İÇİN DOKUN", "SÜRMEK İÇİN BASILI TUT", "SEVİYE {0}", "BONUS SEVİYE",
                "HEDEF", "LASTİKLER", "GÜÇ", "PARA BONUSU", "ÜCRETSİZ", "SEV. {0}",
                "SONRAKİ ARABA", "MESAFE", "TURBO", "ATLA", "YÖNLENDİRMEK İÇİN KAYDIR",
                "YENİ ARABA!", "AL", "HAYIR, TEŞEKKÜRLER", "SEVİYE TAMAMLANDI!", "TEKRAR DENE!",
                "TEBRİKLER!", REWARD, "TOPLA", "İLERİ", "SONRAKİ AŞAMA", "REKOR", "ÖDÜLÜ KATLA",
                "ÇEVRİMDIŞI KAZANÇ", "TOPLA", "DAHA FAZLA TOPLA", "OYUNU SEVDİN Mİ?",
                "Lütfen mağazada bizi değerlendir!", "DEĞERLENDİR", "SONRA", "AYARLAR",
                "TİTREŞİM", "SES", "DİL", "GİZLİLİK", "KULLANIM KOŞULLARI", "AÇIK", "KAPALI",
                "Video yok. Daha sonra tekrar dene!", "YÜKLENİYOR...", "BİTİŞE ULAŞILAMADI"],
    "Japanese": ["タップしてスタート", "長押しで走る", "レベル {0}", "ボーナスレベル", "目標",
                 "タイヤ", "パワー", "キャッシュボーナス", "無料", "Lv. {0}",
                 "次の車", "距離", "ブースト", "スキップ", "スワイプで操作",
                 "新しい車！", "受け取る", "いいえ、結構です", "レベルクリア！", "もう一度！",
                 "おめでとう！", REWARD, "受け取る", "次へ", "次のステージ", "ベスト",
                 "報酬を増やす", "オフライン収益", "受け取る", "もっと受け取る",
                 "ゲームを楽しんでいますか？", "ストアで評価してください！", "評価する", "後で",
                 "設定", "バイブレーション", "サウンド", "言語", "プライバシーポリシー", "利用規約",
                 "オン", "オフ", "動画がありません。後でもう一度お試しください！", "読み込み中...", "ゴールに届かなかった"],
    "Arabic": ["انقر للبدء", "اضغط مطولاً للقيادة", "المستوى {0}", "مستوى إضافي", "الهدف",
               "الإطارات", "القوة", "مكافأة نقدية", "مجاناً", "مستوى {0}",
               "السيارة التالية", "المسافة", "تعزيز", "تخطي", "اسحب للتوجيه",
               "سيارة جديدة!", "احصل عليها", "لا، شكراً", "اكتمل المستوى!", "حاول مرة أخرى!",
               "تهانينا!", REWARD, "اجمع", "التالي", "المرحلة التالية", "الأفضل",
               "ضاعف المكافأة", "أرباح دون اتصال", "اجمع", "اجمع المزيد", "هل تستمتع باللعبة؟",
               "قيّمنا في المتجر من فضلك!", "قيّمنا", "لاحقاً", "الإعدادات", "الاهتزاز",
               "الصوت", "اللغة", "سياسة الخصوصية", "شروط الخدمة", "تشغيل", "إيقاف",
               "لا يوجد فيديو متاح. حاول لاحقاً!", "جارٍ التحميل...", "لم تصل إلى خط النهاية"],
    "Hebrew": ["הקש כדי להתחיל", "החזק כדי לנסוע", "שלב {0}", "שלב בונוס", "יעד",
               "צמיגים", "כוח", "בונוס מזומן", "חינם", "רמה {0}",
               "המכונית הבאה", "מרחק", "טורבו", "דלג", "החלק כדי לנווט",
               "מכונית חדשה!", "קבל", "לא תודה", "השלב הושלם!", "נסה שוב!",
               "כל הכבוד!", REWARD, "אסוף", "הבא", "השלב הבא", "שיא",
               "הכפל את הפרס", "רווחים במצב לא מקוון", "אסוף", "אסוף עוד", "נהנים מהמשחק?",
               "דרגו אותנו בחנות!", "דרגו אותנו", "אחר כך", "הגדרות", "רטט",
               "צליל", "שפה", "מדיניות פרטיות", "תנאי שימוש", "פועל", "כבוי",
               "אין סרטון זמין. נסו שוב מאוחר יותר!", "טוען...", "לא הגעת לקו הסיום"],
}

# name, its own name, right to left, culture
LANGUAGES = [
    ("English", "English", False, "en-US"),
    ("German", "Deutsch", False, "de-DE"),
    ("French", "Français", False, "fr-FR"),
    ("Spanish", "Español", False, "es-ES"),
    ("Portuguese", "Português", False, "pt-PT"),
    ("Russian", "Русский", False, "ru-RU"),
    ("Turkish", "Türkçe", False, "tr-TR"),
    ("Japanese", "日本語", False, "ja-JP"),
    ("Arabic", "العربية", True, "ar-SA"),
    ("Hebrew", "עברית", True, "he-IL"),
]

# A language picker shows each language in its own name (`translatedName`), as raw text:
# putting every name in every table would make every table need a Japanese font.


def node(existing=None):
    """The node; `existing` is the document's current one, whose texts under keys these
    tables do not own (the privacy popup's, written by hand) are kept ahead of the tables'."""
    collection = (existing or {}).get("languageTranslationsCollection", {})
    for name, values in TABLES.items():
        assert len(values) == len(KEYS), f"{name}: {len(values)} texts for {len(KEYS)} keys"
    return {
        "forceDefaultLanguage": False,
        "defaultLanguage": "English",
        "returnDebugInfoInLocalizedStrings": False,
        "languages": [
            {"name": n, "isSupported": True, "translatedName": t, "rightToLeft": r,
             "cultureInfoName": c} for n, t, r, c in LANGUAGES
        ],
        "fontsConfiguration": [
            {"fontName": "DejaVuSans", "lineHeightOffset": 1, "unsupportedLanguages": ["Japanese"]},
            {"fontName": "DejaVuSans-Bold", "lineHeightOffset": 1,
             "unsupportedLanguages": ["Japanese"]},
            {"fontName": "IPAGothic", "lineHeightOffset": 1,
             "unsupportedLanguages": ["Arabic", "Hebrew"]},
            {"fontName": "NotoSansCJKjp-Bold", "lineHeightOffset": 1,
             "unsupportedLanguages": ["Arabic", "Hebrew"]},
        ],
        "languageTranslationsCollection": {
            name.lower(): {**{k: v for k, v in collection.get(name.lower(), {}).items() if k not in KEYS},
                           **dict(zip(KEYS, TABLES[name]))} for name, *_ in LANGUAGES
        },
    }


def main():
    argparse.ArgumentParser(description=__doc__.splitlines()[0]).parse_args()
    path = pathlib.Path(__file__).resolve().parents[2] / "content/config/talvane-config.json"
    text = path.read_text(encoding="utf-8")
    document = json.loads(text)
    assert "localization" in document, "the document has no localization node"
    wanted = node(document["localization"])
    body = json.dumps(wanted, ensure_ascii=False, indent=2).replace("\n", "\n  ")
    # Replace the node's text only, so the other nodes keep their layout byte for byte.
    start = text.index('"localization":')
    value_start = text.index("{", start)
    depth, i, in_string, escaped = 0, value_start, False, False
    while True:
        ch = text[i]
        if in_string:
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
        elif ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                break
        i += 1
    updated = text[:value_start] + body + text[i + 1:]
    assert json.loads(updated)["localization"] == wanted
    path.write_text(updated, encoding="utf-8")


if __name__ == "__main__":
    main()
