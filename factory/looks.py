"""The complete looks: a table of film stocks crossed with variants.

A stock fixes the film mode, the basic adjustments, colour filter and
saturation, tone curve, black-and-white response, infrared, toning and grain;
a variant then pushes, pulls, fades, warms, cools, adds grain or a frame.
Names describe the look; none uses a maker's trademark.
"""
from presets import GRAINS, SPLIT_TONES, TONE_CURVES, grain_values, rgb, split_values, tone

GRAIN = {g[0]: grain_values(g) for g in GRAINS}
SPLIT = {s[0]: split_values(s) for s in SPLIT_TONES}

CATEGORIES = {
    "Color Negative": "カラーネガ", "Slide": "スライド", "Black and White": "白黒", "Infrared": "赤外",
    "Instant": "インスタント", "Cross Processed": "クロス現像",
}


def _stock(name, ja, category, desc, desc_ja, mode, values):
    return {"name": name, "ja": ja, "category": category, "desc": desc, "desc_ja": desc_ja,
            "values": dict(values, FiMO=mode)}


def _neg(**kw):
    v = {"CGeg": True}
    v.update(kw)
    return v


STOCKS = [
    # Colour negative: soft contrast, gentle saturation, warm skin, visible grain.
    _stock("Warm Portrait Negative 160", "暖かいポートレート ネガ 160", "Color Negative",
           "Soft contrast and warm, kind skin tones.", "柔らかいコントラストと暖かく優しい肌色。", "l4cf",
           _neg(CFwa=15, CFvb=5, BAsa=-5, CFch=-10, **TONE_CURVES["Soft"], **GRAIN["ISO 100"])),
    _stock("Warm Portrait Negative 400", "暖かいポートレート ネガ 400", "Color Negative",
           "Warm skin, soft highlights and fine grain.", "暖かい肌、柔らかいハイライト、細かい粒子。", "l4cf",
           _neg(CFwa=20, CFvb=8, CFch=-15, CFcs=5, **TONE_CURVES["Soft"], **GRAIN["ISO 400"])),
    _stock("Everyday Color Negative 200", "日常のカラーネガ 200", "Color Negative",
           "The honest colors of a drugstore print.", "街の現像所のプリントのような素直な色。", "l4cf",
           _neg(CFwa=10, CFvb=10, CFbc=8, **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 200"])),
    _stock("Vivid Color Negative 100", "鮮やかなカラーネガ 100", "Color Negative",
           "Saturated colors with negative latitude.", "ネガのラチチュードを持つ鮮やかな色。", "l4cf",
           _neg(CFvb=25, BAsa=10, CFbc=12, CSbr=10, CSbb=10, **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 100"])),
    _stock("Pastel Color Negative 400", "パステル カラーネガ 400", "Color Negative",
           "Overexposed negative: airy pastels and lifted shadows.", "露出オーバーのネガ:軽いパステルと持ち上がった影。", "l4cf",
           _neg(CFex=0.3, BAsa=-20, CFcs=20, CFwa=8, **TONE_CURVES["Faded Blacks"], **GRAIN["ISO 400"])),
    _stock("Cinema Negative 500", "シネマ ネガ 500", "Color Negative",
           "Motion-picture negative: teal shadows and warm skin.", "映画用ネガ:ティールの影と暖かい肌。", "l4cf",
           _neg(CFbc=5, CFch=-20, BAsa=-5, **SPLIT["Teal and Orange"], **TONE_CURVES["Soft"], **GRAIN["ISO 800"])),
    _stock("Tungsten Cinema Negative 800", "タングステン シネマ ネガ 800", "Color Negative",
           "Night film balanced for lamps: cool cast and glowing lights.", "電球用の夜のフィルム:青みと光るライト。", "l4cf",
           _neg(CFwa=-35, CFch=-15, IRho=25, IRhg=20, **TONE_CURVES["Soft"], **GRAIN["ISO 800"])),
    _stock("High Speed Color Negative 1600", "高感度カラーネガ 1600", "Color Negative",
           "Available-light film: coarse grain and muted color.", "自然光用フィルム:粗い粒子と控えめな色。", "l4cf",
           _neg(BAsa=-15, CFbc=10, CFwa=5, **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 1600"])),
    # Slide film: deep blacks, strong saturation, fine grain.
    _stock("Vivid Slide 50", "鮮やかなスライド 50", "Slide",
           "Intense saturation and deep shadows for landscapes.", "風景向けの強い彩度と深い影。", "l4cf",
           _neg(CFvb=30, BAsa=20, CSbg=20, CSbb=15, **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 50"])),
    _stock("Natural Slide 100", "自然なスライド 100", "Slide",
           "Clean, neutral transparency colors.", "澄んだニュートラルなリバーサルの色。", "l4cf",
           _neg(CFvb=15, BAsa=8, **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 100"])),
    _stock("Warm Slide 100", "暖かいスライド 100", "Slide",
           "Golden slide film for sunsets and skin.", "夕日と肌に合う黄金色のスライド。", "l4cf",
           _neg(CFvb=20, BAsa=10, CFwa=25, **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 100"])),
    _stock("Cool Slide 64", "冷たいスライド 64", "Slide",
           "Blue-leaning slide film with crisp contrast.", "青みがかった、締まったコントラストのスライド。", "l4cf",
           _neg(CFvb=15, CFwa=-20, CSbb=15, **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 50"])),
    _stock("Vintage Slide 25", "ヴィンテージ スライド 25", "Slide",
           "Dense reds and deep blacks of an old transparency.", "古いリバーサルの濃い赤と深い黒。", "l4cf",
           _neg(CFvb=10, BAsa=5, CSbr=25, CSbb=-10, CFwa=10, **TONE_CURVES["Very Strong Contrast"], **GRAIN["ISO 50"])),
    _stock("Expired Slide 200", "期限切れスライド 200", "Slide",
           "Aged slide film: magenta cast and faded blacks.", "古びたスライド:マゼンタかぶりと退色した黒。", "l4cf",
           _neg(BAsa=-10, CFfd=15, CFfc=rgb(220, 90, 170), **TONE_CURVES["Faded Blacks"], **GRAIN["ISO 200"])),
    # Black and white.
    _stock("Classic Pan 400", "クラシック パン 400", "Black and White",
           "A versatile black-and-white film with lively grain.", "生き生きとした粒子の万能な白黒フィルム。", "l4bw",
           _neg(CFbc=15, BWcc="30 40 10 -10 -30 0", **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 400"])),
    _stock("Fine Pan 100", "微粒子パン 100", "Black and White",
           "Smooth tones and very fine grain.", "滑らかな階調ととても細かい粒子。", "l4bw",
           _neg(CFbc=8, **TONE_CURVES["Soft"], **GRAIN["Fine Mono Grain"])),
    _stock("High-Contrast Pan 100", "高コントラスト パン 100", "Black and White",
           "Hard blacks and bright whites.", "硬い黒と明るい白。", "l4bw",
           _neg(CFbc=22, CFcl=15, BWcc="40 40 0 -30 -50 0", **TONE_CURVES["Very Strong Contrast"], **GRAIN["ISO 100"])),
    _stock("Soft Pan 50", "ソフト パン 50", "Black and White",
           "Low contrast and silky midtones for portraits.", "低コントラストで絹のような中間調。", "l4bw",
           _neg(CFbc=-10, CFch=-10, BWcc="40 30 -10 -10 -10 20", **TONE_CURVES["Soft"], **GRAIN["ISO 50"])),
    _stock("Street Pan 1600", "ストリート パン 1600", "Black and White",
           "Gritty night street film with coarse grain.", "粗い粒子の夜のストリート用フィルム。", "l4bw",
           _neg(CFbc=25, CFcl=20, **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 1600"])),
    _stock("Ortho Film 25", "オルソ フィルム 25", "Black and White",
           "Red-blind film: dark lips, pale skies.", "赤に感じないフィルム:暗い唇と淡い空。", "l4bw",
           _neg(CFbc=20, BWcc="-60 -10 20 40 50 -20", **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 50"])),
    _stock("Red Filter Pan 200", "赤フィルター パン 200", "Black and White",
           "Dramatic black skies through a red filter.", "赤フィルターによる劇的な黒い空。", "l4bw",
           _neg(CFbc=20, BWcc="70 50 -20 -50 -70 10", **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 200"])),
    _stock("Sepia Print 400", "セピア プリント 400", "Black and White",
           "A warm-toned fibre print.", "暖調のバライタプリント。", "l4bw",
           _neg(CFbc=10, **SPLIT["Sepia"], **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 400"])),
    _stock("Selenium Print 100", "セレン プリント 100", "Black and White",
           "Cool print with purple-brown shadows.", "紫がかった茶色の影を持つ冷調プリント。", "l4bw",
           _neg(CFbc=15, **SPLIT["Selenium"], **TONE_CURVES["Strong Contrast"], **GRAIN["ISO 100"])),
    # Infrared.
    _stock("Infrared Mono 200", "赤外モノクロ 200", "Infrared",
           "White foliage, black skies and a soft glow.", "白い木の葉、黒い空、柔らかい光。", "l4bw",
           _neg(CFbc=15, IRco=65, IRho=35, IRhg=20, BWcc="20 35 45 -30 -60 0", **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 200"])),
    _stock("Infrared Dream 400", "赤外ドリーム 400", "Infrared",
           "Strong halation for a dreamlike infrared print.", "夢のような赤外プリントの強いハレーション。", "l4bw",
           _neg(CFbc=10, IRco=60, IRho=70, IRhg=40, **TONE_CURVES["Soft"], **GRAIN["ISO 400"])),
    _stock("Infrared Color 200", "赤外カラー 200", "Infrared",
           "False-color infrared: crimson foliage and deep skies.", "偽色赤外:深紅の木の葉と深い空。", "l4cf",
           _neg(CFbc=10, IRco=60, IRho=20, IRhg=15, CFvb=20,
                **tone([(0, 0), (0.25, 0.2), (0.75, 0.8), (1, 1)], red=[(0, 0.03), (0.5, 0.62), (1, 1)],
                       green=[(0, 0), (0.5, 0.42), (1, 0.95)]), **GRAIN["ISO 200"])),
    _stock("Infrared Gold 400", "赤外ゴールド 400", "Infrared",
           "Infrared mono with a gold tone.", "ゴールド調の赤外モノクロ。", "l4bw",
           _neg(CFbc=15, IRco=90, IRho=30, IRhg=25, **SPLIT["Gold"], **TONE_CURVES["Medium Contrast"], **GRAIN["ISO 400"])),
    # Instant film.
    _stock("Instant Color 600", "インスタント カラー 600", "Instant",
           "Soft, creamy instant color with a warm cast.", "暖かみのある柔らかいインスタントカラー。", "l4cf",
           _neg(CFwa=20, BAsa=-10, CFch=-20, Lxva=25, **TONE_CURVES["Matte"], **GRAIN["ISO 400"])),
    _stock("Instant Cool Color 100", "インスタント 寒色 100", "Instant",
           "Cyan shadows and pale highlights of old instant film.", "古いインスタントのシアンの影と淡いハイライト。", "l4cf",
           _neg(CFwa=-15, BAsa=-15, **SPLIT["Cream and Teal"], **TONE_CURVES["Matte"], **GRAIN["ISO 100"])),
    _stock("Instant Mono 3000", "インスタント モノクロ 3000", "Instant",
           "High-speed peel-apart black-and-white.", "高感度のピールアパート白黒。", "l4bw",
           _neg(CFbc=10, Lxva=30, **TONE_CURVES["Faded Blacks"], **GRAIN["ISO 1600"])),
    _stock("Instant Faded Color 80", "退色インスタント カラー 80", "Instant",
           "Sun-faded instant print with yellowed whites.", "日焼けして白が黄ばんだインスタントプリント。", "l4cf",
           _neg(BAsa=-30, CFfd=20, CFfc=rgb(255, 214, 0), Lxva=30, **TONE_CURVES["Matte"], **GRAIN["ISO 200"])),
    # Cross-processed: slide film in negative chemistry.
    _stock("Cross-Processed Slide 100", "クロス現像スライド 100", "Cross Processed",
           "Yellow highlights, blue shadows and hard contrast.", "黄色いハイライト、青い影、硬いコントラスト。", "l4cf",
           _neg(CFvb=25, BAsa=10, **TONE_CURVES["Cross Curve"], **GRAIN["ISO 100"])),
    _stock("Cross-Processed Green 200", "クロス現像グリーン 200", "Cross Processed",
           "Green-yellow cast with punchy contrast.", "黄緑のかぶりと力強いコントラスト。", "l4cf",
           _neg(CFvb=15, CFfd=12, CFfc=rgb(150, 230, 60),
                **tone([(0, 0), (0.25, 0.18), (0.75, 0.84), (1, 1)], green=[(0, 0.04), (0.5, 0.58), (1, 1)],
                       blue=[(0, 0.05), (0.5, 0.42), (1, 0.82)]), **GRAIN["ISO 200"])),
    _stock("Cross-Processed Magenta 400", "クロス現像マゼンタ 400", "Cross Processed",
           "Magenta highlights and teal shadows.", "マゼンタのハイライトとティールの影。", "l4cf",
           _neg(CFvb=20, **tone([(0, 0), (0.25, 0.19), (0.75, 0.82), (1, 1)], red=[(0, 0), (0.6, 0.68), (1, 1)],
                                green=[(0, 0.03), (0.5, 0.45), (1, 0.92)], blue=[(0, 0.1), (0.5, 0.55), (1, 1)]),
                **GRAIN["ISO 400"])),
]

BORDER = "FilmFrame35_1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"
PRINT_BORDER = "InstantFrame1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"
DUST = "dust6_rgb.jpg*^*2*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"
LEAK = "LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*0.55*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"


def _scale_grain(v, factor):
    v["CGst"] = round(v.get("CGst", 0) * factor)


def _v_standard(v):
    return v


def _v_fine(v):
    _scale_grain(v, 0.5)
    v["CGsr"] = round(v.get("CGsr", 1) * 0.8, 2)


def _v_heavy(v):
    _scale_grain(v, 1.8)
    v["CGsr"] = round(v.get("CGsr", 1) * 1.3, 2)


def _v_push(v, stops):
    v["BWpu"] = stops
    v["CFbc"] = v.get("CFbc", 0) + 12 * stops
    _scale_grain(v, 1.0 + 0.35 * stops)


def _v_pull(v):
    v["CFbc"] = v.get("CFbc", 0) - 15
    v["CFex"] = round(v.get("CFex", 0) + 0.15, 2)
    _scale_grain(v, 0.75)


def _lift_blacks(text, floor=0.1, ceiling=0.96):
    """The stock's own RGB curve with its output squeezed into [floor, ceiling]:
    faded blacks and dulled whites, the stock's contrast shape kept."""
    head, numbers = text.split(": ", 1)
    parts = numbers.split()
    count = int(parts[0])
    points = [(float(parts[5 + 2 * i]), float(parts[6 + 2 * i])) for i in range(count)]
    squeezed = [(x, round(floor + y * (ceiling - floor), 4)) for x, y in points]
    return "%s: %d %s %s" % (head, count, " ".join(parts[1:5]), " ".join("%g %g" % p for p in squeezed))


def _v_faded(v):
    v["CErg"] = _lift_blacks(v.get("CErg", TONE_CURVES["Soft"]["CErg"]))
    v["BAsa"] = v.get("BAsa", 0) - 20
    v["CFwa"] = v.get("CFwa", 0) + 10


def _v_warm(v):
    # Black and white warms by toning; a colour filter would only shift the greys.
    if v["FiMO"] == "l4bw":
        v.update(SPLIT["Warm Tone"])
    else:
        v["CFwa"] = v.get("CFwa", 0) + 30


def _v_cool(v):
    if v["FiMO"] == "l4bw":
        v.update(SPLIT["Cold Blue"])
    else:
        v["CFwa"] = v.get("CFwa", 0) - 30


def _v_vignette(v):
    v.update(Lxva=45, Lxvs=10, Lxda=30, Lxds=40)


def _texture(v, key, layer):
    v["TXen"] = True
    v[key] = layer


VARIANTS = [
    # suffix, Japanese suffix, English and Japanese description, change
    ("", "", "", "", _v_standard),
    ("Fine Grain", "微粒子", "Half the grain.", "粒子は半分。", _v_fine),
    ("Heavy Grain", "粗粒子", "Coarse, heavy grain.", "粗く強い粒子。", _v_heavy),
    ("Pushed", "増感", "Pushed one stop: more contrast and grain.", "1段増感:コントラストと粒子が増す。",
     lambda v: _v_push(v, 1)),
    ("Pushed Two Stops", "2段増感", "Pushed two stops: hard contrast, big grain.", "2段増感:硬いコントラストと大きな粒子。",
     lambda v: _v_push(v, 2)),
    ("Pulled", "減感", "Pulled: softer contrast, finer grain.", "減感:柔らかいコントラストと細かい粒子。", _v_pull),
    ("Faded", "退色", "Faded blacks and tired colors, like an old print.", "古いプリントのような退色した黒と色。", _v_faded),
    ("Warm", "暖色", "A warmer cast.", "より暖かい色調。", _v_warm),
    ("Cool", "寒色", "A cooler cast.", "より冷たい色調。", _v_cool),
    ("Vignetted", "周辺減光", "A dark, uneven vignette.", "暗く不均一な周辺減光。", _v_vignette),
    ("Film Border", "フィルム枠", "Printed with the film's rebate and sprocket holes.", "フィルムの縁とパーフォレーション付き。",
     lambda v: _texture(v, "TBLy", BORDER)),
    ("Print Border", "プリント枠", "In the frame of an instant print.", "インスタントプリントの枠付き。",
     lambda v: _texture(v, "TBLy", PRINT_BORDER)),
    ("Light Leak", "光漏れ", "A warm light leak in one corner.", "角に暖かい光漏れ。", lambda v: _texture(v, "TLLy", LEAK)),
    ("Dusty", "ほこり", "Dust and fine scratches of a handled negative.", "扱い込まれたネガのほこりと細かい傷。",
     lambda v: _texture(v, "TDLy", DUST)),
]


def looks():
    out = []
    for stock_index, stock in enumerate(STOCKS):
        for variant_index, (suffix, suffix_ja, desc, desc_ja, change) in enumerate(VARIANTS):
            values = dict(stock["values"])
            change(values)
            # Each look its own grain pattern, so no two stocks share noise.
            values["RndS"] = 1 + stock_index * len(VARIANTS) + variant_index
            name = stock["name"] + (" " + suffix if suffix else "")
            ja = stock["ja"] + (" " + suffix_ja if suffix_ja else "")
            out.append({"name": name, "ja": ja, "category": stock["category"],
                        "category_ja": CATEGORIES[stock["category"]],
                        "desc": (stock["desc"] + " " + desc).strip(), "desc_ja": stock["desc_ja"] + desc_ja,
                        "values": values})
    return out
