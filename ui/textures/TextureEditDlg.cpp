/*
 * Runs the dialog that turns an image file into a user texture or changes an existing one. In
 * import mode showEvent() opens the file chooser, and chooseFile() reads the picture, fills the
 * fields and the blend list and sends the first preview; in edit mode the constructor fills them
 * from the texture. Later changes to the blend mode or the rotation box send a new layer text
 * through texturePreview(). OK hands the fields to TextureLibrary, which writes the files. The
 * list position in m_blendIndex is not the blend value, since the list has two or three entries
 * depending on the picture's opacity channel.
 */
#include "ui/textures/TextureEditDlg.h"

#include "imageio/ImageIO2Factory.h"
#include "library/cache/PreviewTextures.h"
#include "library/exchange/InterfaceFont.h"
#include "library/presets/TooltipText.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/overlay/SingleLayer.h"
#include "ui/textures/ITextureBrowserWindow.h"
#include "ui/textures/TextureLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace {

const char* const kImportPathKey = "TextureImportPath";

// The picture at 100 x 100 through the reader its suffix selects; null when
// there is no such reader or the read failed.
std::shared_ptr<VxImageBuffer> readPreview(const QString& path)
{
    const std::shared_ptr<ImageIO2> reader = createImageIO2(path);
    if (!reader)
        return nullptr;
    ReadImageResult result;
    std::shared_ptr<VxImageBuffer> buffer;
    reader->readScaled(result, buffer, 100, 100, nullptr);
    // Success needs both a good result and a buffer, so callers have one null test to make.
    return result.succeeded() && buffer ? buffer : nullptr;
}

QPixmap pixmapOf(const std::shared_ptr<VxImageBuffer>& buffer)
{
    const std::shared_ptr<QImage> image = imageBufferToQImage(buffer);
    return image ? QPixmap::fromImage(*image) : QPixmap();
}

} // namespace

// In import mode a texture passed in is dropped, so texture() stays null until OK has made one.
// The parameter may have been moved from, so the body has to use m_texture.
TextureEditDlg::TextureEditDlg(QWidget* parent, int layerKey, const QStringList& categories, bool editMode,
                               TextureDefPtr texture)
    : QDialog(parent)
    , m_texture(editMode ? std::move(texture) : nullptr)
    , m_layerKey(layerKey)
    , m_categories(categories)
    , m_editMode(editMode)
{
    setWindowTitle(editMode ? tr("Edit Overlay") : tr("Import Overlay"));
    QString panelWord;
    if (layerKey == kKeyBorderLayer)
        panelWord = tr("Border");
    else if (layerKey == kKeyTexturesLayer)
        panelWord = tr("Texture");
    else if (layerKey == kKeyLightLeakLayer)
        panelWord = tr("Light Effect");

    const QString fileText = tr("File:");
    const QString nameText = tr("Name:");
    const QString categoryText = tr("Category:");
    const QString blendText = tr("Blend Mode:");
    const int labelWidth = textureLabelColumnWidth({fileText, nameText, categoryText, tr("Type:"), blendText}) + 20;
    auto rowLabel = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setDefault(true);
    // An edited texture already has its file; an import starts without one, and
    // OnNameCatFileChanged() enables the button once file, name and category are filled.
    m_okButton->setEnabled(editMode);
    m_okButton->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    // Push buttons in a dialog are auto-default, and one that gets the focus would take the Enter
    // key from OK.
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));

    m_previewLabel = new QLabel(this);
    m_previewLabel->setMinimumSize(120, 120);
    m_previewLabel->setAlignment(Qt::AlignCenter);

    m_grid = new QGridLayout(this);
    int row = 0;
    // The file row exists in import mode alone. In edit mode m_fileEdit and m_browseButton stay
    // null, which is why other methods test m_fileEdit before using it.
    if (!editMode) {
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(rowLabel(fileText));
        m_fileEdit = new QLineEdit(this);
        m_fileEdit->setReadOnly(true);
        m_fileEdit->setMinimumWidth(250);
        m_fileEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fileRow->addWidget(m_fileEdit, 1);
        m_browseButton = new QPushButton(QStringLiteral("..."), this);
        m_browseButton->setObjectName(QStringLiteral("textureBrowse"));
        m_browseButton->setAutoDefault(false);
        fileRow->addWidget(m_browseButton);
        m_grid->addLayout(fileRow, row++, 1);
        connect(m_browseButton, &QPushButton::clicked, this, &TextureEditDlg::btnBrowseClicked);
    }

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(rowLabel(nameText));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setMinimumWidth(250);
    nameRow->addWidget(m_nameEdit, 1);
    m_grid->addLayout(nameRow, row++, 1);

    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(rowLabel(categoryText));
    m_categoryList = new QComboBox(this);
    // The user may type a category that is not listed yet. NoInsert keeps Enter from adding the
    // typed text to the list; OK reads it from currentText().
    m_categoryList->setEditable(true);
    m_categoryList->setInsertPolicy(QComboBox::NoInsert);
    m_categoryList->addItems(categories);
    categoryRow->addWidget(m_categoryList, 1);
    m_grid->addLayout(categoryRow, row++, 1);

    auto* blendRow = new QHBoxLayout;
    blendRow->addWidget(rowLabel(blendText));
    m_blendList = new QComboBox(this);
    m_blendList->setToolTip(wrapToolTipText(
        tr("Use Opacity blending if the texture contains an opacity channel. Use Darken blending to darken the image "
           "with the texture or Lighten blending to lighten the image with the texture.")));
    blendRow->addWidget(m_blendList, 1);
    m_grid->addLayout(blendRow, row++, 1);

    m_autoRotate = new QCheckBox(tr("Auto-rotate to match image orientation"), this);
    m_autoRotate->setToolTip(wrapToolTipText(tr("Automatically rotate the texture so that it matches the orientation "
                                                "of the image. This is recommended for borders and textures.")));
    m_grid->addWidget(m_autoRotate, row++, 1);

    // Placed after the field rows because it spans all of them: row is 5 here when importing and 4
    // when editing, where the file row is missing.
    m_grid->addWidget(m_previewLabel, 0, 0, row, 1, Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addSpacing(6);
    buttons->addWidget(m_cancelButton);
    m_grid->addLayout(buttons, row++, 1, Qt::AlignRight);

    m_warningStrip = new QWidget(this);
    auto* strip = new QHBoxLayout(m_warningStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(m_warningStrip);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/warningIcon")));
    strip->addWidget(icon);
    m_warningLabel = new QLabel(
        tr("The imported texture does not contain an opacity channel.<br/> Opacity blend mode will be disabled."),
        m_warningStrip);
    m_warningLabel->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QLabel"), 2, QString()));
    strip->addWidget(m_warningLabel, 1);
    auto* learnMore = new QPushButton(tr("Learn More"), m_warningStrip);
    learnMore->setAutoDefault(false);
    strip->addWidget(learnMore);
    connect(learnMore, &QPushButton::clicked, this, &TextureEditDlg::onLearnMore);
    m_grid->addWidget(m_warningStrip, row++, 0, 1, 2);
    m_warningStrip->hide();

    // Connected before the fields get their first values, so the texts set below already update
    // the OK button.
    if (m_fileEdit)
        connect(m_fileEdit, &QLineEdit::textChanged, this, &TextureEditDlg::OnNameCatFileChanged);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &TextureEditDlg::OnNameCatFileChanged);
    connect(m_categoryList, &QComboBox::currentTextChanged, this, &TextureEditDlg::OnNameCatFileChanged);
    connect(m_categoryList, &QComboBox::editTextChanged, this, &TextureEditDlg::OnNameCatFileChanged);
    connect(m_blendList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TextureEditDlg::blendChanged);
    connect(m_autoRotate, &QCheckBox::stateChanged, this, &TextureEditDlg::onResizeChanged);
    connect(m_okButton, &QPushButton::clicked, this, &TextureEditDlg::OnOKClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &TextureEditDlg::OnCancelClicked);

    if (editMode && m_texture) {
        const int index = m_categoryList->findText(m_texture->category(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_categoryList->setCurrentIndex(index);
        // Has to be set before fillBlendModes(), which in edit mode reads this file to learn
        // whether the picture has an opacity channel.
        m_chosenFile = m_texture->imageFile();
        // A relative image path is taken as lying in the user textures folder.
        if (QDir::isRelativePath(m_chosenFile))
            m_chosenFile = TextureLibrary::userTexturesFolder() + m_chosenFile;
        m_nameEdit->setText(m_texture->name());
        m_previewLabel->setPixmap(m_texture->thumbnail());
        fillBlendModes();
        m_okButton->setEnabled(true);
        OnNameCatFileChanged();
    } else {
        // An import starts in the user's own category for the layer type, for example "My Borders"
        // for a border. It is added to the list if the exact text is not there yet.
        const QString mine = tr("My %1s").arg(panelWord);
        int index = m_categoryList->findText(mine, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            m_categoryList->addItem(mine);
            index = m_categoryList->count() - 1;
        }
        m_categoryList->setCurrentIndex(index);
    }
}

TextureEditDlg::~TextureEditDlg()
{
    // The preview name is registered outside the dialog and would outlive it. It is empty when no
    // import preview was sent.
    if (!m_previewName.isEmpty())
        PreviewTextures::remove(m_previewName);
}

void TextureEditDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The file chooser opens by itself: importing starts with a file.
    if (!m_editMode && !m_browseStarted) {
        // A dialog can be shown more than once; the flag keeps the chooser from opening by itself
        // again. The short timer lets this show event finish before the modal chooser starts.
        m_browseStarted = true;
        QTimer::singleShot(10, this, &TextureEditDlg::btnBrowseClicked);
    }
}

void TextureEditDlg::btnBrowseClicked()
{
    QSettings settings;
    const QString start = settings.value(QLatin1String(kImportPathKey), QDir::homePath()).toString();
    QFileDialog chooser(this, tr("Open Texture"), start, tr("Images (*.png *.jpeg *.jpg *.tif *.tiff)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling the chooser closes the import dialog too, also when the chooser was opened with
    // the browse button.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        close();
        return;
    }
    chooseFile(chooser.selectedFiles().first());
}

bool TextureEditDlg::chooseFile(const QString& path)
{
    // The file is read before any member or field changes, so a file that cannot be read leaves an
    // earlier choice as it was.
    std::shared_ptr<VxImageBuffer> buffer = readPreview(path);
    if (!buffer) {
        QMessageBox::critical(this, tr("Invalid Texture"),
                              tr("Cannot load the chosen texture file, please choose another."), QMessageBox::Ok);
        return false;
    }
    const QFileInfo info(path);
    // The path and the buffer come first, because fillBlendModes() looks at the buffer and
    // emitPreview() needs both the path and the filled blend list.
    m_chosenFile = info.absoluteFilePath();
    m_previewBuffer = buffer;
    m_previewLabel->setText(QString());
    m_previewLabel->setPixmap(TextureLibrary::composeOnCheckerboard(pixmapOf(buffer)));
    QSettings().setValue(QLatin1String(kImportPathKey), info.absolutePath());

    const QString fileName = info.fileName();
    QString name = fileName;
    // The suffix is the part after the last dot, so "scan.v2.png" suggests the name "scan.v2".
    const QString suffix = info.suffix();
    if (!suffix.isEmpty())
        name.remove(QLatin1Char('.') + suffix, Qt::CaseSensitive);
    if (m_fileEdit)
        m_fileEdit->setText(fileName);
    m_nameEdit->setText(name);
    fillBlendModes();
    emitPreview();
    return true;
}

// Rebuilds the blend list for the current picture and selects the entry to start with. Each entry
// carries its blend value as item data: with an opacity channel the values are 0, 1, 2 and match
// the positions; without one they are 1, 2 at positions 0, 1.
void TextureEditDlg::fillBlendModes()
{
    // The caller sends one preview when the list is filled.
    const QSignalBlocker rotateBlocker(m_autoRotate);
    const QSignalBlocker blocker(m_blendList);
    // The default for a new texture: rotation on, except for light effects. In edit mode the
    // stored setting replaces it below.
    m_autoRotate->setChecked(m_layerKey != kKeyLightLeakLayer);
    m_blendList->clear();
    // An import has its picture in memory already; an edited texture is read from its file. A
    // picture that cannot be read counts as one without an opacity channel.
    const std::shared_ptr<VxImageBuffer> picture =
        m_previewBuffer && !m_editMode ? m_previewBuffer : readPreview(m_chosenFile);
    const bool hasAlpha = picture && picture->format.hasAlpha;
    if (hasAlpha) {
        m_blendList->addItem(tr("Opacity"), 0);
        // Choosing a second file may bring the opacity channel the first one lacked, so a warning
        // shown earlier has to go.
        m_warningStrip->hide();
    } else if (m_layerKey == kKeyBorderLayer) {
        m_warningStrip->show();
    }
    m_blendList->addItem(tr("Multiply (Darker)"), 1);
    m_blendList->addItem(tr("Screen (Lighter)"), 2);

    int current = 0;
    if (m_editMode && m_texture) {
        SingleLayer layer;
        const QString text = m_texture->layerConfig(m_texture->layerKey());
        if (!text.isEmpty())
            layer.fromString(text);
        // Turns the stored blend value into a list position. With two entries, value 2 gives
        // position 1, and value 0 gives -1, which the qBound below raises to 0, the Multiply
        // entry.
        current = layer.blendMode - (m_blendList->count() == 2 ? 1 : 0);
        m_autoRotate->setChecked(layer.keepOrientation == 0);
    } else {
        // A new border starts on the first entry, which is Opacity when the picture allows it; the
        // other layer types start on the last one, Screen.
        current = m_layerKey == kKeyBorderLayer ? 0 : m_blendList->count() - 1;
    }
    current = qBound(0, current, m_blendList->count() - 1);
    m_blendList->setCurrentIndex(current);
    // The blocked list sends no blendChanged(), so the position is stored by hand; otherwise
    // currentBlendValue() would go on using the one from the previous list.
    m_blendIndex = current;
}

int TextureEditDlg::currentBlendValue() const
{
    // Reads the value of the entry at m_blendIndex; a position outside the list gives 0.
    return m_blendIndex >= 0 && m_blendIndex < m_blendList->count() ? m_blendList->itemData(m_blendIndex).toInt() : 0;
}

QString TextureEditDlg::previewName()
{
    // Documents may name only files inside the textures folders; the file
    // being imported lies elsewhere, so the preview gets a name of its own.
    if (m_previewFile != m_chosenFile) {
        if (!m_previewName.isEmpty())
            PreviewTextures::remove(m_previewName);
        m_previewName = PreviewTextures::add(m_chosenFile);
        m_previewFile = m_chosenFile;
    }
    return m_previewName;
}

// Builds a layer text from the current fields and sends it out. An edit starts from the texture's
// stored text, which keeps the settings this dialog does not show; an import starts from the
// layer's default, switched on and pointing at the preview name.
void TextureEditDlg::emitPreview()
{
    SingleLayer layer;
    if (m_editMode && m_texture) {
        const QString text = m_texture->layerConfig(m_texture->layerKey());
        if (!text.isEmpty())
            layer.fromString(text);
    } else {
        // The rotation box can be clicked before a file is chosen, and then there is nothing to
        // preview.
        if (m_chosenFile.isEmpty())
            return;
        layer.fromString(ParameterRegistry::instance().defaultValue(m_layerKey).toString());
        layer.enabled = true;
        layer.setName(previewName());
    }
    layer.blendMode = currentBlendValue();
    // The box and the layer field have opposite senses: checked means keepOrientation 0.
    layer.keepOrientation = m_autoRotate->isChecked() ? 0 : 1;
    emit texturePreview(m_layerKey, layer.toString());
}

void TextureEditDlg::blendChanged(int blend)
{
    m_blendIndex = blend;
    emitPreview();
}

void TextureEditDlg::onResizeChanged(int)
{
    emitPreview();
}

void TextureEditDlg::OnNameCatFileChanged(const QString&)
{
    // The text argument is ignored and all fields are read again, because several signals with
    // different senders end here and the constructor calls it directly.
    const bool fileOk = m_editMode || (m_fileEdit && !m_fileEdit->text().isEmpty());
    m_okButton->setEnabled(!m_nameEdit->text().isEmpty() && !m_categoryList->currentText().isEmpty() && fileOk);
}

void TextureEditDlg::OnOKClicked(bool)
{
    if (!m_editMode && (!m_fileEdit || m_fileEdit->text().isEmpty())) {
        close();
        return;
    }
    QString error;
    if (!m_editMode) {
        TextureLibrary::ImportRequest request;
        // The source is the full path, while fileName is the bare name from the read-only field,
        // from which the import builds the new file names.
        request.sourcePath = m_chosenFile;
        request.fileName = m_fileEdit->text();
        request.layerKey = m_layerKey;
        request.name = m_nameEdit->text();
        request.category = m_categoryList->currentText();
        request.blendMode = currentBlendValue();
        request.autoRotate = m_autoRotate->isChecked();
        // The preview already read at 100 x 100 becomes the thumbnail file.
        request.preview = m_previewBuffer;
        // A failed import returns null and fills error, so the caller sees from texture() that
        // nothing was added.
        m_texture = TextureLibrary::importTexture(request, error);
    } else if (m_texture) {
        TextureLibrary::rewriteTexture(*m_texture, m_layerKey, m_nameEdit->text(), m_categoryList->currentText(),
                                       currentBlendValue(), m_autoRotate->isChecked(), error);
    }
    if (!error.isEmpty())
        QMessageBox::critical(this, windowTitle(), error, QMessageBox::Ok);
    // The dialog closes after an error too. close() ends a dialog as rejected, after OK as well as
    // after Cancel, so callers have to look at texture() rather than at the dialog result.
    close();
}

void TextureEditDlg::OnCancelClicked(bool)
{
    close();
}

void TextureEditDlg::onLearnMore()
{
    // The address goes through tr(), so a translation can supply a page of its own.
    QDesktopServices::openUrl(QUrl(tr("https://www.quarrow.example/lumetra6/help/import-overlays")));
}
