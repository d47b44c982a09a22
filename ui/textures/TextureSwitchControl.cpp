/*
 * Shows one texture layer as a tile and stands between its chooser popup and the outside, tagging
 * what the popup reports with the layer key. Hovers and clicks in the popup arrive in
 * OnTextureSelected, which updates the tile and emits the texture's layer config. Calls from
 * outside go the other way: applyTexture and selectTextureByPath update the tile and mark the
 * texture in the popup. Opening the popup emits saveCurrentState; a close reported without a
 * choice emits restoreConfig. After a rescan the shown texture is looked up again by file name,
 * because the popup then holds new records.
 */
#include "ui/textures/TextureSwitchControl.h"

#include "library/exchange/InterfaceFont.h"
#include "ui/textures/TextureLibrary.h"
#include "ui/textures/TextureSwitchPopup.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TextureSwitchControl::TextureSwitchControl(int layerKey, const QString& toolTip, const QString& textureType)
    : m_layerKey(layerKey)
    , m_textureType(textureType)
{
    setObjectName(QStringLiteral("textureSwitchControl"));
    TextureLibrary::userTexturesFolder();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slotButton = new QWidget(this);
    m_slotButton->setMinimumHeight(120);
    m_slotButton->setContentsMargins(0, 0, 0, 0);
    m_slotButton->setToolTip(toolTip);
    m_slotButton->setObjectName(QStringLiteral("textureSwitchButton"));
    layout->addWidget(m_slotButton);

    auto* column = new QVBoxLayout(m_slotButton);
    column->setContentsMargins(5, 5, 5, 5);
    m_iconLabel = new QLabel(tr("Icon"), m_slotButton);
    m_iconLabel->setObjectName(QStringLiteral("textureSwitchIcon"));
    m_iconLabel->setFixedSize(100, 100);
    column->addWidget(m_iconLabel, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    m_captionLabel = new QLabel(m_slotButton);
    m_captionLabel->setObjectName(QStringLiteral("textureSwitchName"));
    m_captionLabel->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QLabel"), 4, QString()));
    m_captionLabel->setFixedWidth(100);
    row->addWidget(m_captionLabel, 1, Qt::AlignLeft);
    m_handleLabel = new QLabel(m_slotButton);
    m_handleLabel->setObjectName(QStringLiteral("textureSwitchHandle"));
    m_handleLabel->setFixedSize(17, 9);
    m_handleLabel->setPixmap(QPixmap(QStringLiteral(":/icons/D-Arrow-Side-Passive")));
    row->addWidget(m_handleLabel, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(row);
    // Needs the labels created above. The scan at the end of the constructor may replace this
    // empty state at once.
    showNothing();

    m_popup = new TextureSwitchPopup(this, textureType, layerKey);
    // Connected before the scan below: the first scan emits TextureSelected for the first
    // installed texture, and with a later connection the tile would stay empty.
    connect(m_popup, &TextureSwitchPopup::TextureSelected, this, &TextureSwitchControl::OnTextureSelected);
    connect(m_popup, &TextureSwitchPopup::popupOpen, this, &TextureSwitchControl::onPopupOpen);
    connect(m_popup, &TextureSwitchPopup::popupClosed, this, &TextureSwitchControl::onPopupClosed);
    connect(m_popup, &TextureSwitchPopup::restoreConfig, this, &TextureSwitchControl::onRestoreConfig);
    connect(m_popup, &TextureSwitchPopup::categoriesUpdated, this, &TextureSwitchControl::onCategoriesUpdated);
    connect(m_popup, &TextureSwitchPopup::texturePreview, this, &TextureSwitchControl::onTexturePreview);
    connect(m_popup, &TextureSwitchPopup::texturesRescanned, this, [this] {
        // The shown record was replaced by the rescan: show its new record
        // (its name may have changed), or nothing once it is gone.
        const TextureDefPtr shown = m_shown;
        if (shown) {
            const TextureDefPtr listed = m_popup->findTextureByFileName(shown->imageFile());
            if (listed)
                showTexture(listed);
            else
                showNothing();
        }
        // Sent even when the tile shows nothing, since the set of textures may have changed all
        // the same.
        emit libraryChanged(m_layerKey);
    });
    m_popup->ScanTextures();
}

TextureSwitchControl::~TextureSwitchControl() = default;

void TextureSwitchControl::SetValueWithKey(int, QVariant)
{
}

void TextureSwitchControl::mousePressEvent(QMouseEvent*)
{
    OnChangeTextureClicked();
}

void TextureSwitchControl::OnChangeTextureClicked()
{
    // The press that closes an open chooser reaches the slot as well; it
    // must not open the chooser again.
    if (m_popup->isShownFlag() || m_popup->msecsSinceHidden() <= 300)
        return;
    // geometry() is relative to this control, so the control's own mapToGlobal gives screen
    // positions. The popup needs both corners to open below, above or beside the slot.
    const QRect r = m_slotButton->geometry();
    m_popup->showAt(mapToGlobal(r.topLeft()), mapToGlobal(r.bottomRight()));
}

void TextureSwitchControl::enterEvent(QEvent*)
{
    if (isEnabled())
        m_handleLabel->setPixmap(QPixmap(QStringLiteral(":/icons/D-Arrow-Side-Hover")));
}

void TextureSwitchControl::leaveEvent(QEvent*)
{
    if (isEnabled())
        m_handleLabel->setPixmap(QPixmap(QStringLiteral(":/icons/D-Arrow-Side-Passive")));
}

// def must not be null, as it is dereferenced at once; the callers test it first. Nothing is
// emitted here, so each caller decides whether a signal follows.
void TextureSwitchControl::showTexture(const TextureDefPtr& def)
{
    m_shown = def;
    m_iconLabel->setPixmap(def->thumbnail());
    // Measured in the font the caption is drawn in.
    m_captionLabel->ensurePolished();
    // Shortened to 80 pixels inside a label 100 pixels wide; comparing the result with the full
    // name below tells whether anything was cut.
    const QString caption = def->elidedName(m_captionLabel->fontMetrics(), 80);
    m_captionLabel->setText(caption);
    // A shortened name is shown whole on hover; a whole one leaves the
    // slot's own tooltip in place.
    m_captionLabel->setToolTip(caption == def->name() ? QString() : def->name());
}

void TextureSwitchControl::showNothing()
{
    m_shown = nullptr;
    m_iconLabel->setPixmap(TextureLibrary::blankThumbnail());
    m_captionLabel->clear();
    m_captionLabel->setToolTip(QString());
}

// Runs for hovers too, with addUndo false, so the tile follows the pointer; a click comes with
// addUndo true.
void TextureSwitchControl::OnTextureSelected(TextureDefPtr def, bool addUndo)
{
    if (!def)
        return;
    showTexture(def);
    emit TextureSelected(m_layerKey, def->layerConfig(m_layerKey), addUndo);
}

// Unlike OnTextureSelected, this also marks the texture in the popup and asks for an undo step
// every time.
void TextureSwitchControl::applyTexture(const TextureDefPtr& def)
{
    if (!def)
        return;
    showTexture(def);
    m_popup->setCurrentTexture(def);
    emit TextureSelected(m_layerKey, def->layerConfig(m_layerKey), true);
}

// When nothing is found, both the tile and the popup's selection stay as they were.
bool TextureSwitchControl::selectTextureByPath(const QString& path)
{
    const TextureDefPtr def = m_popup->findTextureByFileName(path);
    if (!def)
        return false;
    showTexture(def);
    m_popup->setCurrentTexture(def);
    return true;
}

TextureDefPtr TextureSwitchControl::randomSimilarTexture()
{
    return m_popup->pickRandomSimilar();
}

// Comes from the popup's showEvent, ahead of its hover previews, so the state saved is the one
// before previewing.
void TextureSwitchControl::onPopupOpen()
{
    emit saveCurrentState(m_layerKey);
}

void TextureSwitchControl::onPopupClosed(bool chosen)
{
    if (!chosen)
        emit restoreConfig(m_layerKey);
}

// The popup sends the categories without a key, so it is added here; the two signals below already
// carry one.
void TextureSwitchControl::onCategoriesUpdated(QStringList cats)
{
    emit categoriesUpdated(m_layerKey, cats);
}

void TextureSwitchControl::onTexturePreview(int key, QString params)
{
    emit texturePreview(key, params);
}

void TextureSwitchControl::onRestoreConfig(int key)
{
    emit restoreConfig(key);
}
