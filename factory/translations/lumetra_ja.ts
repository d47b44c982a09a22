<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ja_JP">
<context>
    <name>BaseGraphicsApplication</name>
    <message>
        <source>https://quarrow.example/lumetra6/help</source>
        <translation>https://quarrow.example/lumetra6/help</translation>
    </message>
    <message>
        <source>Factory Default</source>
        <translation>工場出荷時の設定</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>標準</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>The option -server: needs a session name.</source>
        <translation>オプション -server: にはセッション名が必要です。</translation>
    </message>
    <message>
        <source>The option -clientpid: needs a process id, not "%1".</source>
        <translation>オプション -clientpid: には「%1」ではなくプロセス ID が必要です。</translation>
    </message>
    <message>
        <source>No such file or folder: %1</source>
        <translation>ファイルまたはフォルダーがありません: %1</translation>
    </message>
    <message>
        <source>%1 setting documents were given for %2 images: give one document, or one for each image.</source>
        <translation>%2 枚の画像に %1 個の設定ファイルが指定されました。設定ファイルを 1 つ、または画像ごとに 1 つ指定してください。</translation>
    </message>
    <message>
        <source>Server mode needs both -server:&lt;name&gt; and -clientpid:&lt;process id above 0&gt;.</source>
        <translation>サーバーモードには -server:&lt;名前&gt; と -clientpid:&lt;0 より大きいプロセス ID&gt; の両方が必要です。</translation>
    </message>
</context>
<context>
    <name>ExportToDiskProgressAbort</name>
    <message>
        <source>Image %1 of %2</source>
        <translation>画像 %1 / %2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>Exporter</name>
    <message>
        <source>Cannot read %1.</source>
        <translation>%1 を読み込めません。</translation>
    </message>
    <message>
        <source>Skipped %1: the result would replace the original.</source>
        <translation>%1 をスキップしました: 結果が元の画像を置き換えてしまいます。</translation>
    </message>
    <message>
        <source>Skipped %1: %2 exists already.</source>
        <translation>%1 をスキップしました: %2 は既に存在します。</translation>
    </message>
    <message>
        <source>Cannot process %1</source>
        <translation>%1 を処理できません</translation>
    </message>
    <message>
        <source>Cannot process %1.

 Please make sure you have access to the location where the file will be written.</source>
        <translation>%1 を処理できません。

 ファイルを書き込む場所にアクセスできることを確認してください。</translation>
    </message>
    <message>
        <source>Cannot write %1.

 Please make sure you have access to the location where the file will be written.</source>
        <translation>%1 を書き込めません。

 ファイルを書き込む場所にアクセスできることを確認してください。</translation>
    </message>
</context>
<context>
    <name>HeadlessExport</name>
    <message>
        <source>A start without interface needs a setting document: -s:&lt;file.f1s&gt;.</source>
        <translation>画面なしで起動するには設定ファイルが必要です: -s:&lt;ファイル.f1s&gt;。</translation>
    </message>
    <message>
        <source>No image to render.</source>
        <translation>処理する画像がありません。</translation>
    </message>
    <message>
        <source>%1 setting documents were given for %2 images.</source>
        <translation>%2 枚の画像に %1 個の設定ファイルが指定されました。</translation>
    </message>
    <message>
        <source>Cannot read the setting document %1.</source>
        <translation>設定ファイル %1 を読み込めません。</translation>
    </message>
    <message>
        <source>An empty file suffix would replace the originals; set "Save File Suffix" or a save folder.</source>
        <translation>ファイル名の接尾辞が空だと元の画像が置き換えられます。「保存ファイルの接尾辞」または保存先フォルダーを設定してください。</translation>
    </message>
    <message>
        <source>%1 of %2 images written.</source>
        <translation>%2 枚中 %1 枚の画像を書き込みました。</translation>
    </message>
</context>
<context>
    <name>Importer</name>
    <message>
        <source>Cannot process these files, they are in the wrong file format:

%1</source>
        <translation>次のファイルは形式が正しくないため処理できません:

%1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 is a product of Quarrow Software. All rights reserved.</source>
        <translation>%1 は Quarrow Software の製品です。All rights reserved.</translation>
    </message>
</context>
<context>
    <name>SaveDialog</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>: Save To Folder</source>
        <translation>: フォルダーに保存</translation>
    </message>
    <message>
        <source>Processing:</source>
        <translation>処理対象:</translation>
    </message>
    <message>
        <source>Same folder as original image</source>
        <translation>元の画像と同じフォルダー</translation>
    </message>
    <message>
        <source>Other Folder</source>
        <translation>別のフォルダー</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>フォルダー:</translation>
    </message>
    <message>
        <source>Suffix:</source>
        <translation>接尾辞:</translation>
    </message>
    <message>
        <source>The following files will be overwritten. Click Continue to proceed.</source>
        <translation>次のファイルが上書きされます。続行するには「続行」をクリックしてください。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Save to Folder</source>
        <translation>フォルダーに保存</translation>
    </message>
    <message>
        <source>/Desktop/</source>
        <translation>/Desktop/</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>続行</translation>
    </message>
    <message>
        <source>Browse For Folder</source>
        <translation>フォルダーの参照</translation>
    </message>
    <message>
        <source>Example: Photo%1.jpg</source>
        <translation>例: Photo%1.jpg</translation>
    </message>
</context>
<context>
    <name>SelectingFiles</name>
    <message>
        <source>%1 selected out of %2 pictures</source>
        <translation>%2 枚中 %1 枚を選択</translation>
    </message>
    <message>
        <source>All %1 pictures</source>
        <translation>全 %1 枚</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>The single-instance block cannot be used: %1</source>
        <translation>単一インスタンス用の共有メモリを使用できません: %1</translation>
    </message>
    <message>
        <source>The single-instance block is too small (%1 bytes).</source>
        <translation>単一インスタンス用の共有メモリが小さすぎます (%1 バイト)。</translation>
    </message>
    <message>
        <source>The single-instance block cannot be locked: %1</source>
        <translation>単一インスタンス用の共有メモリをロックできません: %1</translation>
    </message>
</context>
<context>
    <name>StandaloneHostApplication</name>
    <message>
        <source>The filter module could not be created.</source>
        <translation>フィルターモジュールを作成できませんでした。</translation>
    </message>
    <message>
        <source>These images do not fit into the hand-over to the running %1 and were not opened:

%2</source>
        <translation>次の画像は実行中の %1 に引き渡せなかったため、開かれませんでした:

%2</translation>
    </message>
    <message>
        <source>General error processing image.  Reinstalling the product may fix the problem. (2)</source>
        <translation>画像の処理中に一般的なエラーが発生しました。製品を再インストールすると問題が解決する場合があります。(2)</translation>
    </message>
    <message>
        <source>The filter module is missing.</source>
        <translation>フィルターモジュールがありません。</translation>
    </message>
    <message>
        <source>The filter window cannot be opened; use -no-ui with -s:&lt;setting document&gt; to render without it.</source>
        <translation>フィルターウィンドウを開けません。画面なしで処理するには -no-ui と -s:&lt;設定ファイル&gt; を使ってください。</translation>
    </message>
    <message>
        <source>The operation failed.</source>
        <translation>操作に失敗しました。</translation>
    </message>
</context>
</TS>