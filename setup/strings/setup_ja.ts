<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ja_JP">
<context>
    <name>SetupStrings</name>
    <message>
        <source>Back</source>
        <comment>199</comment>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Next</source>
        <comment>202</comment>
        <translation>次へ</translation>
    </message>
    <message>
        <source>I agree to the terms of the License</source>
        <comment>206</comment>
        <translation>使用許諾契約の条項に同意します</translation>
    </message>
    <message>
        <source>Quit</source>
        <comment>207</comment>
        <translation>終了</translation>
    </message>
    <message>
        <source>Host Selection</source>
        <comment>210</comment>
        <translation>ホストアプリケーションの選択</translation>
    </message>
    <message>
        <source>Choose Plug-in Path</source>
        <comment>215</comment>
        <translation>プラグインのインストール先を選択</translation>
    </message>
    <message>
        <source>Install 32-bit Plug-In to:</source>
        <comment>216</comment>
        <translation>32 ビット版プラグインのインストール先:</translation>
    </message>
    <message>
        <source>Install 64-bit Plug-In to:</source>
        <comment>217</comment>
        <translation>64 ビット版プラグインのインストール先:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <comment>219</comment>
        <translation>参照...</translation>
    </message>
    <message>
        <source>Custom Install...</source>
        <comment>220</comment>
        <translation>カスタムインストール...</translation>
    </message>
    <message>
        <source>Installation</source>
        <comment>231</comment>
        <translation>インストール</translation>
    </message>
    <message>
        <source>File  operation error with file: %s</source>
        <comment>234</comment>
        <translation>ファイル操作エラー: %s</translation>
    </message>
    <message>
        <source>License Agreement</source>
        <comment>238</comment>
        <translation>使用許諾契約</translation>
    </message>
    <message>
        <source>Custom Installation</source>
        <comment>240</comment>
        <translation>カスタムインストール</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>241</comment>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Installer is Copying Files...</source>
        <comment>243</comment>
        <translation>ファイルをコピーしています...</translation>
    </message>
    <message>
        <source>Installing file </source>
        <comment>249</comment>
        <translation>ファイルをインストールしています: </translation>
    </message>
    <message>
        <source>Installing run-time components</source>
        <comment>252</comment>
        <translation>ランタイムコンポーネントをインストールしています</translation>
    </message>
    <message>
        <source>32-bit run-time components</source>
        <comment>253</comment>
        <translation>32 ビット版ランタイムコンポーネント</translation>
    </message>
    <message>
        <source>64-bit run-time components</source>
        <comment>254</comment>
        <translation>64 ビット版ランタイムコンポーネント</translation>
    </message>
    <message>
        <source>Are you sure you want to uninstall %s?</source>
        <comment>256</comment>
        <translation>%s をアンインストールしてもよろしいですか?</translation>
    </message>
    <message>
        <source>Uninstall has completed. </source>
        <comment>257</comment>
        <translation>アンインストールが完了しました。 </translation>
    </message>
    <message>
        <source>Do you want to continue installation?</source>
        <comment>259</comment>
        <translation>インストールを続行しますか?</translation>
    </message>
    <message>
        <source>There was a problem installing your software. Please close all plug-in host applications and try again or &lt;a href="https://quarrow.example/support/"&gt;contact Quarrow for technical support.&lt;/a&gt;</source>
        <comment>260</comment>
        <translation>ソフトウェアのインストール中に問題が発生しました。プラグインのホストアプリケーションをすべて終了してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>You must run the installer as an administrator (root) to install this software. Please start it again with sudo and try again or &lt;a href="https://quarrow.example/support/"&gt;contact Quarrow for technical support.&lt;/a&gt;</source>
        <comment>261</comment>
        <translation>このソフトウェアをインストールするには、管理者 (root) としてインストーラーを実行する必要があります。sudo でインストーラーを起動し直して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Not an Administrator</source>
        <comment>262</comment>
        <translation>管理者ではありません</translation>
    </message>
    <message>
        <source>Choose Shortcuts</source>
        <comment>265</comment>
        <translation>ショートカットの選択</translation>
    </message>
    <message>
        <source>Create Start Menu Shortcut</source>
        <comment>267</comment>
        <translation>スタートメニューにショートカットを作成</translation>
    </message>
    <message>
        <source>Create Quick Launch Shortcut</source>
        <comment>268</comment>
        <translation>クイック起動にショートカットを作成</translation>
    </message>
    <message>
        <source>Create Desktop Shortcut</source>
        <comment>269</comment>
        <translation>デスクトップにショートカットを作成</translation>
    </message>
    <message>
        <source>Install Complete</source>
        <comment>273</comment>
        <translation>インストール完了</translation>
    </message>
    <message>
        <source>Finish</source>
        <comment>274</comment>
        <translation>完了</translation>
    </message>
    <message>
        <source>https://help.quarrow.example/%1/</source>
        <comment>275</comment>
        <translation>https://help.quarrow.example/ja/%1/</translation>
    </message>
    <message>
        <source>Show Online Help</source>
        <comment>276</comment>
        <translation>オンラインヘルプを表示</translation>
    </message>
    <message>
        <source>Uninstall cannot proceed unless an Administrator is logged on. Please log on as an Administrator and try again</source>
        <comment>302</comment>
        <translation>非管理者</translation>
    </message>
    <message>
        <source>Are you sure you want to uninstall %PRODUCT%?</source>
        <comment>303</comment>
        <translation>%PRODUCT% をアンインストールしてもよろしいですか?</translation>
    </message>
    <message>
        <source>Uninstall Complete</source>
        <comment>304</comment>
        <translation>アンインストールが完了しました。 </translation>
    </message>
    <message>
        <source>Uninstall</source>
        <comment>305</comment>
        <translation>アンインストール</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Quarrow Lumetra 6 License Agreement&lt;/h3&gt;&lt;p&gt;Please read this agreement before you install the software. By installing it you accept these terms.&lt;/p&gt;&lt;p&gt;&lt;b&gt;1. License.&lt;/b&gt; Quarrow grants you a non-exclusive license to install and use Lumetra 6 on computers you own or control, for your own photographs and those of your clients.&lt;/p&gt;&lt;p&gt;&lt;b&gt;2. Restrictions.&lt;/b&gt; You may not rent, lease or sell copies of the software, nor remove its notices.&lt;/p&gt;&lt;p&gt;&lt;b&gt;3. Your images.&lt;/b&gt; Images you make with the software are yours. The factory looks and textures may be used in your images without further permission.&lt;/p&gt;&lt;p&gt;&lt;b&gt;4. No warranty.&lt;/b&gt; The software is provided as it is, without warranty of any kind, to the extent the law allows.&lt;/p&gt;&lt;p&gt;&lt;b&gt;5. Limitation of liability.&lt;/b&gt; Quarrow is not liable for lost data or profits arising from the use of the software, to the extent the law allows.&lt;/p&gt;</source>
        <comment>500</comment>
        <translation>&lt;h3&gt;Quarrow Lumetra 6 使用許諾契約&lt;/h3&gt;&lt;p&gt;本ソフトウェアをインストールする前に、この契約をお読みください。本ソフトウェアをインストールすることにより、お客様はこれらの条項に同意したものとみなされます。&lt;/p&gt;&lt;p&gt;&lt;b&gt;1. 使用許諾&lt;/b&gt; Quarrow は、お客様が所有または管理するコンピューターに Lumetra 6 をインストールし、お客様ご自身およびお客様の顧客の写真のために使用する非独占的な権利をお客様に許諾します。&lt;/p&gt;&lt;p&gt;&lt;b&gt;2. 制限事項&lt;/b&gt; お客様は、本ソフトウェアの複製を貸与、リース、販売すること、および本ソフトウェアの表示を削除することはできません。&lt;/p&gt;&lt;p&gt;&lt;b&gt;3. お客様の画像&lt;/b&gt; 本ソフトウェアで作成した画像はお客様のものです。付属のルックとテクスチャは、追加の許可なくお客様の画像に使用できます。&lt;/p&gt;&lt;p&gt;&lt;b&gt;4. 無保証&lt;/b&gt; 本ソフトウェアは、法律で認められる範囲において、いかなる保証もなく現状のまま提供されます。&lt;/p&gt;&lt;p&gt;&lt;b&gt;5. 責任の制限&lt;/b&gt; Quarrow は、法律で認められる範囲において、本ソフトウェアの使用により生じたデータまたは利益の損失について責任を負いません。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%HOSTNAME% is running.&lt;/b&gt;&lt;/p&gt;&lt;p&gt;To continue installing:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Save your work&lt;/li&gt;&lt;li&gt;Shut down %HOSTNAME%&lt;/li&gt;&lt;/ul&gt;</source>
        <comment>501</comment>
        <translation>&lt;p&gt;&lt;b&gt;%HOSTNAME% が実行中です。&lt;/b&gt;&lt;/p&gt;&lt;p&gt;インストールを続行するには:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;作業内容を保存してください&lt;/li&gt;&lt;li&gt;%HOSTNAME% を終了してください&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%PRODUCTNAME% Installer is ready to proceed.&lt;/b&gt;&lt;/p&gt;&lt;p&gt;&amp;#x27a4; Press Next to Continue&lt;/p&gt;</source>
        <comment>502</comment>
        <translation>&lt;p&gt;&lt;b&gt;%PRODUCTNAME% インストーラーの準備ができました。&lt;/b&gt;&lt;/p&gt;&lt;p&gt;&amp;#x27a4; [次へ] をクリックして続行してください&lt;/p&gt;</translation>
    </message>
    <message>
        <source>There is no 32-bit build of the plug-ins for Linux: 32-bit hosts cannot load this product.</source>
        <comment>504</comment>
        <translation>Linux 用の 32 ビット版プラグインはありません。32 ビット版のホストではこの製品を読み込めません。</translation>
    </message>
    <message>
        <source>These packages are missing: %1
Install them with: %2</source>
        <comment>505</comment>
        <translation>次のパッケージがインストールされていません: %1
次のコマンドでインストールしてください: %2</translation>
    </message>
    <message>
        <source>Installing the packages %1</source>
        <comment>506</comment>
        <translation>パッケージ %1 をインストールしています</translation>
    </message>
    <message>
        <source>%1 could not install the packages %2 (exit code %3):
%4</source>
        <comment>507</comment>
        <translation>%1 でパッケージ %2 をインストールできませんでした (終了コード %3):
%4</translation>
    </message>
    <message>
        <source>There is no 32-bit build of the plug-ins: nothing was installed into %1</source>
        <comment>508</comment>
        <translation>32 ビット版プラグインがないため、%1 には何もインストールしませんでした</translation>
    </message>
    <message>
        <source>&lt;p align="center" style="margin:0"&gt;&lt;b&gt;Your software is ready to use.&lt;/b&gt;&lt;/p&gt;&lt;p align="center" style="margin:0"&gt;Restart your image editor (usually Photoshop) to access it.&lt;/p&gt;</source>
        <comment>503</comment>
        <translation>&lt;p align="center" style="margin:0"&gt;&lt;b&gt;ソフトウェアを使用する準備ができました。&lt;/b&gt;&lt;/p&gt;&lt;p align="center" style="margin:0"&gt;画像編集アプリケーション (通常は Photoshop) を&lt;br/&gt;再起動すると使用できます。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>No product name given</source>
        <comment>510</comment>
        <translation>製品名が指定されていません</translation>
    </message>
    <message>
        <source>"%1" is not a product name</source>
        <comment>511</comment>
        <translation>「%1」は製品名ではありません</translation>
    </message>
    <message>
        <source>"%1" is not installed here (no %2)</source>
        <comment>512</comment>
        <translation>「%1」はこのコンピューターにインストールされていません (%2 がありません)</translation>
    </message>
    <message>
        <source>Nothing was installed: the installer's files in %1 cannot be read.</source>
        <comment>513</comment>
        <translation>何もインストールしていません: %1 にあるインストーラーのファイルを読み取れません。</translation>
    </message>
    <message>
        <source>Bill of Materials</source>
        <comment>570</comment>
        <translation>部品表</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <comment>540</comment>
        <translation>%1 を読み取れません: %2</translation>
    </message>
    <message>
        <source>%1 is not a readable zip archive</source>
        <comment>541</comment>
        <translation>%1 は読み取れる zip アーカイブではありません</translation>
    </message>
    <message>
        <source>%1 holds no files</source>
        <comment>542</comment>
        <translation>%1 にはファイルがありません</translation>
    </message>
    <message>
        <source>%1 does not hold the file "%2"</source>
        <comment>543</comment>
        <translation>%1 にファイル「%2」がありません</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 would be written outside its folder</source>
        <comment>544</comment>
        <translation>%2 のアーカイブ項目「%1」は、インストール先のフォルダーの外に書き込まれる名前です</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 is a folder, a link or a special file, not a plain file</source>
        <comment>545</comment>
        <translation>%2 のアーカイブ項目「%1」は、フォルダー、リンクまたは特殊ファイルで、通常のファイルではありません</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 is there twice, or as a file and as a folder</source>
        <comment>546</comment>
        <translation>%2 のアーカイブ項目「%1」が二重にあるか、ファイルとしてもフォルダーとしてもあります</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 shares its data with another entry</source>
        <comment>547</comment>
        <translation>%2 のアーカイブ項目「%1」のデータが、別の項目のデータと重なっています</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 is encrypted or packed in a way the installer cannot unpack</source>
        <comment>548</comment>
        <translation>%2 のアーカイブ項目「%1」は暗号化されているか、インストーラーが展開できない方式で圧縮されています</translation>
    </message>
    <message>
        <source>The archive entry %1 of %2 is damaged: its checksum does not match its data</source>
        <comment>549</comment>
        <translation>%2 のアーカイブ項目 %1 は壊れています: チェックサムがデータと一致しません</translation>
    </message>
    <message>
        <source>The archive entry %1 of %2 is damaged: its data cannot be unpacked</source>
        <comment>550</comment>
        <translation>%2 のアーカイブ項目 %1 は壊れています: データを展開できません</translation>
    </message>
    <message>
        <source>The archive entry %1 of %2 is damaged: it unpacks to %3 bytes, not the %4 it declares</source>
        <comment>551</comment>
        <translation>%2 のアーカイブ項目 %1 は壊れています: 展開すると %3 バイトになり、宣言された %4 バイトではありません</translation>
    </message>
    <message>
        <source>The archive entry %1 of %2 unpacks to %3 bytes from %4: far more than any file of the installer</source>
        <comment>552</comment>
        <translation>%2 のアーカイブ項目 %1 は %4 バイトから %3 バイトに展開されます: インストーラーのどのファイルよりもはるかに大きなサイズです</translation>
    </message>
    <message>
        <source>Nothing was installed: there is not enough free space for the installation.</source>
        <comment>553</comment>
        <translation>何もインストールしていません: インストールに必要な空き容量がありません。</translation>
    </message>
    <message>
        <source>%1 needs %2 MB of free space; its disk has %3 MB.</source>
        <comment>554</comment>
        <translation>%1 には %2 MB の空き容量が必要ですが、ディスクの空き容量は %3 MB です。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <comment>555</comment>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>Cannot record %1 for the uninstaller in %2: %3</source>
        <comment>556</comment>
        <translation>%1 をアンインストーラー用に %2 に記録できません: %3</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <comment>557</comment>
        <translation>%1 を置き換えられません: %2</translation>
    </message>
    <message>
        <source>There is no display to ask on and no terminal to ask in. %1 removes it without asking.</source>
        <comment>514</comment>
        <translation>確認を表示する画面も、確認を入力する端末もありません。%1 を実行すると、確認なしで削除します。</translation>
    </message>
    <message>
        <source>The uninstall did not finish: %1. The uninstall entry and the install logs are kept; run the uninstaller again once this is mended.</source>
        <comment>558</comment>
        <translation>アンインストールは完了していません: %1。アンインストール情報とインストールログは残してあります。原因を取り除いてから、もう一度アンインストーラを実行してください。</translation>
    </message>
    <message>
        <source>%1 needs room for %2 new files and folders; its disk has room for %3.</source>
        <comment>559</comment>
        <translation>%1 には新しいファイルとフォルダー %2 個分の空きが必要ですが、ディスクには %3 個分しかありません。</translation>
    </message>
    <message>
        <source>The installation was stopped by signal %1</source>
        <comment>560</comment>
        <translation>インストールはシグナル %1 で中止されました</translation>
    </message>
    <message>
        <source>The installation is incomplete; %1 removes what it wrote.</source>
        <comment>561</comment>
        <translation>インストールは完了していません。%1 を実行すると、書き込まれたものを削除します。</translation>
    </message>
    <message>
        <source>Cannot create %1: %2</source>
        <comment>562</comment>
        <translation>%1 を作成できません: %2</translation>
    </message>
    <message>
        <source>Cannot remove %1: %2</source>
        <comment>563</comment>
        <translation>%1 を削除できません: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <comment>575</comment>
        <translation>%1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>The installation did not finish</source>
        <comment>576</comment>
        <translation>インストールは完了しませんでした</translation>
    </message>
    <message>
        <source>The option %1 needs a value</source>
        <comment>577</comment>
        <translation>オプション %1 には値が必要です</translation>
    </message>
    <message>
        <source>%1 cannot be changed: %2. Nothing was removed.</source>
        <comment>578</comment>
        <translation>%1 を変更できません: %2。何も削除されていません。</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 has a NUL character in its name, which no file can have</source>
        <comment>579</comment>
        <translation>%2 のアーカイブ項目「%1」の名前には NUL 文字が含まれています。このような名前のファイルは作成できません</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 has a name part longer than 255 bytes, which no file can have</source>
        <comment>564</comment>
        <translation>%2 のアーカイブ項目 "%1" には 255 バイトを超える名前の部分があり、ファイルとして作成できません</translation>
    </message>
    <message>
        <source>The archive entry %1 of %2 uses Zip64 fields, which the installer does not support</source>
        <comment>565</comment>
        <translation>%2 のアーカイブ項目 %1 は Zip64 フィールドを使っています。インストーラはこれに対応していません</translation>
    </message>
    <message>
        <source>%1 unpacks to %2 bytes from %3: far more than any archive of the installer</source>
        <comment>566</comment>
        <translation>%1 は %3 バイトから %2 バイトに展開されます。インストーラのどのアーカイブよりもはるかに大きな値です</translation>
    </message>
    <message>
        <source>There is no display for the installer's window. %1 installs without it.</source>
        <comment>515</comment>
        <translation>インストーラーのウィンドウを表示する画面がありません。%1 を実行すると、ウィンドウなしでインストールします。</translation>
    </message>
    <message>
        <source>Unknown argument "%1"</source>
        <comment>567</comment>
        <translation>不明な引数 "%1"</translation>
    </message>
    <message>
        <source>There was a problem installing your software: its disk is full or cannot be written. Please free some space and try again or &lt;a href="https://quarrow.example/support/"&gt;contact Quarrow for technical support.&lt;/a&gt;</source>
        <comment>568</comment>
        <translation>ソフトウェアのインストール中に問題が発生しました。ディスクがいっぱいか、書き込めません。空き容量を確保してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <comment>580</comment>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <comment>581</comment>
        <translation>操作が許可されていません</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <comment>582</comment>
        <translation>そのようなファイルやディレクトリはありません</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <comment>583</comment>
        <translation>ディレクトリではありません</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <comment>584</comment>
        <translation>ディレクトリです</translation>
    </message>
    <message>
        <source>File exists</source>
        <comment>585</comment>
        <translation>ファイルが存在します</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <comment>586</comment>
        <translation>デバイスに空き容量がありません</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <comment>587</comment>
        <translation>ディスク使用量の上限を超えました</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <comment>588</comment>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <comment>589</comment>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>File name too long</source>
        <comment>590</comment>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <comment>591</comment>
        <translation>シンボリックリンクの階層が多すぎます</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <comment>592</comment>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <comment>593</comment>
        <translation>メモリーを確保できません</translation>
    </message>
    <message>
        <source>File too large</source>
        <comment>594</comment>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <comment>595</comment>
        <translation>ディレクトリが空ではありません</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <comment>596</comment>
        <translation>デバイスまたはリソースが使用中です</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <comment>597</comment>
        <translation>実行中のファイルです</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <comment>598</comment>
        <translation>別のデバイスへのリンクは無効です</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <comment>599</comment>
        <translation>引数が無効です</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <comment>600</comment>
        <translation>リソースが一時的に利用できません</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <comment>601</comment>
        <translation>システムコールが中断されました</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <comment>602</comment>
        <translation>システム全体で開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>Too many links</source>
        <comment>603</comment>
        <translation>リンクが多すぎます</translation>
    </message>
    <message>
        <source>Bad file descriptor</source>
        <comment>604</comment>
        <translation>ファイル記述子が不正です</translation>
    </message>
    <message>
        <source>Exec format error</source>
        <comment>605</comment>
        <translation>実行形式が不正です</translation>
    </message>
    <message>
        <source>Argument list too long</source>
        <comment>606</comment>
        <translation>引数リストが長すぎます</translation>
    </message>
    <message>
        <source>No such device</source>
        <comment>607</comment>
        <translation>そのようなデバイスはありません</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <comment>608</comment>
        <translation>そのようなデバイスまたはアドレスはありません</translation>
    </message>
    <message>
        <source>Operation not supported</source>
        <comment>609</comment>
        <translation>サポートされていない操作です</translation>
    </message>
    <message>
        <source>Function not implemented</source>
        <comment>610</comment>
        <translation>機能が実装されていません</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <comment>611</comment>
        <translation>パイプが切断されました</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <comment>612</comment>
        <translation>接続がタイムアウトしました</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <comment>613</comment>
        <translation>接続が拒否されました</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <comment>614</comment>
        <translation>ファイルハンドルが古くなっています</translation>
    </message>
    <message>
        <source>Structure needs cleaning</source>
        <comment>615</comment>
        <translation>ファイルシステムの修復が必要です</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <comment>616</comment>
        <translation>値がデータ型に対して大きすぎます</translation>
    </message>
    <message>
        <source>No locks available</source>
        <comment>617</comment>
        <translation>使用できるロックがありません</translation>
    </message>
    <message>
        <source>No medium found</source>
        <comment>618</comment>
        <translation>メディアが見つかりません</translation>
    </message>
    <message>
        <source>No such process</source>
        <comment>619</comment>
        <translation>そのようなプロセスはありません</translation>
    </message>
    <message>
        <source>No child processes</source>
        <comment>620</comment>
        <translation>子プロセスがありません</translation>
    </message>
    <message>
        <source>Invalid or incomplete multibyte or wide character</source>
        <comment>621</comment>
        <translation>無効なマルチバイト文字またはワイド文字です</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <comment>622</comment>
        <translation>操作が取り消されました</translation>
    </message>
    <message>
        <source>%1 has a Zip64 directory, which the installer does not support: only classic zip archives are installed</source>
        <comment>623</comment>
        <translation>%1 は Zip64 のディレクトリを持っています。インストーラはこれに対応していません: インストールできるのは従来の zip アーカイブだけです</translation>
    </message>
    <message>
        <source>The archive entry "%1" of %2 would be written as %3, a path longer than the %4 bytes the system allows</source>
        <comment>624</comment>
        <translation>%2 のアーカイブ項目 "%1" は %3 として書き込まれますが、このパスはシステムが許す %4 バイトより長くなります</translation>
    </message>
    <message>
        <source>%1 %2 failed: %3</source>
        <comment>640</comment>
        <translation>%1 %2 が失敗しました: %3</translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>641</comment>
        <translation>中止されました</translation>
    </message>
    <message>
        <source>exit status %1</source>
        <comment>642</comment>
        <translation>終了ステータス %1</translation>
    </message>
    <message>
        <source>cannot change %1; run it again with sudo</source>
        <comment>643</comment>
        <translation>%1 を変更できません。sudo を付けてもう一度実行してください</translation>
    </message>
    <message>
        <source>The uninstall did not finish:
%1
The uninstall entry and the install logs are kept; run the uninstaller again once these are mended.</source>
        <comment>630</comment>
        <translation>アンインストールは完了していません:
%1
アンインストール情報とインストールログは残してあります。これらの原因を取り除いてから、もう一度アンインストーラを実行してください。</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <comment>631</comment>
        <translation>ほか %1 件</translation>
    </message>
    <message>
        <source>&lt;p align="center" style="margin:0"&gt;&lt;b&gt;Your software is only partly removed.&lt;/b&gt;&lt;/p&gt;&lt;p align="center" style="margin:0"&gt;Mend what the uninstall named, then press Alt+U again to finish.&lt;/p&gt;</source>
        <comment>632</comment>
        <translation>&lt;p align="center" style="margin:0"&gt;&lt;b&gt;ソフトウェアは一部しか削除されていません。&lt;/b&gt;&lt;/p&gt;&lt;p align="center" style="margin:0"&gt;アンインストールが示した原因を取り除いてから、&lt;br/&gt;もう一度 Alt+U を押して削除を終えてください。&lt;/p&gt;</translation>
    </message>
</context>
</TS>