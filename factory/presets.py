"""The partial presets of the ten effect panels.

Each panel lists the keys its controls edit; a preset holds those keys only,
with the panel's folder name as filter id. The neutral preset of each panel
("*Off", "*Neutral", "Default") holds the registered defaults, so choosing it
undoes the panel.
"""

PANEL_KEYS = {
    "ColorFilter": ["CFfd", "CFfc", "CFwa", "CFpb"],
    "ColorConversion": ["BWcc"],
    "ColorSaturation": ["CSsh", "CSmi", "CShi", "CSbr", "CSby", "CSbg", "CSbc", "CSbb", "CSbm"],
    "Tone": ["CErg", "CEre", "CEgr", "CEbl"],
    "SplitToning": ["BW1s", "BW1c", "BW1p", "BW2s", "BW2c", "BW2p"],
    "Vignette": ["Lxva", "Lxvs", "Lxrn", "Lxvf", "Lxda", "Lxds", "Lxce"],
    "Focus": ["CFsa", "CFsr", "CFst", "CFsl", "CFbo", "CFbr", "CFlb"],
    "Grain": ["CGst", "CGsh", "CGmi", "CGhi", "CGgo", "CGgc", "BWpu", "CGau", "CGff", "CGsr", "CGsa"],
    "IR": ["IRco", "IRho", "IRhg"],
    "BokehLens": ["BKmb", "BKsf", "BKtw", "BKcr", "BKbc", "BKro", "BKas", "BKht", "BKea"],
}

# The preset each panel falls back to (its parameter's registered default).
NEUTRAL = {
    "ColorFilter": "*Off", "ColorConversion": "Default", "ColorSaturation": "*Neutral", "Tone": "*Neutral",
    "SplitToning": "*Off", "Vignette": "*Off", "Focus": "*Off", "Grain": "*Off", "IR": "*Off",
    "BokehLens": "*Off",
}

PRESET_KEY = {
    "ColorFilter": "PRcf", "ColorConversion": "PRcc", "ColorSaturation": "PRsa", "Tone": "PRto",
    "SplitToning": "PRcz", "Vignette": "PRvi", "Focus": "PRfo", "Grain": "PRgr", "IR": "PRir",
    "BokehLens": "PRln",
}

# Japanese words of the categories and of the recurring name parts.
JA = {
    "Warming and Cooling": "暖色・寒色", "Colored": "カラーフィルター", "Filters": "フィルター",
    "Film Response": "フィルム特性", "Overall": "全体", "Colors": "色別", "Tones": "階調別",
    "Contrast": "コントラスト", "Faded": "退色", "Color Curves": "カラーカーブ", "Sepia": "セピア",
    "Selenium": "セレン", "Blue": "ブルー", "Gold": "ゴールド", "Split": "スプリット", "Tint": "ティント",
    "Dark": "暗い周辺", "Light": "明るい周辺", "Shape": "形", "Distorted": "手作り風", "Lens": "レンズ",
    "Sharpen": "シャープ", "Blur": "ぼかし", "35mm": "35mm", "Medium Format": "中判",
    "Large Format": "大判", "Special": "特殊", "Color Contrast": "色コントラスト", "Halation": "ハレーション",
    "Infrared Film": "赤外フィルム", "Portrait": "ポートレート", "Blades": "絞り羽根", "Heart": "ハート",
    "Zoom and Twist": "ズームとツイスト", "Creamy and Hollow": "柔らかさ", "Highlight Boost": "ハイライト強調",
}


def curve(name, points):
    flat = " ".join("%g %g" % p for p in points)
    return "%s: %d 0 0 0 0 %s" % (name, len(points), flat)


def tone(rgb, red=None, green=None, blue=None):
    ident = [(0, 0), (1, 1)]
    return {"CErg": curve("RGBCurve", rgb), "CEre": curve("RedCurve", red or ident),
            "CEgr": curve("GreenCurve", green or ident), "CEbl": curve("BlueCurve", blue or ident)}


def rgb(r, g, b):
    return "RGB: %d %d %d " % (r, g, b)


def _p(name, ja, category, desc, desc_ja, values):
    return {"name": name, "ja": ja, "category": category, "desc": desc, "desc_ja": desc_ja, "values": values}


def _color_filter():
    out = [_p("*Off", "*オフ", "", "No color filter.", "カラーフィルターなし。", {})]
    for name, ja, wa, desc, dja in [
            ("Warming Light", "弱い暖色", 25, "A light warming filter, as for overcast days.", "曇りの日に合う弱い暖色フィルター。"),
            ("Warming Strong", "強い暖色", 60, "A strong warming filter for golden light.", "黄金色の光を作る強い暖色フィルター。"),
            ("Cooling Light", "弱い寒色", -25, "A light cooling filter against warm indoor light.", "暖かい室内光を抑える弱い寒色フィルター。"),
            ("Cooling Strong", "強い寒色", -60, "A strong cooling filter for a cold, blue mood.", "冷たく青い雰囲気の強い寒色フィルター。")]:
        out.append(_p(name, ja, "Warming and Cooling", desc, dja, {"CFwa": wa}))
    for name, ja, col, fd in [("Orange", "オレンジ", (255, 132, 0), 35), ("Yellow", "イエロー", (255, 214, 0), 30),
                              ("Red", "レッド", (230, 40, 20), 30), ("Green", "グリーン", (60, 200, 70), 25),
                              ("Blue", "ブルー", (40, 110, 240), 25)]:
        out.append(_p(name, ja, "Colored", "A %s filter in front of the lens." % name.lower(),
                      "レンズの前に置いた%sフィルター。" % ja, {"CFfd": fd, "CFfc": rgb(*col)}))
    return out


def _color_conversion():
    out = [_p("Default", "標準", "", "The standard response of panchromatic film.", "パンクロフィルムの標準的な感色性。", {})]
    rows = [("Red Filter", "赤フィルター", "Filters", "70 50 -20 -50 -70 10", "Dark skies, light skin and bright reds.", "空を暗く、肌と赤を明るく。"),
            ("Orange Filter", "オレンジフィルター", "Filters", "50 50 0 -30 -50 0", "Deeper skies and smooth skin.", "深い空と滑らかな肌。"),
            ("Yellow Filter", "黄フィルター", "Filters", "30 40 10 -10 -30 0", "A gentle darkening of blue skies.", "青空をやや暗く。"),
            ("Green Filter", "緑フィルター", "Filters", "-20 20 50 20 -20 -20", "Light foliage and darker skin tones.", "木の葉を明るく、肌を濃く。"),
            ("Blue Filter", "青フィルター", "Filters", "-50 -30 -10 30 60 20", "Pale skies and heavy reds, like early film.", "初期のフィルムのように空を淡く、赤を重く。"),
            ("Orthochromatic", "オルソクロマチック", "Film Response", "-60 -10 20 40 50 -20", "Blind to red: dark lips, bright skies.", "赤に感じない:暗い唇と明るい空。"),
            ("Panchromatic Flat", "フラットなパンクロ", "Film Response", "10 10 10 10 10 10", "Even response to every hue.", "すべての色相に均一な反応。"),
            ("Infrared Look", "赤外風", "Film Response", "40 60 80 -40 -80 0", "Bright foliage and black skies.", "明るい木の葉と黒い空。"),
            ("Portrait Skin", "ポートレートの肌", "Film Response", "40 30 -10 -10 -10 20", "Light, even skin tones.", "明るく均一な肌。"),
            ("High Contrast Sky", "高コントラストの空", "Film Response", "60 40 0 -60 -90 0", "Very dark blue skies with white clouds.", "白い雲と非常に暗い青空。")]
    for name, ja, cat, cc, d, dj in rows:
        out.append(_p(name, ja, cat, d, dj, {"BWcc": cc}))
    return out


def _color_saturation():
    z = {k: 0 for k in PANEL_KEYS["ColorSaturation"]}
    def s(**kw):
        v = dict(z)
        v.update(kw)
        return v
    out = [_p("*Neutral", "*ニュートラル", "", "Colors as they are.", "色はそのまま。", {})]
    rows = [("Muted", "控えめ", "Overall", s(CSsh=-30, CSmi=-30, CShi=-30), "Quiet, muted colors.", "落ち着いた控えめな色。"),
            ("Rich", "豊か", "Overall", s(CSsh=15, CSmi=20, CShi=10), "Rich colors without excess.", "やり過ぎない豊かな色。"),
            ("Vivid", "鮮やか", "Overall", s(CSsh=30, CSmi=40, CShi=25), "Vivid colors, like slide film.", "スライドフィルムのような鮮やかな色。"),
            ("Pastel", "パステル", "Overall", s(CSsh=-40, CSmi=-15, CShi=-45), "Soft pastel colors.", "柔らかいパステル調。"),
            ("Warm Colors", "暖色を強調", "Colors", s(CSbr=25, CSby=30, CSbc=-15, CSbb=-15), "Stronger reds and yellows, quieter blues.", "赤と黄を強く、青を控えめに。"),
            ("Cool Colors", "寒色を強調", "Colors", s(CSbr=-15, CSby=-15, CSbc=25, CSbb=30), "Stronger blues and cyans, quieter reds.", "青とシアンを強く、赤を控えめに。"),
            ("Lush Greens", "深い緑", "Colors", s(CSbg=40, CSby=15), "Deep, lush foliage.", "深く豊かな緑。"),
            ("Deep Skies", "深い空", "Colors", s(CSbb=40, CSbc=30), "Deep blue skies and water.", "深い青空と水。"),
            ("Natural Skin", "自然な肌", "Colors", s(CSbr=-15, CSby=-10, CSbm=-10), "Calmer skin tones for portraits.", "ポートレート向けの落ち着いた肌。"),
            ("Autumn Leaves", "紅葉", "Colors", s(CSbr=35, CSby=40, CSbg=-25), "Glowing reds and yellows of autumn.", "秋の輝く赤と黄。"),
            ("Rich Shadows", "濃い影", "Tones", s(CSsh=35, CShi=-10), "Saturated shadows, calm highlights.", "影の彩度を上げ、ハイライトは抑える。"),
            ("Bright Highlights", "明るいハイライト", "Tones", s(CSsh=-20, CShi=35), "Saturated highlights, calm shadows.", "ハイライトの彩度を上げ、影は抑える。")]
    for name, ja, cat, v, d, dj in rows:
        out.append(_p(name, ja, cat, d, dj, v))
    return out


TONE_CURVES = {
    "Soft": tone([(0, 0.04), (0.25, 0.27), (0.75, 0.74), (1, 0.97)]),
    "Medium Contrast": tone([(0, 0), (0.25, 0.21), (0.75, 0.79), (1, 1)]),
    "Strong Contrast": tone([(0, 0), (0.25, 0.17), (0.75, 0.84), (1, 1)]),
    "Very Strong Contrast": tone([(0, 0), (0.25, 0.12), (0.75, 0.89), (1, 1)]),
    "Faded Blacks": tone([(0, 0.12), (0.3, 0.32), (0.75, 0.78), (1, 0.98)]),
    "Matte": tone([(0, 0.16), (0.5, 0.52), (1, 0.9)]),
    "Low Key": tone([(0, 0), (0.4, 0.28), (0.8, 0.72), (1, 0.95)]),
    "Warm Highlights": tone([(0, 0), (0.25, 0.22), (0.75, 0.78), (1, 1)], red=[(0, 0), (0.7, 0.74), (1, 1)],
                            blue=[(0, 0), (0.7, 0.65), (1, 0.95)]),
    "Cool Shadows": tone([(0, 0), (0.25, 0.22), (0.75, 0.78), (1, 1)], blue=[(0, 0.06), (0.3, 0.34), (1, 1)],
                         red=[(0, 0), (0.3, 0.27), (1, 1)]),
    "Cross Curve": tone([(0, 0), (0.25, 0.2), (0.75, 0.8), (1, 1)], red=[(0, 0), (0.25, 0.18), (0.75, 0.85), (1, 1)],
                        green=[(0, 0.02), (0.5, 0.55), (1, 1)], blue=[(0, 0.12), (0.5, 0.46), (1, 0.85)]),
}


def _tone():
    out = [_p("*Neutral", "*ニュートラル", "", "A straight tone curve.", "まっすぐなトーンカーブ。", {})]
    names = {"Soft": ("ソフト", "Contrast"), "Medium Contrast": ("中コントラスト", "Contrast"),
             "Strong Contrast": ("強いコントラスト", "Contrast"), "Very Strong Contrast": ("非常に強いコントラスト", "Contrast"),
             "Faded Blacks": ("退色した黒", "Faded"), "Matte": ("マット", "Faded"), "Low Key": ("ローキー", "Faded"),
             "Warm Highlights": ("暖かいハイライト", "Color Curves"), "Cool Shadows": ("冷たい影", "Color Curves"),
             "Cross Curve": ("クロスカーブ", "Color Curves")}
    for name, values in TONE_CURVES.items():
        ja, cat = names[name]
        out.append(_p(name, ja, cat, "Tone curve: %s." % name.lower(), "トーンカーブ:%s。" % ja, values))
    return out


SPLIT_TONES = [
    # name, ja, category, highlight ink (colour, strength, position), shadow ink
    ("Light Sepia", "薄いセピア", "Sepia", ((230, 190, 120), 25, 100), ((90, 60, 30), 15, 15)),
    ("Sepia", "セピア", "Sepia", ((225, 175, 100), 40, 100), ((90, 55, 25), 30, 15)),
    ("Deep Sepia", "濃いセピア", "Sepia", ((215, 160, 85), 55, 100), ((80, 45, 20), 45, 20)),
    ("Brown", "ブラウン", "Sepia", ((200, 150, 100), 35, 100), ((70, 40, 20), 50, 25)),
    ("Chocolate", "チョコレート", "Sepia", ((190, 140, 100), 30, 90), ((60, 30, 15), 60, 30)),
    ("Warm Tone", "暖調", "Sepia", ((240, 210, 160), 30, 100), ((100, 75, 50), 20, 15)),
    ("Selenium Light", "薄いセレン", "Selenium", ((215, 205, 200), 10, 100), ((90, 50, 70), 25, 15)),
    ("Selenium", "セレン", "Selenium", ((215, 200, 200), 15, 100), ((95, 45, 75), 40, 20)),
    ("Selenium Deep", "濃いセレン", "Selenium", ((210, 195, 195), 15, 100), ((90, 35, 70), 55, 25)),
    ("Purple Selenium", "紫のセレン", "Selenium", ((220, 200, 220), 15, 100), ((70, 40, 90), 45, 20)),
    ("Cyanotype", "サイアノタイプ", "Blue", ((170, 205, 235), 40, 100), ((20, 50, 110), 55, 20)),
    ("Cold Blue", "冷たいブルー", "Blue", ((200, 220, 240), 25, 100), ((40, 60, 110), 35, 15)),
    ("Iron Blue", "鉄のブルー", "Blue", ((150, 190, 225), 45, 100), ((10, 40, 90), 65, 25)),
    ("Steel", "スチール", "Blue", ((205, 215, 225), 20, 100), ((60, 70, 90), 30, 15)),
    ("Midnight", "真夜中", "Blue", ((160, 170, 210), 25, 100), ((15, 20, 60), 60, 30)),
    ("Gold", "ゴールド", "Gold", ((252, 202, 0), 25, 100), ((90, 70, 30), 15, 15)),
    ("Gold and Selenium", "ゴールドとセレン", "Gold", ((250, 200, 60), 25, 100), ((90, 40, 70), 35, 20)),
    ("Pale Gold", "淡いゴールド", "Gold", ((250, 225, 150), 25, 100), ((0, 0, 60), 10, 15)),
    ("Teal and Orange", "ティールとオレンジ", "Split", ((255, 170, 90), 35, 100), ((0, 90, 110), 40, 20)),
    ("Gold and Blue", "ゴールドとブルー", "Split", ((252, 202, 0), 35, 100), ((0, 0, 60), 40, 15)),
    ("Copper and Slate", "銅とスレート", "Split", ((220, 140, 90), 30, 100), ((50, 65, 80), 35, 20)),
    ("Rose and Green", "ローズとグリーン", "Split", ((240, 170, 180), 30, 100), ((40, 80, 60), 30, 20)),
    ("Cream and Teal", "クリームとティール", "Split", ((245, 230, 190), 30, 100), ((20, 80, 90), 35, 20)),
    ("Amber and Violet", "琥珀とバイオレット", "Split", ((240, 170, 60), 30, 100), ((60, 30, 90), 35, 20)),
    ("Lemon and Navy", "レモンとネイビー", "Split", ((245, 235, 120), 30, 100), ((10, 25, 70), 40, 20)),
    ("Peach and Indigo", "ピーチとインディゴ", "Split", ((250, 190, 160), 30, 100), ((40, 30, 90), 35, 20)),
    ("Rose", "ローズ", "Tint", ((240, 180, 190), 30, 100), ((90, 40, 60), 25, 15)),
    ("Green Tint", "グリーンの色調", "Tint", ((200, 230, 190), 25, 100), ((40, 70, 40), 30, 15)),
    ("Purple", "パープル", "Tint", ((220, 190, 235), 30, 100), ((60, 30, 80), 35, 15)),
    ("Platinum", "プラチナ", "Tint", ((235, 228, 215), 15, 100), ((70, 65, 60), 20, 15)),
]


def split_values(entry):
    (c1, s1, p1), (c2, s2, p2) = entry[3], entry[4]
    return {"BW1c": rgb(*c1), "BW1s": s1, "BW1p": p1, "BW2c": rgb(*c2), "BW2s": s2, "BW2p": p2}


def _split_toning():
    out = [_p("*Off", "*オフ", "", "No toning.", "調色なし。", {})]
    for entry in SPLIT_TONES:
        name, ja, cat = entry[:3]
        out.append(_p(name, ja, cat, "Split toning: %s." % name.lower(), "調色:%s。" % ja, split_values(entry)))
    return out


VIGNETTES = [
    ("Subtle", "控えめ", "Dark", dict(Lxva=20)), ("Medium", "中程度", "Dark", dict(Lxva=40)),
    ("Strong", "強い", "Dark", dict(Lxva=60, Lxvs=10)), ("Heavy", "非常に強い", "Dark", dict(Lxva=85, Lxvs=0, Lxvf=70)),
    ("Subtle White", "控えめな白", "Light", dict(Lxva=-25)), ("Strong White", "強い白", "Light", dict(Lxva=-60, Lxvs=10)),
    ("Square Soft", "柔らかい四角", "Shape", dict(Lxva=40, Lxrn=-40)), ("Round Tight", "丸く狭い", "Shape", dict(Lxva=45, Lxrn=100, Lxvs=-20)),
    ("Wide Oval", "広い楕円", "Shape", dict(Lxva=35, Lxrn=20, Lxvs=40)),
    ("Handmade Light", "手作り風 弱", "Distorted", dict(Lxva=40, Lxda=50, Lxds=40)),
    ("Handmade Heavy", "手作り風 強", "Distorted", dict(Lxva=65, Lxda=80, Lxds=30, Lxvf=60)),
    ("Lumpy", "でこぼこ", "Distorted", dict(Lxva=50, Lxda=70, Lxds=80)),
    ("Old Lens", "古いレンズ", "Lens", dict(Lxva=45, Lxvs=0, Lxvf=100)),
    ("Toy Camera", "トイカメラ", "Lens", dict(Lxva=75, Lxvs=-30, Lxrn=80, Lxvf=80)),
    ("Pinhole", "ピンホール", "Lens", dict(Lxva=70, Lxvs=-10, Lxrn=100, Lxvf=100)),
    ("Portrait Spot", "スポット", "Lens", dict(Lxva=55, Lxvs=-40, Lxrn=100, Lxvf=100)),
]


def _vignette():
    out = [_p("*Off", "*オフ", "", "No vignette.", "周辺減光なし。", {"Lxva": 0})]
    for name, ja, cat, v in VIGNETTES:
        out.append(_p(name, ja, cat, "Vignette: %s." % name.lower(), "周辺減光:%s。" % ja, v))
    return out


def _focus():
    out = [_p("*Off", "*オフ", "", "No sharpening and no blur.", "シャープもぼかしもなし。", {})]
    for name, ja, v in [("Light", "弱い", dict(CFsa=20)), ("Medium", "中程度", dict(CFsa=40)),
                        ("Strong", "強い", dict(CFsa=65, CFsr=30)), ("Fine Detail", "細部", dict(CFsa=45, CFsr=10)),
                        ("Landscape", "風景", dict(CFsa=50, CFsr=20, CFst=5)),
                        ("Portrait", "ポートレート", dict(CFsa=25, CFsr=35, CFst=15))]:
        out.append(_p(name, ja, "Sharpen", "Sharpening: %s." % name.lower(), "シャープ:%s。" % ja, v))
    for name, ja, v in [("Soft Focus", "ソフトフォーカス", dict(CFbo=35, CFbr=8)), ("Dreamy", "夢のような", dict(CFbo=55, CFbr=15)),
                        ("Soft Edges", "柔らかい周辺", dict(CFbo=30, CFbr=10, CFlb=70)),
                        ("Old Lens", "古いレンズ", dict(CFbo=25, CFbr=6, CFlb=50)),
                        ("Toy Lens", "トイレンズ", dict(CFbo=60, CFbr=12, CFlb=90)),
                        ("Diffusion Filter", "ディフュージョン", dict(CFbo=40, CFbr=20))]:
        out.append(_p(name, ja, "Blur", "Blur: %s." % name.lower(), "ぼかし:%s。" % ja, v))
    return out


GRAINS = [
    # name, ja, category, strength, roughness, format, colour variation, relative size
    ("ISO 50", "ISO 50", "35mm", 18, 40, "fiF1", 10, 0.8), ("ISO 100", "ISO 100", "35mm", 25, 45, "fiF1", 15, 0.9),
    ("ISO 200", "ISO 200", "35mm", 33, 50, "fiF1", 18, 1.0), ("ISO 400", "ISO 400", "35mm", 45, 55, "fiF1", 20, 1.1),
    ("ISO 800", "ISO 800", "35mm", 60, 60, "fiF1", 25, 1.3), ("ISO 1600", "ISO 1600", "35mm", 80, 65, "fiF1", 30, 1.5),
    ("ISO 3200", "ISO 3200", "35mm", 105, 70, "fiF1", 35, 1.8),
    ("Medium Format 100", "中判 100", "Medium Format", 22, 45, "fiF2", 15, 1.0),
    ("Medium Format 400", "中判 400", "Medium Format", 40, 55, "fiF2", 20, 1.0),
    ("Medium Format 1600", "中判 1600", "Medium Format", 70, 65, "fiF2", 30, 1.2),
    ("Large Format 100", "大判 100", "Large Format", 18, 40, "fiF3", 10, 1.0),
    ("Large Format 400", "大判 400", "Large Format", 32, 50, "fiF3", 15, 1.0),
    ("Soft Color Grain", "柔らかいカラー粒子", "Special", 40, 25, "fiF1", 60, 1.2),
    ("Rough Mono Grain", "荒いモノクロ粒子", "Special", 90, 90, "fiF1", 0, 1.4),
    ("Pushed Grain", "増感の粒子", "Special", 75, 75, "fiF1", 25, 1.4),
    ("Fine Mono Grain", "細かいモノクロ粒子", "Special", 30, 50, "fiF1", 0, 0.7),
]


def grain_values(entry):
    _, _, _, strength, rough, fmt, var, rel = entry
    return {"CGst": strength, "CGgo": rough, "CGff": fmt, "CGgc": var, "CGsr": rel, "CGau": True}


def _grain():
    out = [_p("*Off", "*オフ", "", "No grain.", "粒子なし。", {})]
    for entry in GRAINS:
        name, ja, cat = entry[:3]
        out.append(_p(name, ja, cat, "Film grain: %s." % name, "フィルムの粒子:%s。" % ja, grain_values(entry)))
    return out


def _ir():
    out = [_p("*Off", "*オフ", "", "No infrared effect.", "赤外効果なし。", {})]
    rows = [("Mild", "弱い", "Color Contrast", dict(IRco=25)), ("Medium", "中程度", "Color Contrast", dict(IRco=50)),
            ("Strong", "強い", "Color Contrast", dict(IRco=75)), ("Full", "最大", "Color Contrast", dict(IRco=100)),
            ("Soft Glow", "柔らかい光", "Halation", dict(IRho=30, IRhg=15)), ("Strong Glow", "強い光", "Halation", dict(IRho=60, IRhg=25)),
            ("Wide Glow", "広い光", "Halation", dict(IRho=45, IRhg=60)),
            ("Classic Infrared", "クラシック赤外", "Infrared Film", dict(IRco=70, IRho=35, IRhg=20)),
            ("Wood Effect", "ウッド効果", "Infrared Film", dict(IRco=100, IRho=20, IRhg=15)),
            ("Dreamy Infrared", "夢のような赤外", "Infrared Film", dict(IRco=60, IRho=70, IRhg=40)),
            ("Dark Skies", "暗い空", "Infrared Film", dict(IRco=90, IRho=10, IRhg=10))]
    for name, ja, cat, v in rows:
        out.append(_p(name, ja, cat, "Infrared: %s." % name.lower(), "赤外:%s。" % ja, v))
    return out


def _bokeh():
    out = [_p("*Off", "*オフ", "", "No lens blur.", "レンズぼかしなし。", {})]
    for i, (amount, creamy) in enumerate([(20, 10), (30, 20), (40, 10), (50, 30), (60, 10), (70, 40), (80, 20),
                                          (90, 50), (45, 60), (65, 70)]):
        name = "Portrait %d" % (i + 1)
        out.append(_p(name, "ポートレート %d" % (i + 1), "Portrait", "Round bokeh, amount %d." % amount,
                      "丸いボケ、量 %d。" % amount, dict(BKmb=amount, BKcr=creamy)))
    for blades in range(3, 12):
        for level, ja, amount in [("Light", "弱", 30), ("Medium", "中", 55), ("Strong", "強", 80)]:
            name = "%d Blades %s" % (blades, level)
            out.append(_p(name, "%d枚羽根 %s" % (blades, ja), "Blades", "Bokeh of a %d-blade aperture." % blades,
                          "%d枚羽根の絞りのボケ。" % blades,
                          dict(BKmb=amount, BKas="Internal&%d Blades" % blades, BKro=blades * 7 % 60, BKbc=-10)))
    for level, ja, amount in [("Light", "弱", 35), ("Medium", "中", 60), ("Strong", "強", 85)]:
        out.append(_p("Heart " + level, "ハート " + ja, "Heart", "Heart-shaped highlights.", "ハート形のハイライト。",
                      dict(BKmb=amount, BKas="Internal&Heart")))
    for i, (zoom, twist) in enumerate([(20, 0), (40, 0), (60, 0), (80, 0), (40, 40), (60, 60), (40, -40), (70, -70)]):
        out.append(_p("Zoom %d" % (i + 1), "ズーム %d" % (i + 1), "Zoom and Twist", "Zoom blur with twist %d." % twist,
                      "ツイスト %d のズームぼかし。" % twist, dict(BKmb=50, BKsf=zoom, BKtw=twist)))
    for i, creamy in enumerate([40, 70, 100, -30, -60, -100]):
        out.append(_p("Creamy %d" % (i + 1), "柔らかさ %d" % (i + 1), "Creamy and Hollow", "Creamy %d." % creamy,
                      "柔らかさ %d。" % creamy, dict(BKmb=60, BKcr=creamy)))
    for i, (threshold, boost) in enumerate([(20, 20), (30, 40), (40, 60), (20, 80), (50, 50), (60, 100)]):
        out.append(_p("Highlight Boost %d" % (i + 1), "ハイライト強調 %d" % (i + 1), "Highlight Boost",
                      "Brighter bokeh highlights.", "ボケのハイライトを明るく。", dict(BKmb=60, BKht=threshold, BKea=boost)))
    return out


def panel_presets():
    """{folder: [preset]} with every preset's values completed by the
    registered defaults of the panel's keys (filled in by the caller)."""
    return {"BokehLens": _bokeh(), "ColorConversion": _color_conversion(), "ColorFilter": _color_filter(),
            "ColorSaturation": _color_saturation(), "Focus": _focus(), "Grain": _grain(), "IR": _ir(),
            "SplitToning": _split_toning(), "Tone": _tone(), "Vignette": _vignette()}
