#!/usr/bin/env python3
"""Fills the Japanese catalogue with the translations below, keeping every
message lupdate found; a text without a translation here stays unfinished.

Usage: fill_ja.py CATALOGUE.ts
"""
import sys
import xml.etree.ElementTree as ET

JA = {
    "https://quarrow.example/lumetra6/help": "https://quarrow.example/lumetra6/help",
    "Factory Default": "工場出荷時の設定",
    "Default": "標準",
    "The option -server: needs a session name.": "オプション -server: にはセッション名が必要です。",
    "The option -clientpid: needs a process id, not \"%1\".": "オプション -clientpid: には「%1」ではなくプロセス ID が必要です。",
    "No such file or folder: %1": "ファイルまたはフォルダーがありません: %1",
    "%1 setting documents were given for %2 images: give one document, or one for each image.":
        "%2 枚の画像に %1 個の設定ファイルが指定されました。設定ファイルを 1 つ、または画像ごとに 1 つ指定してください。",
    "Server mode needs both -server:<name> and -clientpid:<process id above 0>.":
        "サーバーモードには -server:<名前> と -clientpid:<0 より大きいプロセス ID> の両方が必要です。",
    "Image %1 of %2": "画像 %1 / %2",
    "Cancel": "キャンセル",
    "Cannot read %1.": "%1 を読み込めません。",
    "Skipped %1: the result would replace the original.": "%1 をスキップしました: 結果が元の画像を置き換えてしまいます。",
    "Skipped %1: %2 exists already.": "%1 をスキップしました: %2 は既に存在します。",
    "Cannot process %1": "%1 を処理できません",
    "Cannot process %1.\n\n Please make sure you have access to the location where the file will be written.":
        "%1 を処理できません。\n\n ファイルを書き込む場所にアクセスできることを確認してください。",
    "Cannot write %1.\n\n Please make sure you have access to the location where the file will be written.":
        "%1 を書き込めません。\n\n ファイルを書き込む場所にアクセスできることを確認してください。",
    "A start without interface needs a setting document: -s:<file.f1s>.":
        "画面なしで起動するには設定ファイルが必要です: -s:<ファイル.f1s>。",
    "No image to render.": "処理する画像がありません。",
    "%1 setting documents were given for %2 images.": "%2 枚の画像に %1 個の設定ファイルが指定されました。",
    "Cannot read the setting document %1.": "設定ファイル %1 を読み込めません。",
    "An empty file suffix would replace the originals; set \"Save File Suffix\" or a save folder.":
        "ファイル名の接尾辞が空だと元の画像が置き換えられます。「保存ファイルの接尾辞」または保存先フォルダーを設定してください。",
    "%1 of %2 images written.": "%2 枚中 %1 枚の画像を書き込みました。",
    "Cannot process these files, they are in the wrong file format:\n\n%1":
        "次のファイルは形式が正しくないため処理できません:\n\n%1",
    "%1 is a product of Quarrow Software. All rights reserved.": "%1 は Quarrow Software の製品です。All rights reserved.",
    "-": "-",
    ": Save To Folder": ": フォルダーに保存",
    "Processing:": "処理対象:",
    "Same folder as original image": "元の画像と同じフォルダー",
    "Other Folder": "別のフォルダー",
    "Folder:": "フォルダー:",
    "Suffix:": "接尾辞:",
    "The following files will be overwritten. Click Continue to proceed.":
        "次のファイルが上書きされます。続行するには「続行」をクリックしてください。",
    "Save": "保存",
    "Save to Folder": "フォルダーに保存",
    "/Desktop/": "/Desktop/",
    "Continue": "続行",
    "Browse For Folder": "フォルダーの参照",
    "Example: Photo%1.jpg": "例: Photo%1.jpg",
    "%1 selected out of %2 pictures": "%2 枚中 %1 枚を選択",
    "All %1 pictures": "全 %1 枚",
    "The single-instance block cannot be used: %1": "単一インスタンス用の共有メモリを使用できません: %1",
    "The single-instance block is too small (%1 bytes).": "単一インスタンス用の共有メモリが小さすぎます (%1 バイト)。",
    "The single-instance block cannot be locked: %1": "単一インスタンス用の共有メモリをロックできません: %1",
    "The filter module could not be created.": "フィルターモジュールを作成できませんでした。",
    "These images do not fit into the hand-over to the running %1 and were not opened:\n\n%2":
        "次の画像は実行中の %1 に引き渡せなかったため、開かれませんでした:\n\n%2",
    "General error processing image.  Reinstalling the product may fix the problem. (2)":
        "画像の処理中に一般的なエラーが発生しました。製品を再インストールすると問題が解決する場合があります。(2)",
    "The filter module is missing.": "フィルターモジュールがありません。",
    "The filter window cannot be opened; use -no-ui with -s:<setting document> to render without it.":
        "フィルターウィンドウを開けません。画面なしで処理するには -no-ui と -s:<設定ファイル> を使ってください。",
    "The operation failed.": "操作に失敗しました。",
    "Custom": "カスタム",
    "User Settings": "ユーザー設定",
}


def main():
    path = sys.argv[1]
    tree = ET.parse(path)
    root = tree.getroot()
    root.set("language", "ja_JP")
    for message in root.iter("message"):
        source = message.find("source").text or ""
        translation = message.find("translation")
        if source in JA:
            translation.text = JA[source]
            translation.attrib.pop("type", None)
    tree.write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
