<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutBox</name>
    <message>
        <source>Product Version: &lt;b&gt;</source>
        <translation>製品バージョン: &lt;b&gt;</translation>
    </message>
    <message>
        <source> x64</source>
        <translation> x64</translation>
    </message>
    <message>
        <source> Release</source>
        <translation> リリース</translation>
    </message>
    <message>
        <source>Qt Version: &lt;b&gt;%1&lt;/b&gt;</source>
        <translation>Qt バージョン: &lt;b&gt;%1&lt;/b&gt;</translation>
    </message>
</context>
<context>
    <name>AtomicFileReplacer</name>
    <message>
        <source>not writing through a link to nothing</source>
        <translation>どこも指していないリンクを通しては書き込みません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>the file changed while it was edited</source>
        <translation>ファイルは編集中に変更されました</translation>
    </message>
</context>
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
    <name>BaseImageSelector</name>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Select Aperture Shape</source>
        <translation>絞りの形を選択</translation>
    </message>
</context>
<context>
    <name>BetaFeedbackDialog</name>
    <message>
        <source>Your Name</source>
        <translation>お名前</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>フィードバック</translation>
    </message>
</context>
<context>
    <name>BrowserImageItem</name>
    <message>
        <source>Cannot be read: %1</source>
        <translation>読み込めません: %1</translation>
    </message>
</context>
<context>
    <name>ChannelItemDelegate</name>
    <message>
        <source>Ctrl+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>Ctrl+3</source>
        <translation>Ctrl+3</translation>
    </message>
    <message>
        <source>Ctrl+4</source>
        <translation>Ctrl+4</translation>
    </message>
    <message>
        <source>Ctrl+5</source>
        <translation>Ctrl+5</translation>
    </message>
</context>
<context>
    <name>ColorControl</name>
    <message>
        <source>Eyedropper</source>
        <translation>スポイト</translation>
    </message>
    <message>
        <source>Foreground Color</source>
        <translation>描画色</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>黒</translation>
    </message>
    <message>
        <source>White</source>
        <translation>白</translation>
    </message>
    <message>
        <source>History %1</source>
        <translation>履歴 %1</translation>
    </message>
</context>
<context>
    <name>ColorConverterControl</name>
    <message>
        <source>Reds</source>
        <translation>レッド</translation>
    </message>
    <message>
        <source>Percent of the red channel to mix into the result</source>
        <translation>結果に混ぜるレッドチャンネルの割合</translation>
    </message>
    <message>
        <source>Yellows</source>
        <translation>イエロー</translation>
    </message>
    <message>
        <source>Percent of the yellow channel to mix into the result</source>
        <translation>結果に混ぜるイエローチャンネルの割合</translation>
    </message>
    <message>
        <source>Greens</source>
        <translation>グリーン</translation>
    </message>
    <message>
        <source>Percent of the green channel to mix into the result</source>
        <translation>結果に混ぜるグリーンチャンネルの割合</translation>
    </message>
    <message>
        <source>Cyans</source>
        <translation>シアン</translation>
    </message>
    <message>
        <source>Percent of the cyan channel to mix into the result</source>
        <translation>結果に混ぜるシアンチャンネルの割合</translation>
    </message>
    <message>
        <source>Blues</source>
        <translation>ブルー</translation>
    </message>
    <message>
        <source>Percent of the blue channel to mix into the result</source>
        <translation>結果に混ぜるブルーチャンネルの割合</translation>
    </message>
    <message>
        <source>Magentas</source>
        <translation>マゼンタ</translation>
    </message>
    <message>
        <source>Percent of the magenta channel to mix into the result</source>
        <translation>結果に混ぜるマゼンタチャンネルの割合</translation>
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
    <name>CurveCanvas</name>
    <message>
        <source>Drag this point to reposition it or to remove it from the curve</source>
        <translation>この点をドラッグして移動するか、カーブの外へドラッグして削除します</translation>
    </message>
    <message>
        <source>Add or remove control points to shape the custom curve</source>
        <translation>コントロールポイントを追加・削除してカーブの形を整えます</translation>
    </message>
</context>
<context>
    <name>EditSettingsDlg</name>
    <message>
        <source>Recently Used</source>
        <translation>最近使用したもの</translation>
    </message>
    <message>
        <source>Preset Name:</source>
        <translation>プリセット名:</translation>
    </message>
    <message>
        <source>You can edit the preset name here.</source>
        <translation>ここでプリセット名を編集できます。</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>カテゴリー</translation>
    </message>
    <message>
        <source>You can change the category using these controls. You can use one of the existing categories or create a new one.</source>
        <translation>カテゴリーを変更できます。既存のカテゴリーを使うか、新しいカテゴリーを作成してください。</translation>
    </message>
    <message>
        <source>Existing</source>
        <translation>既存</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新規</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>説明:</translation>
    </message>
    <message>
        <source>Enter the description of your preset here. It will be displayed as a tooltip
when you hover your mouse over the preset.</source>
        <translation>プリセットの説明を入力してください。プリセットの上にマウスを置くと
ツールチップとして表示されます。</translation>
    </message>
    <message>
        <source>Close the dialog and apply changes</source>
        <translation>変更を適用してダイアログを閉じます</translation>
    </message>
    <message>
        <source>Close the dialog and discard changes</source>
        <translation>変更を破棄してダイアログを閉じます</translation>
    </message>
    <message>
        <source>My Presets</source>
        <translation>マイプリセット</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>プリセットを保存</translation>
    </message>
    <message>
        <source>The Name cannot be empty</source>
        <translation>名前を空にすることはできません</translation>
    </message>
    <message>
        <source>The Category name cannot be empty</source>
        <translation>カテゴリー名を空にすることはできません</translation>
    </message>
    <message>
        <source>is a protected category and cannot be used.</source>
        <translation>は保護されたカテゴリーのため使用できません。</translation>
    </message>
    <message>
        <source> '%1' already exists. Would you like to replace it? This operation cannot be undone</source>
        <translation> 「%1」は既に存在します。置き換えますか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>The file '%1' could not be deleted.
 Please make sure it is writable and that is not opened by another process.</source>
        <translation>ファイル「%1」を削除できませんでした。
 書き込み可能で、ほかのプロセスで開かれていないことを確認してください。</translation>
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
    <message>
        <source>the file does not exist</source>
        <translation>ファイルが存在しません</translation>
    </message>
    <message>
        <source>no reader for this kind of file</source>
        <translation>この種類のファイルは読み込めません</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>%1 を読み込めません</translation>
    </message>
    <message>
        <source>the render failed</source>
        <translation>レンダリングに失敗しました</translation>
    </message>
    <message>
        <source>Cannot write %1 from %2</source>
        <translation>%2 から %1 を書き込めません</translation>
    </message>
    <message>
        <source>no writer for this kind of file</source>
        <translation>この種類のファイルには書き出せません</translation>
    </message>
    <message>
        <source>the image from the host</source>
        <translation>ホストからの画像</translation>
    </message>
    <message>
        <source>The effect could not be rendered.</source>
        <translation>効果をレンダリングできませんでした。</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 はフォルダーではなくファイルです</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>フォルダーを作成できません</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 を書き込めません</translation>
    </message>
    <message>
        <source>The save stops: nothing can be written in %1.</source>
        <translation>保存を中止します: %1 には何も書き込めません。</translation>
    </message>
    <message>
        <source>%1 of %2 images could not be read and were not saved:</source>
        <translation>%2 枚中 %1 枚の画像を読み込めないため保存しませんでした:</translation>
    </message>
    <message>
        <source>... and %1 more (see the details).</source>
        <translation>... ほか %1 件 (詳細を参照)。</translation>
    </message>
    <message>
        <source>Skipped %1: %2 is a link to nothing, and nothing is written through it.</source>
        <translation>%1 をスキップしました: %2 はどこも指していないリンクです。リンクを通しては書き込みません。</translation>
    </message>
    <message>
        <source>it could not be read when it was opened (%1)</source>
        <translation>開いたときに読み込めませんでした (%1)</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1。</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2。</translation>
    </message>
    <message>
        <source>it was removed after it was listed to be overwritten</source>
        <translation>上書きする一覧に表示された後で削除されました</translation>
    </message>
    <message>
        <source>it changed after it was listed to be overwritten</source>
        <translation>上書きする一覧に表示された後で変更されました</translation>
    </message>
    <message>
        <source>it was removed while it was edited</source>
        <translation>編集中に削除されました</translation>
    </message>
    <message>
        <source>it changed while it was edited</source>
        <translation>編集中に変更されました</translation>
    </message>
    <message>
        <source>Skipped %1: %2 changed after it was listed to be overwritten, and it is kept.</source>
        <translation>%1 をスキップしました: %2 は上書きする一覧に表示された後で変更されたため、そのまま残します。</translation>
    </message>
    <message>
        <source>Skipped %1: %2 appeared after the files to overwrite were listed, and it is kept.</source>
        <translation>%1 をスキップしました: %2 は上書きするファイルの一覧を表示した後で作られたため、そのまま残します。</translation>
    </message>
    <message>
        <source>Skipped %1: %2 is a link to %3, and nothing is written through it.</source>
        <translation>%1 をスキップしました: %2 は %3 へのリンクです。リンクを通しては書き込みません。</translation>
    </message>
</context>
<context>
    <name>FilterWindow</name>
    <message>
        <source>No Split</source>
        <translation>分割なし</translation>
    </message>
    <message>
        <source>Before/After Top/Bottom</source>
        <translation>補正前/補正後 上下</translation>
    </message>
    <message>
        <source>Before/After Left/Right</source>
        <translation>補正前/補正後 左右</translation>
    </message>
    <message>
        <source>After/Before Top/Bottom</source>
        <translation>補正後/補正前 上下</translation>
    </message>
    <message>
        <source>After/Before Left/Right</source>
        <translation>補正後/補正前 左右</translation>
    </message>
    <message>
        <source>CTRL+0</source>
        <translation>CTRL+0</translation>
    </message>
    <message>
        <source>CTRL+ALT+0</source>
        <translation>CTRL+ALT+0</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Revert controls to their default values (%1)</source>
        <translation>コントロールを初期値に戻します (%1)</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Zoom to the actual pixels (z)</source>
        <translation>実際のピクセルで表示 (z)</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>全体</translation>
    </message>
    <message>
        <source>Fit one image in the preview area (z)</source>
        <translation>画像全体をプレビュー領域に合わせて表示 (z)</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>ズームイン</translation>
    </message>
    <message>
        <source>Zoom into the image by one zoom step</source>
        <translation>1 段階拡大します</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>ズームアウト</translation>
    </message>
    <message>
        <source>Zoom out by one zoom step</source>
        <translation>1 段階縮小します</translation>
    </message>
    <message>
        <source>ToolBar</source>
        <translation>ツールバー</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>補正前</translation>
    </message>
    <message>
        <source>Press to show original image (Space or \)</source>
        <translation>押している間、元の画像を表示します (Space または \)</translation>
    </message>
    <message>
        <source>Upload the image to Flickr with the current setting applied</source>
        <translation>現在の設定を適用した画像を Flickr にアップロードします</translation>
    </message>
    <message>
        <source>Movable box shows how much of your image is visible in the preview window</source>
        <translation>この枠は、プレビューに表示されている画像の範囲を示します。ドラッグして移動できます</translation>
    </message>
    <message>
        <source>Navigator</source>
        <translation>ナビゲーター</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>一覧</translation>
    </message>
    <message>
        <source>Show images in a grid view</source>
        <translation>画像をグリッドで表示します</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>ズーム</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>開く(&amp;O)...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>一覧から外す(&amp;R)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>取り消し</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <comment>Undo</comment>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直し</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <comment>Redo</comment>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>Reset to Default</source>
        <translation>初期設定に戻す</translation>
    </message>
    <message>
        <source>Save Current Preset...</source>
        <translation>現在のプリセットを保存...</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <comment>Save Current Preset</comment>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <comment>Select All</comment>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Deselect Images</source>
        <translation>画像の選択を解除</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <comment>Deselect All others</comment>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Copy Preset</source>
        <translation>プリセットをコピー</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Paste Preset</source>
        <translation>プリセットをペースト</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>環境設定...</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>Online Help...</source>
        <translation>オンラインヘルプ...</translation>
    </message>
    <message>
        <source>About %1...</source>
        <translation>%1 について...</translation>
    </message>
    <message>
        <source>There are unsaved changes. Are you sure you want to exit? (You can turn off this warning in the Preferences panel.)</source>
        <translation>保存されていない変更があります。終了してもよろしいですか？（この警告は環境設定で無効にできます。）</translation>
    </message>
    <message>
        <source>Continue Working</source>
        <translation>作業を続ける</translation>
    </message>
    <message>
        <source>Discard Changes</source>
        <translation>変更を破棄</translation>
    </message>
    <message>
        <source>Cancels the filter and closes the preview window. All previous work will be lost. (Esc)</source>
        <translation>フィルターをキャンセルしてプレビューウィンドウを閉じます。これまでの作業はすべて失われます。(Esc)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save changes (Enter)</source>
        <translation>変更を保存します (Enter)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Finish the batch session. The current setting will be applied to any unmodified images in the batch list. (Enter)</source>
        <translation>バッチセッションを終了します。変更していないバッチ内の画像には現在の設定が適用されます。(Enter)</translation>
    </message>
    <message>
        <source>Apply the filter with the current setting (Enter)</source>
        <translation>現在の設定でフィルターを適用します (Enter)</translation>
    </message>
    <message>
        <source>Applies the filter with the current setting (Enter)</source>
        <translation>現在の設定でフィルターを適用します (Enter)</translation>
    </message>
    <message>
        <source>Cancels the filter and closes the preview window (Esc)</source>
        <translation>フィルターをキャンセルしてプレビューウィンドウを閉じます (Esc)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Images </source>
        <translation>画像 </translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>メモリ不足</translation>
    </message>
    <message>
        <source>The program ran out of memory while opening a file. Some images will not be displayed properly.</source>
        <translation>ファイルを開く途中でメモリが不足しました。一部の画像は正しく表示されません。</translation>
    </message>
    <message>
        <source>Unable to open '%1'.</source>
        <translation>「%1」を開けません。</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>プリセットを保存</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>カテゴリー</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>説明</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>フォルダーを選択</translation>
    </message>
    <message>
        <source>the address was not understood</source>
        <translation>アドレスを解釈できませんでした</translation>
    </message>
    <message>
        <source>no web browser was found</source>
        <translation>Web ブラウザーが見つかりませんでした</translation>
    </message>
    <message>
        <source>the web browser could not be started</source>
        <translation>Web ブラウザーを起動できませんでした</translation>
    </message>
    <message>
        <source>status %1</source>
        <translation>終了コード %1</translation>
    </message>
    <message>
        <source>The web browser did not open (%1). Please open the address above in a web browser.</source>
        <translation>Web ブラウザーが開きませんでした (%1)。上のアドレスを Web ブラウザーで開いてください。</translation>
    </message>
    <message>
        <source>the opener stopped</source>
        <translation>起動処理が中断されました</translation>
    </message>
    <message>
        <source>no web browser could be started</source>
        <translation>Web ブラウザーを起動できませんでした</translation>
    </message>
    <message>
        <source>Backspace</source>
        <comment>key name</comment>
        <translation>BackSpace</translation>
    </message>
    <message>
        <source>it was removed</source>
        <translation>削除されました</translation>
    </message>
    <message>
        <source>another program wrote over it</source>
        <translation>別のプログラムが上書きしました</translation>
    </message>
    <message>
        <source>another program put a new file at its name</source>
        <translation>別のプログラムが同じ名前で新しいファイルを置きました</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="vanished">%1: %2</translation>
    </message>
    <message>
        <source>The photograph changed on disk while it was edited here:</source>
        <translation>ここで編集している間に、ディスク上の写真が変更されました:</translation>
    </message>
    <message>
        <source>Replace it with the edited photograph? What the other program wrote is then lost. Keep Editing writes nothing and leaves this window open.</source>
        <translation>編集した写真で置き換えますか？その場合、別のプログラムが書き込んだ内容は失われます。「編集を続ける」を選ぶと何も書き込まず、このウィンドウは開いたままです。</translation>
    </message>
    <message>
        <source>Keep Editing</source>
        <translation>編集を続ける</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>置き換える(&amp;R)</translation>
    </message>
    <message>
        <source>%1, which does not exist</source>
        <translation>%1（存在しません）</translation>
    </message>
    <message>
        <source>%1, which is not a regular file</source>
        <translation>%1（通常のファイルではありません）</translation>
    </message>
    <message>
        <source>its name is now a link to %1</source>
        <translation>同じ名前が %1 へのリンクになりました</translation>
    </message>
    <message>
        <source>the link at its name leads to %1</source>
        <translation>同じ名前のリンクは %1 を指しています</translation>
    </message>
    <message>
        <source>it is not a regular file any more</source>
        <translation>通常のファイルではなくなりました</translation>
    </message>
    <message>
        <source>The photograph changed on disk again while the question was shown:</source>
        <translation>確認を表示している間に、ディスク上の写真がまた変更されました:</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2。</translation>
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
        <translation type="vanished">設定ファイル %1 を読み込めません。</translation>
    </message>
    <message>
        <source>An empty file suffix would replace the originals; set "Save File Suffix" or a save folder.</source>
        <translation>ファイル名の接尾辞が空だと元の画像が置き換えられます。「保存ファイルの接尾辞」または保存先フォルダーを設定してください。</translation>
    </message>
    <message>
        <source>%1 of %2 images written.</source>
        <translation>%2 枚中 %1 枚の画像を書き込みました。</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>it is larger than %1 MB, far more than any setting</source>
        <translation>%1 MB を超えており、設定ファイルとしては大きすぎます</translation>
    </message>
    <message>
        <source>it is not well-formed XML (line %1: %2)</source>
        <translation>正しい XML ではありません（%1 行目: %2）</translation>
    </message>
    <message>
        <source>it holds a document type declaration, which no setting carries</source>
        <translation>設定ファイルにはない文書型宣言が含まれています</translation>
    </message>
    <message>
        <source>its elements are nested deeper than %1 levels</source>
        <translation>要素の入れ子が %1 段を超えています</translation>
    </message>
    <message>
        <source>line %1 holds a parameter whose keyid is not a number</source>
        <translation>%1 行目のパラメーターの keyid が数値ではありません</translation>
    </message>
    <message>
        <source>it names no setting (it has no language entry)</source>
        <translation>設定の名前がありません（言語の項目がありません）</translation>
    </message>
    <message>
        <source>unknown reason</source>
        <translation>原因不明</translation>
    </message>
    <message>
        <source>Cannot read the setting document %1: %2.</source>
        <translation>設定ファイル %1 を読み込めません: %2。</translation>
    </message>
    <message>
        <source>line %1 holds an element with more than %2 attributes, far more than any setting</source>
        <translation>%1 行目の要素の属性が %2 個を超えています（どの設定よりもはるかに多い数です）</translation>
    </message>
    <message>
        <source>it declares more than %1 XML namespaces (line %2), and no setting declares any</source>
        <translation>XML 名前空間の宣言が %1 個を超えています（%2 行目）。名前空間を宣言する設定はありません</translation>
    </message>
    <message>
        <source>it is written in %1, and settings are UTF-8</source>
        <translation>%1 で書かれていますが、設定ファイルは UTF-8 です</translation>
    </message>
    <message>
        <source>The limit on open files (ulimit -n %1) leaves %2 free, and a batch needs at least %3.</source>
        <translation>開けるファイル数の上限 (ulimit -n %1) では空きが %2 しかなく、一括処理には少なくとも %3 必要です。</translation>
    </message>
</context>
<context>
    <name>ImageIO2</name>
    <message>
        <source>Permission denied</source>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>操作が許可されていません</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>そのようなファイルやディレクトリはありません</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>デバイスに空き容量がありません</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>ディスク使用量の上限を超えました</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>メモリーを確保できません</translation>
    </message>
    <message>
        <source>reading was cancelled</source>
        <translation>読み込みがキャンセルされました</translation>
    </message>
    <message>
        <source>pixel layout not supported</source>
        <translation>対応していないピクセル形式です</translation>
    </message>
    <message>
        <source>basic tag unreadable</source>
        <translation>基本タグを読み取れません</translation>
    </message>
    <message>
        <source>header unreadable</source>
        <translation>ヘッダーを読み取れません</translation>
    </message>
    <message>
        <source>pixel data unreadable: the file is damaged or cut short</source>
        <translation>ピクセルデータを読み取れません: ファイルが壊れているか途中で切れています</translation>
    </message>
    <message>
        <source>file does not open: %1</source>
        <translation>ファイルを開けません: %1</translation>
    </message>
    <message>
        <source>file does not open</source>
        <translation>ファイルを開けません</translation>
    </message>
    <message>
        <source>file does not open: permission denied</source>
        <translation>ファイルを開けません: アクセスが拒否されました</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>the file is too large (more than %1 MB)</source>
        <translation>ファイルが大きすぎます（%1 MB を超えています）</translation>
    </message>
    <message>
        <source>the file cannot be loaded</source>
        <translation>ファイルを読み込めません</translation>
    </message>
    <message>
        <source>the loaded image holds no bytes</source>
        <translation>読み込んだ画像にデータがありません</translation>
    </message>
    <message>
        <source>width or height is zero</source>
        <translation>幅または高さが 0 です</translation>
    </message>
    <message>
        <source>out of memory for the pixel buffer</source>
        <translation>ピクセルバッファー用のメモリーが足りません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>source not available</source>
        <translation>元の画像を利用できません</translation>
    </message>
    <message>
        <source>not a file this program can read</source>
        <translation>このプログラムでは読み込めないファイルです</translation>
    </message>
    <message>
        <source>writing was cancelled</source>
        <translation>書き込みがキャンセルされました</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>エンコーダーが失敗しました</translation>
    </message>
    <message>
        <source>the image cannot be encoded in this file format</source>
        <translation>この画像はこのファイル形式で保存できません</translation>
    </message>
    <message>
        <source>no access to the location, or writing the file failed</source>
        <translation>保存先にアクセスできないか、ファイルの書き込みに失敗しました</translation>
    </message>
    <message>
        <source>the file cannot be created</source>
        <translation>ファイルを作成できません</translation>
    </message>
    <message>
        <source>reading the file failed: %1</source>
        <translation>ファイルの読み込みに失敗しました: %1</translation>
    </message>
    <message>
        <source>it changed while it was edited</source>
        <translation>編集中に変更されました</translation>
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
    <name>InPreviewRegionsControl</name>
    <message>
        <source>Reset to a single region in the default position.</source>
        <translation>初期位置の 1 つの領域に戻します。</translation>
    </message>
    <message>
        <source>Delete the active region</source>
        <translation>選択中の領域を削除します</translation>
    </message>
    <message>
        <source>Add radial shape</source>
        <translation>円形の領域を追加</translation>
    </message>
    <message>
        <source>Add planar shape</source>
        <translation>帯状の領域を追加</translation>
    </message>
    <message>
        <source>Add half planar shape</source>
        <translation>片側の帯状領域を追加</translation>
    </message>
    <message>
        <source>Show Mask</source>
        <translation>マスクを表示</translation>
    </message>
    <message>
        <source>Press and hold this button to show the mask.</source>
        <translation>このボタンを押している間、マスクを表示します。</translation>
    </message>
    <message>
        <source>Click to expand this collapsed region</source>
        <translation>クリックすると、折りたたまれた領域を展開します</translation>
    </message>
    <message>
        <source>Click to drag this region</source>
        <translation>クリックしてこの領域をドラッグします</translation>
    </message>
    <message>
        <source>Drag to stretch or shrink the region</source>
        <translation>ドラッグして領域を伸縮します</translation>
    </message>
    <message>
        <source>Drag to rotate this region</source>
        <translation>ドラッグしてこの領域を回転します</translation>
    </message>
    <message>
        <source>Drag to increase or decrease feathering</source>
        <translation>ドラッグしてぼかし幅を調整します</translation>
    </message>
    <message>
        <source>Drag to stretch and rotate this region</source>
        <translation>ドラッグしてこの領域を伸縮・回転します</translation>
    </message>
</context>
<context>
    <name>KernelControl</name>
    <message>
        <source>Circle</source>
        <translation>円形</translation>
    </message>
    <message>
        <source>Heart</source>
        <translation>ハート</translation>
    </message>
    <message>
        <source>3 Blades</source>
        <translation>絞り羽根 3 枚</translation>
    </message>
    <message>
        <source>4 Blades</source>
        <translation>絞り羽根 4 枚</translation>
    </message>
    <message>
        <source>5 Blades</source>
        <translation>絞り羽根 5 枚</translation>
    </message>
    <message>
        <source>6 Blades</source>
        <translation>絞り羽根 6 枚</translation>
    </message>
    <message>
        <source>7 Blades</source>
        <translation>絞り羽根 7 枚</translation>
    </message>
    <message>
        <source>8 Blades</source>
        <translation>絞り羽根 8 枚</translation>
    </message>
    <message>
        <source>9 Blades</source>
        <translation>絞り羽根 9 枚</translation>
    </message>
    <message>
        <source>10 Blades</source>
        <translation>絞り羽根 10 枚</translation>
    </message>
    <message>
        <source>11 Blades</source>
        <translation>絞り羽根 11 枚</translation>
    </message>
</context>
<context>
    <name>LumetraWindow</name>
    <message>
        <source>Vignette</source>
        <translation>ビネット</translation>
    </message>
    <message>
        <source>Enable Vignette processing</source>
        <translation>ビネットの処理を有効にします</translation>
    </message>
    <message>
        <source>Select the preset for vignette</source>
        <translation>ビネットのプリセットを選択します</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>量</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Roundness</source>
        <translation>丸み</translation>
    </message>
    <message>
        <source>Softness</source>
        <translation>柔らかさ</translation>
    </message>
    <message>
        <source>Distortion</source>
        <translation>ゆがみ</translation>
    </message>
    <message>
        <source>Lump Size</source>
        <translation>ゆがみの大きさ</translation>
    </message>
    <message>
        <source>Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative values create a white vignette, positive values create a black vignette.</source>
        <translation>ビネットの強さ。0 にするとビネットは消えます。負の値で白いビネット、正の値で黒いビネットになります。</translation>
    </message>
    <message>
        <source>The radius of the vignette. Negative values shrink the vignette, positive values enlarge it.</source>
        <translation>ビネットの半径。負の値で小さく、正の値で大きくなります。</translation>
    </message>
    <message>
        <source>Controls the shape of the vignette. Negative values make it square, positive values make it circular.</source>
        <translation>ビネットの形を調整します。負の値で四角く、正の値で円くなります。</translation>
    </message>
    <message>
        <source>Controls how abruptly the image fades out.</source>
        <translation>画像が暗くなっていく境目の急さを調整します。</translation>
    </message>
    <message>
        <source>Amount to randomly displace the edge of the vignette for a more handmade look.</source>
        <translation>ビネットの縁をランダムにずらして手作り感を出す量です。</translation>
    </message>
    <message>
        <source>Size of the lumps in the distorted vignette</source>
        <translation>ゆがんだビネットの凹凸の大きさ</translation>
    </message>
    <message>
        <source>Vignette Location:</source>
        <translation>ビネットの位置:</translation>
    </message>
    <message>
        <source>Position the vignette by clicking this button and then select the center point in the display area</source>
        <translation>このボタンをクリックしてから表示領域で中心点を選ぶと、ビネットの位置を決められます</translation>
    </message>
    <message>
        <source>Overlays</source>
        <translation>オーバーレイ</translation>
    </message>
    <message>
        <source>Enable Overlays processing</source>
        <translation>オーバーレイの処理を有効にします</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>フォーカス</translation>
    </message>
    <message>
        <source>Enable Focus processing</source>
        <translation>フォーカスの処理を有効にします</translation>
    </message>
    <message>
        <source>Select the preset for the focus tab</source>
        <translation>フォーカスのプリセットを選択します</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>シャープ</translation>
    </message>
    <message>
        <source>Radius</source>
        <translation>半径</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>しきい値</translation>
    </message>
    <message>
        <source>Amount to apply unsharp masking</source>
        <translation>アンシャープマスクの適用量</translation>
    </message>
    <message>
        <source>Radius for unsharp masking (relative to image size, rather than in pixels)</source>
        <translation>アンシャープマスクの半径(ピクセルではなく画像サイズに対する割合)</translation>
    </message>
    <message>
        <source>Threshold for unsharp masking</source>
        <translation>アンシャープマスクのしきい値</translation>
    </message>
    <message>
        <source>Sharpen Brightness Only</source>
        <translation>明るさのみシャープ</translation>
    </message>
    <message>
        <source>Preserve color by sharpening only the brightness channel</source>
        <translation>明るさのチャンネルだけをシャープにして色を保ちます</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>ぼかし</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Lens Warp</source>
        <translation>レンズのゆがみ</translation>
    </message>
    <message>
        <source>Visibility of the blurring effect</source>
        <translation>ぼかし効果の見え方</translation>
    </message>
    <message>
        <source>Distance that features are smeared (relative to image size, rather than in pixels)</source>
        <translation>像がにじむ距離(ピクセルではなく画像サイズに対する割合)</translation>
    </message>
    <message>
        <source>Amount the lens blurs the edges of the image relative to the center</source>
        <translation>中心に対して画像の周辺をレンズがぼかす量</translation>
    </message>
    <message>
        <source>Grain</source>
        <translation>粒子</translation>
    </message>
    <message>
        <source>Enable Grain processing</source>
        <translation>粒子の処理を有効にします</translation>
    </message>
    <message>
        <source>Select the preset for the grain tab</source>
        <translation>粒子のプリセットを選択します</translation>
    </message>
    <message>
        <source>Overall Grain Strength</source>
        <translation>全体の粒子の強さ</translation>
    </message>
    <message>
        <source>Affects grain visibility in all areas</source>
        <translation>すべての領域で粒子の見え方に影響します</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>シャドウ</translation>
    </message>
    <message>
        <source>Midtone</source>
        <translation>中間調</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>ハイライト</translation>
    </message>
    <message>
        <source>Visibility of density variations in shadows</source>
        <translation>シャドウでの濃度のばらつきの見え方</translation>
    </message>
    <message>
        <source>Visibility of density variations in midtones</source>
        <translation>中間調での濃度のばらつきの見え方</translation>
    </message>
    <message>
        <source>Visibility of density variations in highlights</source>
        <translation>ハイライトでの濃度のばらつきの見え方</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Roughness</source>
        <translation>粗さ</translation>
    </message>
    <message>
        <source>Color Variation</source>
        <translation>色のばらつき</translation>
    </message>
    <message>
        <source>Push Processing</source>
        <translation>増感現像</translation>
    </message>
    <message>
        <source>Controls the sharpness of grain edges</source>
        <translation>粒子の輪郭のシャープさを調整します</translation>
    </message>
    <message>
        <source>Controls how much hue and saturation change</source>
        <translation>色相と彩度がどれだけ変化するかを調整します</translation>
    </message>
    <message>
        <source>Increases contrast and grain.  Slightly loses detail.</source>
        <translation>コントラストと粒子が増します。ディテールがわずかに失われます。</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>When on, grain size is determined from the film format and image size</source>
        <translation>オンにすると、粒子の大きさをフィルムの判と画像サイズから決めます</translation>
    </message>
    <message>
        <source>Relative Size</source>
        <translation>相対サイズ</translation>
    </message>
    <message>
        <source>Pixel Size</source>
        <translation>ピクセルサイズ</translation>
    </message>
    <message>
        <source>Film Format:</source>
        <translation>フィルムの判:</translation>
    </message>
    <message>
        <source>Size of the film being simulated (larger format results in smaller grain)</source>
        <translation>再現するフィルムの大きさ(大きい判ほど粒子は小さくなります)</translation>
    </message>
    <message>
        <source>135 (24x36mm)</source>
        <translation>135 (24x36mm)</translation>
    </message>
    <message>
        <source>120 (56mm tall)</source>
        <translation>120 (高さ 56mm)</translation>
    </message>
    <message>
        <source>4x5 inches</source>
        <translation>4x5 インチ</translation>
    </message>
    <message>
        <source>Nudges the grain size that is determined from film format and image size</source>
        <translation>フィルムの判と画像サイズから決まる粒子の大きさを微調整します</translation>
    </message>
    <message>
        <source>Diameter of the density variations (in pixels), independent of film format or image size</source>
        <translation>濃度のばらつきの直径(ピクセル単位、フィルムの判や画像サイズに関係なく)</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>赤外</translation>
    </message>
    <message>
        <source>Enable IR processing</source>
        <translation>赤外の処理を有効にします</translation>
    </message>
    <message>
        <source>Select the preset for infrared conversion</source>
        <translation>赤外変換のプリセットを選択します</translation>
    </message>
    <message>
        <source>Color Contrast</source>
        <translation>色のコントラスト</translation>
    </message>
    <message>
        <source>Halation Opacity</source>
        <translation>ハレーションの不透明度</translation>
    </message>
    <message>
        <source>Halation Spread</source>
        <translation>ハレーションの広がり</translation>
    </message>
    <message>
        <source>Darken blues (like skies) and brighten greens (like plants)</source>
        <translation>青(空など)を暗く、緑(植物など)を明るくします</translation>
    </message>
    <message>
        <source>Visibility of the glow around bright areas</source>
        <translation>明るい部分の周りの光のにじみの見え方</translation>
    </message>
    <message>
        <source>Size of the glow around bright areas</source>
        <translation>明るい部分の周りの光のにじみの大きさ</translation>
    </message>
    <message>
        <source>Bokeh</source>
        <translation>ボケ</translation>
    </message>
    <message>
        <source>Enable Bokeh processing</source>
        <translation>ボケの処理を有効にします</translation>
    </message>
    <message>
        <source>Focus Region</source>
        <translation>ピント領域</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>選択範囲を反転</translation>
    </message>
    <message>
        <source>Invert the selection mask. This does not affect the built-in shapes.</source>
        <translation>選択マスクを反転します。組み込みの形には影響しません。</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>レンズ</translation>
    </message>
    <message>
        <source>Select a lens preset</source>
        <translation>レンズのプリセットを選択します</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>ズーム</translation>
    </message>
    <message>
        <source>Twist</source>
        <translation>ねじれ</translation>
    </message>
    <message>
        <source>Creamy</source>
        <translation>なめらかさ</translation>
    </message>
    <message>
        <source>Curvature</source>
        <translation>曲率</translation>
    </message>
    <message>
        <source>Amount of blur</source>
        <translation>ぼかしの量</translation>
    </message>
    <message>
        <source>Create a zooming motion seen in high-end tilt-shift lenses. This effect can be turned into a spin by adjusting the Twist slider.</source>
        <translation>ハイエンドのティルトシフトレンズのようなズーム効果を作ります。「ねじれ」スライダーで回転効果にもできます。</translation>
    </message>
    <message>
        <source>Twist the zooming effect to create spiral and spinning motion effects.</source>
        <translation>ズーム効果をねじって、らせんや回転の効果を作ります。</translation>
    </message>
    <message>
        <source>Positive values create smooth and creamy bokeh. Negative values create hollow-shaped bokeh.</source>
        <translation>正の値でなめらかでとろけるようなボケ、負の値でリング状のボケになります。</translation>
    </message>
    <message>
        <source>Positive values make the shape more round. Negative values make the shape more star-like.</source>
        <translation>正の値で形がより円く、負の値でより星形になります。</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>回転</translation>
    </message>
    <message>
        <source>Rotation of the aperture opening</source>
        <translation>絞り開口部の回転</translation>
    </message>
    <message>
        <source>Shape of the aperture opening. This shape will be most noticeable in the highlights.</source>
        <translation>絞り開口部の形。この形はハイライトで最もよく目立ちます。</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>ハイライト</translation>
    </message>
    <message>
        <source>Boost</source>
        <translation>ブースト</translation>
    </message>
    <message>
        <source>Higher thresholds cause more pixels to be brightened.</source>
        <translation>しきい値を上げるほど、多くのピクセルが明るくなります。</translation>
    </message>
    <message>
        <source>Brighten highlights by this amount.</source>
        <translation>この量だけハイライトを明るくします。</translation>
    </message>
    <message>
        <source>Grain Matching</source>
        <translation>粒子の合わせ込み</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>強さ</translation>
    </message>
    <message>
        <source>Adjust grain intensity in the blurred areas until it matches the grain in the original image.</source>
        <translation>元の画像の粒子と合うまで、ぼけた部分の粒子の強さを調整します。</translation>
    </message>
    <message>
        <source>Adjust grain size in the blurred areas until it matches the grain in the original image.</source>
        <translation>元の画像の粒子と合うまで、ぼけた部分の粒子の大きさを調整します。</translation>
    </message>
    <message>
        <source>Overall Intensity</source>
        <translation>全体の適用量</translation>
    </message>
    <message>
        <source>Amount the filter will affect the image.</source>
        <translation>フィルターが画像に与える効果の量です。</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>Enable Basic processing</source>
        <translation>基本の処理を有効にします</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>カラー</translation>
    </message>
    <message>
        <source>Black &amp;&amp; White</source>
        <translation>白黒</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>露出</translation>
    </message>
    <message>
        <source>Clarity</source>
        <translation>明瞭度</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>シャドウ</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>彩度</translation>
    </message>
    <message>
        <source>Higher values make image brighter</source>
        <translation>値を上げると画像が明るくなります</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message>
        <source>Higher values increase contrast</source>
        <translation>値を上げるとコントラストが強くなります</translation>
    </message>
    <message>
        <source>Higher values increase image highlights</source>
        <translation>値を上げるとハイライトが明るくなります</translation>
    </message>
    <message>
        <source>Higher values increase image shadows</source>
        <translation>値を上げるとシャドウが明るくなります</translation>
    </message>
    <message>
        <source>Higher values make image sharper and increase contrast</source>
        <translation>値を上げると画像がくっきりし、コントラストが強くなります</translation>
    </message>
    <message>
        <source>Vibrance</source>
        <translation>自然な彩度</translation>
    </message>
    <message>
        <source>Higher values increase Vibrance</source>
        <translation>値を上げると自然な彩度が高くなります</translation>
    </message>
    <message>
        <source>Amount to increase/decrease overall saturation</source>
        <translation>全体の彩度を上げ下げする量</translation>
    </message>
    <message>
        <source>Enable Color processing</source>
        <translation>カラーの処理を有効にします</translation>
    </message>
    <message>
        <source>Color Filter</source>
        <translation>カラーフィルター</translation>
    </message>
    <message>
        <source>Select the preset for the color filter</source>
        <translation>カラーフィルターのプリセットを選択します</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>濃度</translation>
    </message>
    <message>
        <source>Cool/Warm</source>
        <translation>寒色/暖色</translation>
    </message>
    <message>
        <source>Higher values make the filter color the light more intensely</source>
        <translation>値を上げるとフィルターが光を強く色付けします</translation>
    </message>
    <message>
        <source>Color of a simulated filter in front of the lens</source>
        <translation>レンズの前に置くフィルターの色</translation>
    </message>
    <message>
        <source>Positive values warm the image, negative values cool it (independent of color filtering above)</source>
        <translation>正の値で暖かく、負の値で冷たい色調になります(上のカラーフィルターとは別に働きます)</translation>
    </message>
    <message>
        <source>Preserve Luminosity</source>
        <translation>輝度を保持</translation>
    </message>
    <message>
        <source>Prevents luminosity changes due to color filtering or cooling/warming</source>
        <translation>カラーフィルターや寒色/暖色の調整による輝度の変化を防ぎます</translation>
    </message>
    <message>
        <source>Color Sensitivity</source>
        <translation>色感度</translation>
    </message>
    <message>
        <source>Select the preset for color conversion</source>
        <translation>色変換のプリセットを選択します</translation>
    </message>
    <message>
        <source>Color Saturation</source>
        <translation>色の彩度</translation>
    </message>
    <message>
        <source>Select the preset for color saturation</source>
        <translation>色の彩度のプリセットを選択します</translation>
    </message>
    <message>
        <source>Midtones</source>
        <translation>中間調</translation>
    </message>
    <message>
        <source>Amount to increase/decrease overall saturation in shadows (dark areas)</source>
        <translation>シャドウ(暗い部分)の彩度を上げ下げする量</translation>
    </message>
    <message>
        <source>Amount to increase/decrease overall saturation in midtones</source>
        <translation>中間調の彩度を上げ下げする量</translation>
    </message>
    <message>
        <source>Amount to increase/decrease overall saturation in highlights (bright areas)</source>
        <translation>ハイライト(明るい部分)の彩度を上げ下げする量</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>マスター</translation>
    </message>
    <message>
        <source>Reds</source>
        <translation>レッド</translation>
    </message>
    <message>
        <source>Greens</source>
        <translation>グリーン</translation>
    </message>
    <message>
        <source>Blues</source>
        <translation>ブルー</translation>
    </message>
    <message>
        <source>Yellows</source>
        <translation>イエロー</translation>
    </message>
    <message>
        <source>Cyans</source>
        <translation>シアン</translation>
    </message>
    <message>
        <source>Magentas</source>
        <translation>マゼンタ</translation>
    </message>
    <message>
        <source>Amount to saturate red areas</source>
        <translation>赤い部分の彩度を上げる量</translation>
    </message>
    <message>
        <source>Amount to saturate yellow areas</source>
        <translation>黄色い部分の彩度を上げる量</translation>
    </message>
    <message>
        <source>Amount to saturate green areas</source>
        <translation>緑の部分の彩度を上げる量</translation>
    </message>
    <message>
        <source>Amount to saturate cyan areas</source>
        <translation>シアンの部分の彩度を上げる量</translation>
    </message>
    <message>
        <source>Amount to saturate blue areas</source>
        <translation>青い部分の彩度を上げる量</translation>
    </message>
    <message>
        <source>Amount to saturate magenta areas</source>
        <translation>マゼンタの部分の彩度を上げる量</translation>
    </message>
    <message>
        <source>Tone Curve</source>
        <translation>トーンカーブ</translation>
    </message>
    <message>
        <source>Enable Tone Curve processing</source>
        <translation>トーンカーブの処理を有効にします</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>トーン</translation>
    </message>
    <message>
        <source>Select the preset for the tone</source>
        <translation>トーンのプリセットを選択します</translation>
    </message>
    <message>
        <source>Split Toning</source>
        <translation>スプリットトーン</translation>
    </message>
    <message>
        <source>Select the preset for split toning</source>
        <translation>スプリットトーンのプリセットを選択します</translation>
    </message>
    <message>
        <source>Strips</source>
        <translation>ストリップ</translation>
    </message>
    <message>
        <source>Color System:</source>
        <translation>カラー方式:</translation>
    </message>
    <message>
        <source>Color System Help</source>
        <translation>カラー方式のヘルプ</translation>
    </message>
    <message>
        <source>Additive</source>
        <translation>加法混色</translation>
    </message>
    <message>
        <source>Subtractive</source>
        <translation>減法混色</translation>
    </message>
    <message>
        <source>Enable Dye 1</source>
        <translation>染料 1 を有効にする</translation>
    </message>
    <message>
        <source>Dye Color 1:</source>
        <translation>染料の色 1:</translation>
    </message>
    <message>
        <source>Enable Dye 2</source>
        <translation>染料 2 を有効にする</translation>
    </message>
    <message>
        <source>Dye Color 2:</source>
        <translation>染料の色 2:</translation>
    </message>
    <message>
        <source>Enable Dye 3</source>
        <translation>染料 3 を有効にする</translation>
    </message>
    <message>
        <source>Dye Color 3:</source>
        <translation>染料の色 3:</translation>
    </message>
    <message>
        <source>Dye Color Help Help</source>
        <translation>染料の色のヘルプ</translation>
    </message>
    <message>
        <source>Dye Color Help</source>
        <translation>染料の色のヘルプ</translation>
    </message>
    <message>
        <source>Reds Help</source>
        <translation>レッドのヘルプ</translation>
    </message>
    <message>
        <source>Colors Help</source>
        <translation>色のヘルプ</translation>
    </message>
    <message>
        <source>Parameter Range</source>
        <translation>パラメーターの範囲</translation>
    </message>
    <message>
        <source>Clarity Sigma Min</source>
        <translation>明瞭度 空間シグマ 最小</translation>
    </message>
    <message>
        <source>Min spatial sigma for Clarity</source>
        <translation>明瞭度の空間シグマの最小値</translation>
    </message>
    <message>
        <source>Clarity Sigma Max</source>
        <translation>明瞭度 空間シグマ 最大</translation>
    </message>
    <message>
        <source>Max spatial sigma for Clarity</source>
        <translation>明瞭度の空間シグマの最大値</translation>
    </message>
    <message>
        <source>Clarity Color Min</source>
        <translation>明瞭度 色シグマ 最小</translation>
    </message>
    <message>
        <source>Min color sigma for Clarity</source>
        <translation>明瞭度の色シグマの最小値</translation>
    </message>
    <message>
        <source>Clarity Color Max</source>
        <translation>明瞭度 色シグマ 最大</translation>
    </message>
    <message>
        <source>Max color sigma for Clarity</source>
        <translation>明瞭度の色シグマの最大値</translation>
    </message>
    <message>
        <source>Clarity Gain Min</source>
        <translation>明瞭度 ゲイン 最小</translation>
    </message>
    <message>
        <source>Min sharpening gain for Clarity</source>
        <translation>明瞭度のシャープゲインの最小値</translation>
    </message>
    <message>
        <source>Clarity Gain Max</source>
        <translation>明瞭度 ゲイン 最大</translation>
    </message>
    <message>
        <source>Max sharpening gain for Clarity</source>
        <translation>明瞭度のシャープゲインの最大値</translation>
    </message>
</context>
<context>
    <name>MainScene</name>
    <message>
        <source>Remove Selected</source>
        <translation>選択した画像を一覧から外す</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the selected images?</source>
        <translation>選択した画像を一覧から外してもよろしいですか？</translation>
    </message>
    <message>
        <source>White Background</source>
        <translation>白い背景</translation>
    </message>
    <message>
        <source>Light Gray Background</source>
        <translation>明るいグレーの背景</translation>
    </message>
    <message>
        <source>Medium Gray Background</source>
        <translation>中間グレーの背景</translation>
    </message>
    <message>
        <source>Dark Gray Background</source>
        <translation>暗いグレーの背景</translation>
    </message>
    <message>
        <source>Almost Black Background</source>
        <translation>ほぼ黒の背景</translation>
    </message>
    <message>
        <source>Black Background</source>
        <translation>黒い背景</translation>
    </message>
    <message>
        <source>Show In Explorer</source>
        <translation>フォルダーに表示</translation>
    </message>
</context>
<context>
    <name>NewThumbnailSizeSlide</name>
    <message>
        <source>Thumbnails</source>
        <translation>サムネール</translation>
    </message>
</context>
<context>
    <name>NotificationPanel</name>
    <message>
        <source>Unknown Filter Error.</source>
        <translation>不明なフィルターエラーです。</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>View more information</source>
        <translation>詳しい情報を表示します</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Dismiss this message</source>
        <translation>このメッセージを閉じます</translation>
    </message>
    <message>
        <source>Don't show again</source>
        <translation>今後表示しない</translation>
    </message>
</context>
<context>
    <name>PaneAutoHide</name>
    <message>
        <source>Click to dock the pane. This will make the controls visible all the time.</source>
        <translation>クリックするとパネルを固定します。コントロールが常に表示されます。</translation>
    </message>
    <message>
        <source>Click to un-dock the pane. This will make the central preview bigger. You can bring back the pane by hovering the mouse pointer over this area.</source>
        <translation>クリックするとパネルの固定を解除します。中央のプレビューが大きくなります。この領域にマウスポインターを重ねるとパネルが再び表示されます。</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>環境設定</translation>
    </message>
    <message>
        <source>Use progressive preview</source>
        <translation>段階的なプレビューを使用</translation>
    </message>
    <message>
        <source>Draw the preview in two passes for more interactive controls</source>
        <translation>プレビューを 2 段階で描画し、コントロールの反応を良くします</translation>
    </message>
    <message>
        <source>Check for new messages</source>
        <translation>新しいお知らせを確認</translation>
    </message>
    <message>
        <source>This program can use an internet connection to check
 for product updates and special offers</source>
        <translation>このプログラムはインターネット接続を使って、
製品のアップデートや特別なお知らせを確認できます</translation>
    </message>
    <message>
        <source>JPEG Compression Level: left for high compression, right for high quality </source>
        <translation>JPEG 圧縮レベル: 左で高圧縮、右で高画質 </translation>
    </message>
    <message>
        <source>JPEG Quality: Low</source>
        <translation>JPEG 画質: 低</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Color 1</source>
        <translation>色 1</translation>
    </message>
    <message>
        <source>Color 2</source>
        <translation>色 2</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>カラー</translation>
    </message>
    <message>
        <source>Custom Matte Color</source>
        <translation>カスタムのマット色</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>一覧</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>黒</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>グレー</translation>
    </message>
    <message>
        <source>White</source>
        <translation>白</translation>
    </message>
    <message>
        <source>Change the way the background is drawn on images with transparency</source>
        <translation>透明部分のある画像の背景の描き方を変更します</translation>
    </message>
    <message>
        <source>Text Size (requires restart):</source>
        <translation>文字サイズ(再起動が必要):</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>パフォーマンス</translation>
    </message>
    <message>
        <source>Move the slider to the right to allow the program to use more memory to process large images faster</source>
        <translation>スライダーを右に動かすと、より多くのメモリを使って大きな画像を速く処理します</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>メモリ</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>User Folder</source>
        <translation>ユーザーフォルダー</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>場所</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>Learn more about syncing your user content across multiple computers</source>
        <translation>複数のコンピューター間でユーザーコンテンツを同期する方法を詳しく見る</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Use the local user folder to store user content</source>
        <translation>ローカルのユーザーフォルダーにユーザーコンテンツを保存します</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>変更...</translation>
    </message>
    <message>
        <source>Change the user folder to a shared location to sync user content across multiple computers</source>
        <translation>ユーザーフォルダーを共有の場所に変更して、複数のコンピューター間でユーザーコンテンツを同期します</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Output in New Layer</source>
        <translation>新規レイヤーに出力</translation>
    </message>
    <message>
        <source>Render the effect in a new layer when using Photoshop</source>
        <translation>Photoshop で使うとき、効果を新規レイヤーに描画します</translation>
    </message>
    <message>
        <source>Participate in the Product Improvement Program</source>
        <translation>製品改善プログラムに参加する</translation>
    </message>
    <message>
        <source>Send anonymous usage statistics to help us improve this product</source>
        <translation>製品の改善のため、匿名の使用状況データを送信します</translation>
    </message>
    <message>
        <source>Show hover help</source>
        <translation>ホバーヘルプを表示</translation>
    </message>
    <message>
        <source>Display help when the mouse hovers over a control</source>
        <translation>マウスをコントロールに重ねるとヘルプを表示します</translation>
    </message>
    <message>
        <source>Show setting on preview</source>
        <translation>プレビューに設定を表示</translation>
    </message>
    <message>
        <source>Display setting on main preview when mouse cursor is hovering over setting</source>
        <translation>設定にマウスカーソルを重ねると、その設定をメインプレビューに表示します</translation>
    </message>
    <message>
        <source>Warn if exiting with unsaved changes</source>
        <translation>未保存の変更があるときに終了したら警告する</translation>
    </message>
    <message>
        <source>This option prevents you from losing your unsaved changes if you accidentally close the program</source>
        <translation>誤ってプログラムを閉じても、保存していない変更が失われないようにします</translation>
    </message>
    <message>
        <source>Disable Grain</source>
        <translation>粒子を無効にする</translation>
    </message>
    <message>
        <source>Turn on or off grain emulation</source>
        <translation>粒子の再現をオン/オフします</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>読み込み</translation>
    </message>
    <message>
        <source>Import user presets from the previous version</source>
        <translation>以前のバージョンのユーザープリセットを読み込みます</translation>
    </message>
    <message>
        <source>Reset Notifications</source>
        <translation>お知らせをリセット</translation>
    </message>
    <message>
        <source>Close the dialog and apply changes</source>
        <translation>変更を適用してダイアログを閉じます</translation>
    </message>
    <message>
        <source>Close the dialog and discard changes</source>
        <translation>変更を破棄してダイアログを閉じます</translation>
    </message>
    <message>
        <source>Import user presets from the previous version.</source>
        <translation>以前のバージョンのユーザープリセットを読み込みます。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The user folder location has changed. Copy contents to the new location?</source>
        <translation>ユーザーフォルダーの場所が変わりました。内容を新しい場所にコピーしますか？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Don't Copy</source>
        <translation>コピーしない</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Reset dismissal of all notifications.</source>
        <translation>すべてのお知らせの非表示設定をリセットします。</translation>
    </message>
    <message>
        <source>All notifications are currently set to show.</source>
        <translation>現在、すべてのお知らせが表示される設定です。</translation>
    </message>
    <message>
        <source>Browse For User Folder</source>
        <translation>ユーザーフォルダーの参照</translation>
    </message>
    <message>
        <source>https://quarrow.example/docs/ChangeUserFolder</source>
        <translation>https://quarrow.example/docs/ChangeUserFolder</translation>
    </message>
    <message>
        <source>Unable to open '%1'.</source>
        <translation>「%1」を開けません。</translation>
    </message>
</context>
<context>
    <name>PresetGroupbox</name>
    <message>
        <source> '%1' already exists. Would you like to replace it? This operation cannot be undone</source>
        <translation> 「%1」は既に存在します。置き換えますか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>The file '%1' could not be deleted.
 Please make sure it is writable and that is not opened by another process.</source>
        <translation>ファイル「%1」を削除できませんでした。
 書き込み可能で、ほかのプロセスで開かれていないことを確認してください。</translation>
    </message>
    <message>
        <source>Preset: </source>
        <translation>プリセット: </translation>
    </message>
    <message>
        <source>Preset for the controls below</source>
        <translation>下のコントロールのプリセット</translation>
    </message>
    <message>
        <source>Manage Presets</source>
        <translation>プリセットの管理</translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation>ユーザー設定</translation>
    </message>
    <message>
        <source>Save As Preset</source>
        <translation>プリセットとして保存</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前を変更</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>カスタム</translation>
    </message>
    <message>
        <source>New Setting</source>
        <translation>新しい設定</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>ファイルを書き込めませんでした。</translation>
    </message>
    <message>
        <source>Are you sure you want to delete '</source>
        <translation>「</translation>
    </message>
    <message>
        <source>'? This operation cannot be undone</source>
        <translation>」を削除してもよろしいですか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>The preset file '%1' could not be read.</source>
        <translation>プリセットファイル「%1」を読み込めませんでした。</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2.</source>
        <translation>ファイル %1 を書き込めませんでした: %2。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 is a product of Quarrow Software. All rights reserved.</source>
        <translation>%1 は Quarrow Software の製品です。All rights reserved.</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>カスタム</translation>
    </message>
    <message>
        <source>Remove this preset from favorites</source>
        <translation>このプリセットをお気に入りから外します</translation>
    </message>
    <message>
        <source>Add this preset to favorites</source>
        <translation>このプリセットをお気に入りに追加します</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Save to User Preset</source>
        <translation>ユーザープリセットに保存</translation>
    </message>
    <message>
        <source>Edit Name, Category, or Comment</source>
        <translation>名前、カテゴリー、コメントを編集</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>書き出し</translation>
    </message>
    <message>
        <source>The new user folder already contains a Favorites data file. Do you want to replace it?</source>
        <translation>新しいユーザーフォルダーには既にお気に入りのデータファイルがあります。置き換えますか？</translation>
    </message>
    <message>
        <source>A file named "%1" already exists. Do you want to replace it?</source>
        <translation>「%1」という名前のファイルは既に存在します。置き換えますか？</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置き換え</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>すべて置き換え</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Unable to create subfolders. No files copied. Reverting to original user folder location. Make sure you have permission to write to '%1'.</source>
        <translation>サブフォルダーを作成できません。ファイルはコピーされませんでした。元のユーザーフォルダーの場所に戻します。「%1」に書き込む権限があることを確認してください。</translation>
    </message>
    <message>
        <source>These files could not be copied. Reverting to original user folder location.

%1</source>
        <translation>次のファイルをコピーできませんでした。元のユーザーフォルダーの場所に戻します。

%1</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>同意する</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>同意しない</translation>
    </message>
    <message>
        <source>A general error occurred at runtime. Please try again.</source>
        <translation>実行中に一般的なエラーが発生しました。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Application ran out of memory. Please reduce the size of your image or install more memory. If you are using a 32-bit OS, upgrade to a 64-bit OS.</source>
        <translation>アプリケーションのメモリが不足しました。画像のサイズを小さくするか、メモリを増設してください。32 ビット OS をお使いの場合は 64 ビット OS にアップグレードしてください。</translation>
    </message>
    <message>
        <source>A general error occurred while starting the application.  Reinstalling may fix the problem.</source>
        <translation>アプリケーションの起動中に一般的なエラーが発生しました。再インストールすると問題が解決する場合があります。</translation>
    </message>
    <message>
        <source>ProPhoto RGB</source>
        <translation>ProPhoto RGB</translation>
    </message>
    <message>
        <source>sRGB</source>
        <translation>sRGB</translation>
    </message>
    <message>
        <source>AdobeRGB (1998)</source>
        <translation>AdobeRGB (1998)</translation>
    </message>
    <message>
        <source>Assertion failed on line %1 in file %2 (function %3).</source>
        <translation>ファイル %2 の %1 行目 (関数 %3) でアサーションが失敗しました。</translation>
    </message>
    <message>
        <source>Continue viewing failed assertions?</source>
        <translation>失敗したアサーションの表示を続けますか？</translation>
    </message>
    <message>
        <source>Debugger</source>
        <translation>デバッガー</translation>
    </message>
</context>
<context>
    <name>RandomSeedControl</name>
    <message>
        <source>Controls the random aspect of the filter</source>
        <translation>フィルターのランダムな要素を調整します</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>ランダムシード</translation>
    </message>
</context>
<context>
    <name>RemoteHostAdapter</name>
    <message>
        <source>The connection to the image editor has failed (%1).  The filter will now exit.</source>
        <translation>画像編集ソフトとの接続が失われました (%1)。フィルターを終了します。</translation>
    </message>
    <message>
        <source>An unexpected error has occurred.  The filter will now exit.</source>
        <translation>予期しないエラーが発生しました。フィルターを終了します。</translation>
    </message>
    <message>
        <source>The filter did not receive the document to render.</source>
        <translation>フィルターはレンダリングする書類を受け取りませんでした。</translation>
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
    <message>
        <source>%1 is a link to %2 and is skipped: nothing is written through a link</source>
        <translation>%1 は %2 へのリンクのためスキップします: リンクを通しては書き込みません</translation>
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
    <name>SettingsImport</name>
    <message>
        <source>Added favorite %1</source>
        <translation>お気に入り %1 を追加しました</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;Results for folder "%1":&lt;/p&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;フォルダー「%1」の結果:&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;The following settings could not be upgraded:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;次の設定はアップグレードできませんでした:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;The automated settings upgrader failed on the following settings:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;次の設定の自動アップグレードに失敗しました:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;The following settings exist already and were left as they are:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;次の設定は既にあるため、そのままにしました:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;The following settings were upgraded successfully:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;次の設定を正しくアップグレードしました:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;The following settings were automatically upgraded:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;次の設定を自動的にアップグレードしました:&lt;/p&gt;&lt;br&gt;%1&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;p style="font-size : large;"&gt;No new settings were found.&lt;/p&gt;</source>
        <translation>&lt;p style="font-size : large;"&gt;新しい設定は見つかりませんでした。&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>SettingsManager</name>
    <message>
        <source>Recently Used</source>
        <translation>最近使用したもの</translation>
    </message>
    <message>
        <source>The Name cannot be empty</source>
        <translation>名前を空にすることはできません</translation>
    </message>
    <message>
        <source>A preset name or category cannot begin with a full stop.</source>
        <translation>プリセット名やカテゴリー名をピリオドで始めることはできません。</translation>
    </message>
    <message>
        <source> '%1' already exists. Would you like to replace it? This operation cannot be undone</source>
        <translation> 「%1」は既に存在します。置き換えますか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>The file '%1' could not be deleted.
 Please make sure it is writable and that is not opened by another process.</source>
        <translation>ファイル「%1」を削除できませんでした。
 書き込み可能で、ほかのプロセスで開かれていないことを確認してください。</translation>
    </message>
    <message>
        <source>New Preset</source>
        <translation>新規プリセット</translation>
    </message>
    <message>
        <source>Based on </source>
        <translation>元のプリセット: </translation>
    </message>
    <message>
        <source>(modified)</source>
        <translation>(変更あり)</translation>
    </message>
    <message>
        <source>Applied on: </source>
        <translation>適用日時: </translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>ファイルを書き込めませんでした。</translation>
    </message>
    <message>
        <source>The preset file '%1' could not be read.</source>
        <translation>プリセットファイル「%1」を読み込めませんでした。</translation>
    </message>
    <message>
        <source>Exported Preset Name</source>
        <translation>書き出すプリセットの名前</translation>
    </message>
    <message>
        <source>Enter Preset Details</source>
        <translation>プリセットの詳細を入力</translation>
    </message>
    <message>
        <source>The preset file was exported successfully.</source>
        <translation>プリセットファイルを書き出しました。</translation>
    </message>
    <message>
        <source>The preset file could not be exported.</source>
        <translation>プリセットファイルを書き出せませんでした。</translation>
    </message>
    <message>
        <source>this setting</source>
        <translation type="vanished">この設定</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1? This operation cannot be undone.</source>
        <translation type="vanished">%1 を削除してもよろしいですか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2.</source>
        <translation>ファイル %1 を書き込めませんでした: %2。</translation>
    </message>
    <message>
        <source>The favourites could not be saved and will be lost when the program ends.</source>
        <translation>お気に入りを保存できませんでした。プログラムを終了すると失われます。</translation>
    </message>
    <message>
        <source>Are you sure you want to delete '%1'? This operation cannot be undone.</source>
        <translation>「%1」を削除してもよろしいですか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this setting? This operation cannot be undone.</source>
        <translation>この設定を削除してもよろしいですか？この操作は元に戻せません。</translation>
    </message>
</context>
<context>
    <name>SettingsWidget</name>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Delete the selected preset</source>
        <translation>選択したプリセットを削除します</translation>
    </message>
    <message>
        <source>Create a new preset (%1)</source>
        <translation>新しいプリセットを作成します (%1)</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>Collapse all preset categories</source>
        <translation>すべてのプリセットカテゴリーを折りたたみます</translation>
    </message>
    <message>
        <source>Show thumbnails in two columns</source>
        <translation>サムネールを 2 列で表示します</translation>
    </message>
    <message>
        <source>Show thumbnails in three columns</source>
        <translation>サムネールを 3 列で表示します</translation>
    </message>
    <message>
        <source>Show only settings name</source>
        <translation>設定名のみを表示します</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>Show all presets, including user presets</source>
        <translation>ユーザープリセットを含むすべてのプリセットを表示します</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>カラー</translation>
    </message>
    <message>
        <source>Show presets that emulate Color film</source>
        <translation>カラーフィルムを再現するプリセットを表示します</translation>
    </message>
    <message>
        <source>B&amp;&amp;&amp;W</source>
        <translation>白黒</translation>
    </message>
    <message>
        <source>Show presets that emulate Black &amp; White film</source>
        <translation>白黒フィルムを再現するプリセットを表示します</translation>
    </message>
    <message>
        <source>User</source>
        <translation>ユーザー</translation>
    </message>
    <message>
        <source>Show user presets</source>
        <translation>ユーザープリセットを表示します</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>お気に入り</translation>
    </message>
    <message>
        <source>Show presets that have been marked as favorites</source>
        <translation>お気に入りに登録したプリセットを表示します</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近</translation>
    </message>
    <message>
        <source>Show recently used presets</source>
        <translation>最近使用したプリセットを表示します</translation>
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
        <translation type="vanished">単一インスタンス用の共有メモリが小さすぎます (%1 バイト)。</translation>
    </message>
    <message>
        <source>The single-instance block cannot be locked: %1</source>
        <translation>単一インスタンス用の共有メモリをロックできません: %1</translation>
    </message>
    <message>
        <source>The single-instance block is %1 bytes, not %2: it is not this program's.</source>
        <translation>単一インスタンス用の共有メモリが %2 バイトではなく %1 バイトです。このプログラムのものではありません。</translation>
    </message>
    <message>
        <source>another user or program holds it</source>
        <translation>別のユーザーまたはプログラムが使用しています</translation>
    </message>
</context>
<context>
    <name>SplitToning</name>
    <message>
        <source>The color tone of the image in relation to the image brightness.</source>
        <translation>画像の明るさに応じた色調です。</translation>
    </message>
    <message>
        <source>Click a color stop to change the color and amount at that position;</source>
        <translation>カラー分岐点をクリックすると、その位置の色と量を変更できます。</translation>
    </message>
    <message>
        <source>move the position to put the color tone in the shadows (left) or highlights (right).</source>
        <translation>位置を動かすと、色調をシャドウ(左)またはハイライト(右)に置けます。</translation>
    </message>
    <message>
        <source>Click on one of the two ink cartridges to change color and strength. Click and drag to change position.</source>
        <translation>2 つのインクカートリッジのどちらかをクリックすると、色と強さを変更できます。クリックしてドラッグすると位置を変更できます。</translation>
    </message>
    <message>
        <source>Color 1</source>
        <translation>色 1</translation>
    </message>
    <message>
        <source>Color 2</source>
        <translation>色 2</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>強さ</translation>
    </message>
    <message>
        <source>Amount of the first color to use</source>
        <translation>1 つ目の色の使用量</translation>
    </message>
    <message>
        <source>The first color tone</source>
        <translation>1 つ目の色調</translation>
    </message>
    <message>
        <source>Amount of the second color to use</source>
        <translation>2 つ目の色の使用量</translation>
    </message>
    <message>
        <source>The second color tone</source>
        <translation>2 つ目の色調</translation>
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
<context>
    <name>SystemError</name>
    <message>
        <source>Permission denied</source>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>操作が許可されていません</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>そのようなファイルやディレクトリはありません</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>ディレクトリではありません</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>ディレクトリです</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>ファイルが存在します</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>デバイスに空き容量がありません</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>ディスク使用量の上限を超えました</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>シンボリックリンクの階層が多すぎます</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>メモリーを確保できません</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <translation>ディレクトリが空ではありません</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>デバイスまたはリソースが使用中です</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>実行中のファイルです</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>別のデバイスへのリンクは無効です</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>引数が無効です</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>リソースが一時的に利用できません</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <translation>システムコールが中断されました</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>システム全体で開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>Too many links</source>
        <translation>リンクが多すぎます</translation>
    </message>
    <message>
        <source>Bad file descriptor</source>
        <translation>ファイル記述子が不正です</translation>
    </message>
    <message>
        <source>Exec format error</source>
        <translation>実行形式が不正です</translation>
    </message>
    <message>
        <source>Argument list too long</source>
        <translation>引数リストが長すぎます</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>そのようなデバイスはありません</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>そのようなデバイスまたはアドレスはありません</translation>
    </message>
    <message>
        <source>Operation not supported</source>
        <translation>サポートされていない操作です</translation>
    </message>
    <message>
        <source>Function not implemented</source>
        <translation>機能が実装されていません</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>パイプが切断されました</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>接続がタイムアウトしました</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>接続が拒否されました</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>ファイルハンドルが古くなっています</translation>
    </message>
    <message>
        <source>Structure needs cleaning</source>
        <translation>ファイルシステムの修復が必要です</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <translation>値がデータ型に対して大きすぎます</translation>
    </message>
    <message>
        <source>No locks available</source>
        <translation>使用できるロックがありません</translation>
    </message>
    <message>
        <source>No medium found</source>
        <translation>メディアが見つかりません</translation>
    </message>
    <message>
        <source>No such process</source>
        <translation>そのようなプロセスはありません</translation>
    </message>
    <message>
        <source>No child processes</source>
        <translation>子プロセスがありません</translation>
    </message>
    <message>
        <source>Invalid or incomplete multibyte or wide character</source>
        <translation>無効なマルチバイト文字またはワイド文字です</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>操作が取り消されました</translation>
    </message>
</context>
<context>
    <name>TextureBrowser</name>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Make the texture more or less visible</source>
        <translation>テクスチャーの見え方を強めたり弱めたりします</translation>
    </message>
    <message>
        <source>Protect</source>
        <translation>保護</translation>
    </message>
    <message>
        <source>Increase the protection amount to reduce the influence of light effects and textures on the image</source>
        <translation>保護量を上げると、光の効果やテクスチャーが画像に与える影響が小さくなります</translation>
    </message>
    <message>
        <source>Protect Location:</source>
        <translation>保護する位置:</translation>
    </message>
    <message>
        <source>Protect an area by clicking this button and then selecting a point in the preview area</source>
        <translation>このボタンをクリックしてからプレビュー領域で点を選ぶと、その周りを保護します</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>ズーム</translation>
    </message>
    <message>
        <source>Resize the texture to move it away from image content that you want visible</source>
        <translation>テクスチャーの大きさを変えて、見せたい部分から遠ざけます</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>枠</translation>
    </message>
    <message>
        <source>Choose a border</source>
        <translation>枠を選択します</translation>
    </message>
    <message>
        <source>Randomly choose a similar border</source>
        <translation>似た枠をランダムに選びます</translation>
    </message>
    <message>
        <source>Light Effect</source>
        <translation>光の効果</translation>
    </message>
    <message>
        <source>Choose a light leak effect</source>
        <translation>光漏れの効果を選択します</translation>
    </message>
    <message>
        <source>Randomly choose a similar light leak effect</source>
        <translation>似た光漏れの効果をランダムに選びます</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>テクスチャー</translation>
    </message>
    <message>
        <source>Choose a texture effect</source>
        <translation>テクスチャーの効果を選択します</translation>
    </message>
    <message>
        <source>Randomly choose a similar effect</source>
        <translation>似た効果をランダムに選びます</translation>
    </message>
    <message>
        <source>Flip horizontally</source>
        <translation>左右反転</translation>
    </message>
    <message>
        <source>Flip vertically</source>
        <translation>上下反転</translation>
    </message>
    <message>
        <source>Invert brightness</source>
        <translation>明るさを反転</translation>
    </message>
</context>
<context>
    <name>TextureEditDlg</name>
    <message>
        <source>Edit Overlay</source>
        <translation>オーバーレイを編集</translation>
    </message>
    <message>
        <source>Import Overlay</source>
        <translation>オーバーレイを読み込み</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>枠</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>テクスチャー</translation>
    </message>
    <message>
        <source>Light Effect</source>
        <translation>光の効果</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>ファイル:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名前:</translation>
    </message>
    <message>
        <source>Category:</source>
        <translation>カテゴリー:</translation>
    </message>
    <message>
        <source>Blend Mode:</source>
        <translation>描画モード:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>種類:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Use Opacity blending if the texture contains an opacity channel. Use Darken blending to darken the image with the texture or Lighten blending to lighten the image with the texture.</source>
        <translation>テクスチャーに不透明度チャンネルがある場合は「不透明度」で合成します。テクスチャーで画像を暗くするには「暗く」、明るくするには「明るく」の合成を使います。</translation>
    </message>
    <message>
        <source>Auto-rotate to match image orientation</source>
        <translation>画像の向きに合わせて自動回転</translation>
    </message>
    <message>
        <source>Automatically rotate the texture so that it matches the orientation of the image. This is recommended for borders and textures.</source>
        <translation>画像の向きに合うようにテクスチャーを自動的に回転します。枠やテクスチャーにおすすめです。</translation>
    </message>
    <message>
        <source>The imported texture does not contain an opacity channel.&lt;br/&gt; Opacity blend mode will be disabled.</source>
        <translation>読み込んだテクスチャーには不透明度チャンネルがありません。&lt;br/&gt; 「不透明度」の描画モードは使用できません。</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>My %1s</source>
        <translation>マイ %1</translation>
    </message>
    <message>
        <source>Open Texture</source>
        <translation>テクスチャーを開く</translation>
    </message>
    <message>
        <source>Images (*.png *.jpeg *.jpg *.tif *.tiff)</source>
        <translation>画像 (*.png *.jpeg *.jpg *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Invalid Texture</source>
        <translation>無効なテクスチャー</translation>
    </message>
    <message>
        <source>Cannot load the chosen texture file, please choose another.</source>
        <translation>選択したテクスチャーファイルを読み込めません。別のファイルを選択してください。</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Multiply (Darker)</source>
        <translation>乗算(暗く)</translation>
    </message>
    <message>
        <source>Screen (Lighter)</source>
        <translation>スクリーン(明るく)</translation>
    </message>
    <message>
        <source>https://www.quarrow.example/lumetra6/help/import-overlays</source>
        <translation>https://www.quarrow.example/lumetra6/help/import-overlays</translation>
    </message>
</context>
<context>
    <name>TextureLibrary</name>
    <message>
        <source>Border</source>
        <translation>枠</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>テクスチャー</translation>
    </message>
    <message>
        <source>Light Effect</source>
        <translation>光の効果</translation>
    </message>
    <message>
        <source>Cannot create the textures folder %1.</source>
        <translation>テクスチャーフォルダー %1 を作成できません。</translation>
    </message>
    <message>
        <source>Cannot import %1: not a usable file name.</source>
        <translation>%1 を読み込めません: 使用できないファイル名です。</translation>
    </message>
    <message>
        <source>Cannot import %1: no free file name in %2.</source>
        <translation>%1 を読み込めません: %2 に空いているファイル名がありません。</translation>
    </message>
    <message>
        <source>Cannot copy %1 to %2: %3.</source>
        <translation>%1 を %2 にコピーできません: %3。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>%1 を書き込めません: %2。</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>%1 を書き込めません。</translation>
    </message>
</context>
<context>
    <name>TextureSwitchControl</name>
    <message>
        <source>Icon</source>
        <translation>アイコン</translation>
    </message>
</context>
<context>
    <name>TextureSwitchPopup</name>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Delete Texture</source>
        <translation>テクスチャーを削除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1?</source>
        <translation>%1 を削除してもよろしいですか？</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>読み込み...</translation>
    </message>
    <message>
        <source>Import a custom overlay</source>
        <translation>カスタムのオーバーレイを読み込みます</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
</context>
<context>
    <name>ToneCurveControl</name>
    <message>
        <source>Channel:</source>
        <translation>チャンネル:</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>グレー</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>レッド</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>グリーン</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>ブルー</translation>
    </message>
    <message>
        <source>Channel the tone controls will affect</source>
        <translation>トーンのコントロールが働くチャンネル</translation>
    </message>
    <message>
        <source>Displays the output brightness range; click to flip the orientation</source>
        <translation>出力の明るさの範囲を表示します。クリックすると向きを反転します</translation>
    </message>
    <message>
        <source>Displays the input brightness range; click to flip the orientation</source>
        <translation>入力の明るさの範囲を表示します。クリックすると向きを反転します</translation>
    </message>
    <message>
        <source>Input:</source>
        <translation>入力:</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>出力:</translation>
    </message>
    <message>
        <source>The input value for the selected control point on the curve</source>
        <translation>カーブ上で選択したコントロールポイントの入力値</translation>
    </message>
    <message>
        <source>The output value for the selected control point on the curve</source>
        <translation>カーブ上で選択したコントロールポイントの出力値</translation>
    </message>
    <message>
        <source>Click to select a point in the preview window that will become pure black</source>
        <translation>クリックしてから、プレビューで真っ黒にする点を選びます</translation>
    </message>
    <message>
        <source>Click to select a point in the preview window that will become neutral gray</source>
        <translation>クリックしてから、プレビューでニュートラルグレーにする点を選びます</translation>
    </message>
    <message>
        <source>Click to select a point in the preview window that will become pure white</source>
        <translation>クリックしてから、プレビューで真っ白にする点を選びます</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>シャドウ</translation>
    </message>
    <message>
        <source>Midtones</source>
        <translation>中間調</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>ハイライト</translation>
    </message>
    <message>
        <source>Increases or decreases the contrast of the image at the expense of detail in highlights and shadows</source>
        <translation>ハイライトとシャドウのディテールと引き換えに、画像のコントラストを上げ下げします</translation>
    </message>
    <message>
        <source>Brightens or darkens only the shadows</source>
        <translation>シャドウだけを明るく、または暗くします</translation>
    </message>
    <message>
        <source>Brightens or darkens strongest in the midtones</source>
        <translation>中間調を中心に明るく、または暗くします</translation>
    </message>
    <message>
        <source>Brightens or darkens only the highlights</source>
        <translation>ハイライトだけを明るく、または暗くします</translation>
    </message>
</context>
<context>
    <name>UserFolderMove</name>
    <message>
        <source>%1: cannot copy to %2</source>
        <translation>%1: %2 にコピーできません</translation>
    </message>
    <message>
        <source>%1: cannot replace %2 (%3)</source>
        <translation>%1: %2 を置き換えられません (%3)</translation>
    </message>
</context>
<context>
    <name>VxColorDialog</name>
    <message>
        <source>Select Color</source>
        <translation>色を選択</translation>
    </message>
    <message>
        <source>H:</source>
        <translation>H:</translation>
    </message>
    <message>
        <source>S:</source>
        <translation>S:</translation>
    </message>
    <message>
        <source>B:</source>
        <translation>B:</translation>
    </message>
    <message>
        <source>R:</source>
        <translation>R:</translation>
    </message>
    <message>
        <source>G:</source>
        <translation>G:</translation>
    </message>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>C:</source>
        <translation>C:</translation>
    </message>
    <message>
        <source>M:</source>
        <translation>M:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>K:</source>
        <translation>K:</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
</context>
<context>
    <name>VxRollUpControl</name>
    <message>
        <source>Reset controls in this panel to their default state</source>
        <translation>このパネルのコントロールを初期状態に戻します</translation>
    </message>
</context>
</TS>