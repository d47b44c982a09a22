#!/usr/bin/env python3
"""Fills the setup's Japanese catalogue by string number (the message's
disambiguation), keeping every message lupdate found; a number without a
translation here stays unfinished, which the string-table test reports.

Usage: fill_ja.py CATALOGUE.ts
"""
import sys
import xml.etree.ElementTree as ET

SUPPORT = "https://quarrow.example/support/"

JA = {
    199: "戻る",
    202: "次へ",
    206: "使用許諾契約の条項に同意します",
    207: "終了",
    210: "ホストアプリケーションの選択",
    215: "プラグインのインストール先を選択",
    216: "32 ビット版プラグインのインストール先:",
    217: "64 ビット版プラグインのインストール先:",
    219: "参照...",
    220: "カスタムインストール...",
    231: "インストール",
    234: "ファイル操作エラー: %s",
    238: "使用許諾契約",
    240: "カスタムインストール",
    241: "エラー",
    243: "ファイルをコピーしています...",
    249: "ファイルをインストールしています: ",
    252: "ランタイムコンポーネントをインストールしています",
    253: "32 ビット版ランタイムコンポーネント",
    254: "64 ビット版ランタイムコンポーネント",
    256: "%s をアンインストールしてもよろしいですか?",
    257: "アンインストールが完了しました。 ",
    259: "インストールを続行しますか?",
    # The Japanese support texts carry no link.
    260: "ソフトウェアのインストール中に問題が発生しました。プラグインのホストアプリケーションをすべて終了してから、"
         "もう一度お試しください。",
    261: "このソフトウェアをインストールするには、管理者 (root) としてインストーラーを実行する必要があります。"
         "sudo でインストーラーを起動し直して、もう一度お試しください。",
    262: "管理者ではありません",
    265: "ショートカットの選択",
    267: "スタートメニューにショートカットを作成",
    268: "クイック起動にショートカットを作成",
    269: "デスクトップにショートカットを作成",
    273: "インストール完了",
    274: "完了",
    275: "https://help.quarrow.example/ja/%1/",
    276: "オンラインヘルプを表示",
    302: "非管理者",
    303: "%PRODUCT% をアンインストールしてもよろしいですか?",
    304: "アンインストールが完了しました。 ",
    305: "アンインストール",
    500: "<h3>Quarrow Lumetra 6 使用許諾契約</h3>"
         "<p>本ソフトウェアをインストールする前に、この契約をお読みください。本ソフトウェアをインストールすることにより、"
         "お客様はこれらの条項に同意したものとみなされます。</p>"
         "<p><b>1. 使用許諾</b> Quarrow は、お客様が所有または管理するコンピューターに Lumetra 6 をインストールし、"
         "お客様ご自身およびお客様の顧客の写真のために使用する非独占的な権利をお客様に許諾します。</p>"
         "<p><b>2. 制限事項</b> お客様は、本ソフトウェアの複製を貸与、リース、販売すること、および本ソフトウェアの"
         "表示を削除することはできません。</p>"
         "<p><b>3. お客様の画像</b> 本ソフトウェアで作成した画像はお客様のものです。付属のルックとテクスチャは、"
         "追加の許可なくお客様の画像に使用できます。</p>"
         "<p><b>4. 無保証</b> 本ソフトウェアは、法律で認められる範囲において、いかなる保証もなく現状のまま提供されます。</p>"
         "<p><b>5. 責任の制限</b> Quarrow は、法律で認められる範囲において、本ソフトウェアの使用により生じたデータ"
         "または利益の損失について責任を負いません。</p>",
    501: "<p><b>%HOSTNAME% が実行中です。</b></p><p>インストールを続行するには:</p>"
         "<ul><li>作業内容を保存してください</li><li>%HOSTNAME% を終了してください</li></ul>",
    502: "<p><b>%PRODUCTNAME% インストーラーの準備ができました。</b></p><p>&#x27a4; [次へ] をクリックして続行してください</p>",
    503: "<p align=\"center\" style=\"margin:0\"><b>ソフトウェアを使用する準備ができました。</b></p>"
         # Broken where the phrase breaks: left to the line breaker, a
         # slightly wider font leaves "す。" alone on the last line.
         "<p align=\"center\" style=\"margin:0\">画像編集アプリケーション (通常は Photoshop) を<br/>再起動すると"
         "使用できます。</p>",
    504: "Linux 用の 32 ビット版プラグインはありません。32 ビット版のホストではこの製品を読み込めません。",
    505: "次のパッケージがインストールされていません: %1\n次のコマンドでインストールしてください: %2",
    506: "パッケージ %1 をインストールしています",
    507: "%1 でパッケージ %2 をインストールできませんでした (終了コード %3):\n%4",
    508: "32 ビット版プラグインがないため、%1 には何もインストールしませんでした",
    510: "製品名が指定されていません",
    511: "「%1」は製品名ではありません",
    512: "「%1」はこのコンピューターにインストールされていません (%2 がありません)",
    513: "何もインストールしていません: %1 にあるインストーラーのファイルを読み取れません。",
    514: "確認を表示する画面も、確認を入力する端末もありません。%1 を実行すると、確認なしで削除します。",
    515: "インストーラーのウィンドウを表示する画面がありません。lumetra-setup install を実行すると、ウィンドウなしでインストールします。",
}


def main(path):
    tree = ET.parse(path)
    for message in tree.getroot().iter("message"):
        comment = message.find("comment")
        number = int(comment.text) if comment is not None else None
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        if number in JA and translation.get("type") in (None, "unfinished"):
            translation.text = JA[number]
            translation.attrib.pop("type", None)
    tree.write(path, encoding="utf-8", xml_declaration=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
