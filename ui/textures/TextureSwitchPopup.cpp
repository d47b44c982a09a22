/*
 * Lets the user pick, import, edit and delete the textures of one layer type in a popup list with
 * a category filter. ScanTextures fills m_catalog from the two folders, DoSetup turns the catalog
 * into list items, and each item stores its index into the catalog's texture list. Hovering emits
 * TextureSelected without an undo step and clicking emits it with one, then fades the popup out.
 * Import, edit and delete end in rescan, which replaces the records, so a texture is found again
 * by its image file name. m_chosen records that a choice was made, and m_selfSelecting keeps the
 * category filter still while the popup itself emits a selection.
 */
#include "ui/textures/TextureSwitchPopup.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/UsageCounters.h"
#include "params/ParameterKeys.h"
#include "ui/textures/TextureEditDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The width and the lines a thumbnail's name may take under its picture.
constexpr int kNameWidth = 100;
constexpr int kNameLines = 2;

// Null when the application object is of another class; the edit dialog is then created without a
// parent.
QWidget* dialogParent()
{
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        return app->mainWindow();
    return nullptr;
}

} // namespace

TextureSwitchPopup::TextureSwitchPopup(QWidget* slot, const QString& textureType, int layerKey)
    : QDialog(slot, Qt::Popup)
    , m_textureType(textureType)
    , m_layerKey(layerKey)
    , m_catalog(layerKey, textureType)
{
    // Lets TextureDefPtr travel as a signal argument through queued connections as well.
    qRegisterMetaType<TextureDefPtr>();
    m_menu = new QMenu(this);
    connect(m_menu->addAction(tr("Edit")), &QAction::triggered, this, &TextureSwitchPopup::onEditTexture);
    connect(m_menu->addAction(tr("Delete")), &QAction::triggered, this, &TextureSwitchPopup::onDeleteTexture);
    m_hideClock.start();
    // One animation serves both fades; OnShowHideAnimationFinished tells them apart by the opacity
    // reached.
    m_fadeAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    connect(m_fadeAnimation, &QPropertyAnimation::finished, this, &TextureSwitchPopup::OnShowHideAnimationFinished);
    // Held as a replaceable callable: onDeleteTexture asks through it and deletes nothing when it
    // is empty or returns false.
    confirmDelete = [this](const QString& name) {
        QMessageBox box(QMessageBox::Warning, tr("Delete Texture"), tr("Are you sure you want to delete %1?").arg(name),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::NoButton);
        return box.exec() == QMessageBox::Ok;
    };
}

TextureSwitchPopup::~TextureSwitchPopup() = default;

// beginScan empties the lists only while a rescan is pending; otherwise the scan just adds
// textures not listed yet. m_scannedOnce is set last, because ScanTextureFolder reads it to
// recognise the first scan.
void TextureSwitchPopup::ScanTextures()
{
    m_catalog.beginScan();
    ScanTextureFolder(TextureLibrary::factoryTexturesFolder(), m_textureType, false);
    ScanTextureFolder(TextureLibrary::userTexturesFolder(), m_textureType, true);
    m_scannedOnce = true;
}

// On the first scan the texture emitted is the first by name among the installed ones, since the
// catalog sorts its list and the user folder is scanned later. Without installed textures nothing
// is emitted, even if the user has some.
void TextureSwitchPopup::ScanTextureFolder(const QString& folder, const QString& typeName, bool isUser)
{
    Q_UNUSED(typeName); // the catalog keeps the popup's own type
    m_catalog.scanFolder(folder, isUser);
    // Only the scan made with the slot shows a first texture: a rescan after
    // an import, edit or delete must leave the user's layer alone.
    if (!isUser && !m_scannedOnce && !m_catalog.textures.isEmpty())
        emit TextureSelected(m_catalog.textures.first(), true);
}

TextureDefPtr TextureSwitchPopup::findTextureByFileName(const QString& path) const
{
    return m_catalog.findByFileName(path);
}

// Returns null for a null item, for an item without a number, and for an index outside the list.
// The index is a position in the catalog's list, so it is meaningful only while that list is the
// one the items were built from.
TextureDefPtr TextureSwitchPopup::textureOfItem(const QListWidgetItem* item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    const int index = item->data(Qt::UserRole).toInt(&ok);
    if (!ok || index < 0 || index >= m_catalog.textures.size())
        return nullptr;
    return m_catalog.textures.at(index);
}

TextureDefPtr TextureSwitchPopup::firstSelectedTexture() const
{
    if (!m_iconList)
        return nullptr;
    const QList<QListWidgetItem*> selected = m_iconList->selectedItems();
    return selected.isEmpty() ? nullptr : textureOfItem(selected.first());
}

// Creates the widgets on the first call and fills them from the catalog. Later calls return early
// unless textures were added or a rescan is pending, so showAt and pickRandomSimilar can call it
// each time.
void TextureSwitchPopup::DoSetup()
{
    const bool firstBuild = !m_setupDone;
    if (firstBuild) {
        m_lastSelected = nullptr;
        auto* layout = new QHBoxLayout(this);
        auto* left = new QVBoxLayout;
        m_categoryList = new QListWidget(this);
        m_categoryList->setObjectName(QStringLiteral("textureSwitchIconList"));
        left->addWidget(m_categoryList);
        m_importButton = new QPushButton(tr("Import..."), this);
        m_importButton->setAutoDefault(false);
        m_importButton->setDefault(false);
        m_importButton->setObjectName(QStringLiteral("NoDefault"));
        m_importButton->setToolTip(tr("Import a custom overlay"));
        connect(m_importButton, &QPushButton::clicked, this, &TextureSwitchPopup::onAddTexture);
        left->addWidget(m_importButton);
        layout->addLayout(left, 0);

        m_iconList = new QListWidget(this);
        m_iconList->setObjectName(QStringLiteral("textureSwitchIconList"));
        m_iconList->installEventFilter(this);
        // Context menu events reach the list's viewport first.
        m_iconList->viewport()->installEventFilter(this);
        m_iconList->setViewMode(QListView::IconMode);
        m_iconList->setResizeMode(QListView::Fixed);
        m_iconList->setMovement(QListView::Snap);
        m_iconList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_iconList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_iconList->setFocusPolicy(Qt::NoFocus);
        m_iconList->setDragDropMode(QAbstractItemView::NoDragDrop);
        // The names come broken into their lines; a name the list's own
        // drawing still has to shorten keeps its end.
        m_iconList->setWordWrap(true);
        m_iconList->setTextElideMode(Qt::ElideMiddle);
        m_iconList->setSelectionMode(QAbstractItemView::SingleSelection);
        // itemEntered, which drives the hover preview, needs mouse tracking to arrive while no
        // button is pressed.
        m_iconList->setMouseTracking(true);
        connect(m_iconList, &QListWidget::itemClicked, this, &TextureSwitchPopup::OnItemClicked);
        connect(m_iconList, &QListWidget::itemEntered, this, &TextureSwitchPopup::OnListItemEntered);
        connect(m_categoryList, &QListWidget::itemClicked, this, &TextureSwitchPopup::OnCategoryClicked);
        layout->addWidget(m_iconList, 2);
        m_setupDone = true;
    }

    // The pending flag counts on its own: after a rescan that finds no textures, newTextures is
    // empty, yet the old items still have to go.
    if (!firstBuild && m_catalog.newTextures.isEmpty() && !m_catalog.rescanPending)
        return;
    if (m_catalog.rescanPending) {
        // Cleared here and not in the scan, so that beginScan and this rebuild both see it.
        // Categories are collected anew because the last texture of one may be gone; without a
        // rescan they only grow.
        m_catalog.rescanPending = false;
        m_categories.clear();
    }
    m_lastSelected = firstSelectedTexture();
    m_iconList->clear();

    // Measured in the font the list draws its names in.
    m_iconList->ensurePolished();
    const QFontMetrics metrics = m_iconList->fontMetrics();
    int widest = 0;
    int tallest = 0;
    // Names of one family share their start ("35mm Film Frame 1", "35mm Film
    // Frame 2"): a long one takes a second line and loses its middle only
    // there, so the part that tells the items apart stays in sight.
    for (const TextureDefPtr& def : m_catalog.textures) {
        const QRect box = metrics.boundingRect(QRect(0, 0, kNameWidth, 1000), Qt::AlignHCenter,
                                               def->wrappedName(metrics, kNameWidth, kNameLines));
        widest = std::max(widest, box.width());
        tallest = std::max(tallest, box.height());
    }
    // The largest wrapped name sets one cell size for the whole grid. A widest name of 90 gives a
    // cell width of 120, one of 110 gives 130; a tallest name of 30 gives a height of 150. Cells
    // of 120 x 150 make the list at least 270 x 630 pixels.
    const int cellWidth = widest <= 100 ? 120 : widest + 20;
    const int cellHeight = tallest + 120;
    m_iconList->setGridSize(QSize(cellWidth, cellHeight));
    m_iconList->setIconSize(QSize(100, 100));
    m_iconList->setMinimumSize(int(cellWidth * 2.25), int(cellHeight * 4.2));

    for (int i = 0; i < m_catalog.textures.size(); ++i) {
        const TextureDefPtr& def = m_catalog.textures.at(i);
        auto* item = new QListWidgetItem(QIcon(def->thumbnail()), def->wrappedName(metrics, kNameWidth, kNameLines));
        item->setToolTip(def->name());
        // Ties the item to its record by position. Filtering only hides rows, so the index stays
        // right when the category changes.
        item->setData(Qt::UserRole, i);
        const QString category = def->category();
        // Compared exactly, as in FilterByCategory: "Film" and "film" become two categories. A
        // texture without a category shows up only under the "All" entry.
        if (!category.isEmpty() && !m_categories.contains(category, Qt::CaseSensitive))
            m_categories.append(category);
        m_iconList->addItem(item);
    }
    // Sorted by character code, so "Zebra" comes before "apple".
    std::sort(m_categories.begin(), m_categories.end());

    m_categoryList->clear();
    // Stays at row 0, ahead of the sorted categories; setCurrentTexture relies on that when it
    // searches from row 1.
    m_categoryList->addItem(tr("All"));
    int widestCategory = 0;
    for (const QString& category : m_categories) {
        m_categoryList->addItem(category);
        widestCategory = std::max(widestCategory, m_categoryList->fontMetrics().boundingRect(category).width());
    }
    emit categoriesUpdated(m_categories);
    m_categoryList->setFixedWidth(widestCategory + 50);

    // Called directly because setCurrentRow does not emit itemClicked. The selection restored
    // below may narrow the list again to its texture's category.
    FilterByCategory(QString());
    m_categoryList->setCurrentRow(0);

    // A texture marked before the first build is selected once; later builds
    // keep the selection the user last had.
    if (m_pendingCurrent) {
        const TextureDefPtr pending = m_pendingCurrent;
        m_pendingCurrent = nullptr;
        setCurrentTexture(pending);
    } else if (m_lastSelected) {
        setCurrentTexture(m_lastSelected);
    }
    m_catalog.newTextures.clear();
}

// Rows are hidden, not removed. An empty cat shows every row, and before the first DoSetup the
// call does nothing.
void TextureSwitchPopup::FilterByCategory(const QString& cat)
{
    if (!m_iconList)
        return;
    for (int row = 0; row < m_iconList->count(); ++row) {
        QListWidgetItem* item = m_iconList->item(row);
        if (cat.isEmpty()) {
            item->setHidden(false);
            continue;
        }
        const TextureDefPtr def = textureOfItem(item);
        if (def)
            item->setHidden(def->category() != cat);
    }
}

void TextureSwitchPopup::OnCategoryClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString text = item->text();
    // The entry is recognised by its translated text, so this must be the same string DoSetup puts
    // into row 0.
    if (text == tr("All"))
        FilterByCategory(QString());
    else if (!text.isEmpty())
        FilterByCategory(text);
}

// Selects the texture's item and switches the filter to its category, emitting none of the popup's
// own signals. Before the widgets exist only the latest request is remembered, and DoSetup carries
// it out. A texture the catalog does not list leaves everything unchanged.
void TextureSwitchPopup::setCurrentTexture(const TextureDefPtr& def)
{
    if (!m_setupDone) {
        m_pendingCurrent = def;
        return;
    }
    // A record from before a rescan stands for the listed record of its image.
    const TextureDefPtr listed = m_catalog.listedFor(def);
    if (!listed)
        return;
    for (int row = 0; row < m_iconList->count(); ++row) {
        QListWidgetItem* item = m_iconList->item(row);
        if (textureOfItem(item) == listed) {
            m_iconList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            break;
        }
    }
    // While the popup emits a selection itself, a receiver may call back into this method;
    // stopping here keeps the category and the visible rows from changing under the pointer.
    if (m_selfSelecting)
        return;
    const QList<QListWidgetItem*> selectedCategories = m_categoryList->selectedItems();
    if (selectedCategories.isEmpty())
        return;
    const QString category = listed->category();
    if (category.isEmpty())
        return;
    // Row 0 is the "All" entry. A category that is not found leaves the filter as it is.
    for (int row = 1; row < m_categoryList->count(); ++row) {
        if (m_categoryList->item(row)->text() == category) {
            m_categoryList->setCurrentRow(row);
            FilterByCategory(category);
            break;
        }
    }
}

// The order matters: DoSetup fixes the minimum sizes, zero opacity keeps the popup invisible until
// it is in place, and show() runs showEvent, which sets m_lastSelected, before size() is read for
// the placement.
void TextureSwitchPopup::showAt(const QPoint& topLeft, const QPoint& bottomRight)
{
    DoSetup();
    setWindowOpacity(0.0);
    show();

    // The screen under the slot's corner comes first, then the slot's own screen, then the primary
    // one; the fixed rectangle serves only when there is none.
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    move(placement(a, size(), topLeft, bottomRight));

    if (m_lastSelected)
        setCurrentTexture(m_lastSelected);
    fade(0.0, 1.0);
}

// Tries below or above the slot first, then beside it, then the bottom right corner of a. For a =
// 1920 x 1080 at 0,0, size 400 x 700 and a slot from (1500, 600) to (1616, 745): x = 1500 fits,
// but 745 + 700 is too low and 600 - 700 too high. Beside it, 1616 + 400 is too far right, so x =
// 1500 - 400 = 1100, and y = 745 - 700 = 45.
QPoint TextureSwitchPopup::placement(const QRect& a, const QSize& size, const QPoint& topLeft,
                                     const QPoint& bottomRight)
{
    const int w = size.width();
    const int h = size.height();

    int x = 0;
    int y = 0;
    bool fits = true;
    if (topLeft.x() + w < a.right())
        x = topLeft.x();
    else if (bottomRight.x() - w > a.left())
        x = bottomRight.x() - w;
    else
        fits = false;
    if (bottomRight.y() + h < a.bottom())
        y = bottomRight.y();
    else if (topLeft.y() - h > a.top())
        y = topLeft.y() - h;
    else
        fits = false;
    // One failed direction discards both coordinates, because the side placement lines up with the
    // slot differently on each axis.
    if (!fits) {
        fits = true;
        if (bottomRight.x() + w < a.right())
            x = bottomRight.x();
        else if (topLeft.x() - w > a.left())
            x = topLeft.x() - w;
        else
            fits = false;
        if (topLeft.y() + h < a.bottom())
            y = topLeft.y();
        else if (bottomRight.y() - h > a.top())
            y = bottomRight.y() - h;
        else
            fits = false;
        if (!fits) {
            x = a.right() - w;
            y = a.bottom() - h;
        }
    }
    return QPoint(x, y);
}

// Stopping a fade before its end emits no finished signal, so an interrupted fade-out does not
// hide the popup that is fading in again.
void TextureSwitchPopup::fade(double from, double to)
{
    m_fadeAnimation->stop();
    m_fadeAnimation->setStartValue(from);
    m_fadeAnimation->setEndValue(to);
    m_fadeAnimation->setDuration(150);
    m_fadeAnimation->start();
}

void TextureSwitchPopup::showEvent(QShowEvent*)
{
    // The filter is installed once, on the window active at the first show; eventFilter hides the
    // popup when that window moves or is resized.
    if (!m_watching) {
        m_watching = true;
        QWidget* active = QApplication::activeWindow();
        if (active && active != this)
            active->installEventFilter(this);
    }
    m_shownFlag = true;
    m_lastSelected = firstSelectedTexture();
    // Reset for each opening, before popupOpen goes out: a value left from the last choice would
    // block the hover previews.
    m_chosen = false;
    emit popupOpen();
}

// Previews the texture under the pointer. After a choice hovers are ignored, so moving the mouse
// during the fade-out cannot replace the chosen texture.
void TextureSwitchPopup::OnListItemEntered(QListWidgetItem* item)
{
    if (m_chosen || !item)
        return;
    const TextureDefPtr def = textureOfItem(item);
    if (!def)
        return;
    m_selfSelecting = true;
    emit TextureSelected(def, false);
    m_selfSelecting = false;
}

void TextureSwitchPopup::OnItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    if (const TextureDefPtr def = textureOfItem(item))
        emit TextureSelected(def, true);
    m_chosen = true;
    fade(1.0, 0.0);
}

void TextureSwitchPopup::OnShowHideAnimationFinished()
{
    // A fade-in ends at 1.0 and passes by. After a fade-out, hide() clears m_shownFlag first, so
    // the closeEvent that follows returns without emitting popupClosed.
    if (windowOpacity() < 0.05) {
        hide();
        close();
    }
}

void TextureSwitchPopup::hideEvent(QHideEvent*)
{
    m_shownFlag = false;
    m_hideClock.restart();
}

// Reports only a close that arrives while the popup still counts as shown. m_chosen tells the
// receiver whether a choice was made; with false the control asks for the saved layer config back.
void TextureSwitchPopup::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!m_shownFlag)
        return;
    m_shownFlag = false;
    m_hideClock.restart();
    emit popupClosed(m_chosen);
}

// Leaving the popup with the pointer changes nothing: it stays open and the last preview stands.
void TextureSwitchPopup::leaveEvent(QEvent*)
{
}

// Serves two sources: the window watched since the first show, and the icon list with its
// viewport, where only the context menu is handled.
bool TextureSwitchPopup::eventFilter(QObject* watched, QEvent* event)
{
    const bool onList = m_iconList && (watched == m_iconList || watched == m_iconList->viewport());
    if (!onList) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::DragMove:
        case QEvent::NonClientAreaMouseButtonPress: hide(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ContextMenu) {
        m_contextTexture = nullptr;
        const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
        // The event may come from the list or its viewport, whose coordinates differ, so the
        // global position is mapped to the viewport, as itemAt expects.
        QListWidgetItem* item = m_iconList->itemAt(m_iconList->viewport()->mapFromGlobal(global));
        const TextureDefPtr def = textureOfItem(item);
        if (def && def->isUser()) {
            // Set before exec(), because the Edit and Delete slots read it. Installed textures get
            // no menu and leave it null.
            m_contextTexture = def;
            m_menu->exec(global);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TextureSwitchPopup::onTexturePreview(int key, QString params)
{
    emit texturePreview(key, params);
}

// The flag has to be set first: beginScan empties the catalog only when it sees it, and DoSetup
// then rebuilds and clears it. texturesRescanned comes last, when lookups already return the new
// records.
void TextureSwitchPopup::rescan()
{
    m_catalog.rescanPending = true;
    ScanTextures();
    DoSetup();
    emit texturesRescanned();
}

void TextureSwitchPopup::onEditTexture()
{
    // A copy of its own, so the record outlives the rescan, which drops it from the catalog.
    const TextureDefPtr target = m_contextTexture;
    if (!target)
        return;
    // The dialog is given the known categories, and these are collected only by DoSetup.
    if (m_categories.isEmpty())
        DoSetup();
    {
        TextureEditDlg dialog(dialogParent(), m_layerKey, m_categories, true, target);
        connect(&dialog, &TextureEditDlg::texturePreview, this, &TextureSwitchPopup::onTexturePreview);
        dialog.exec();
    }
    const QString path = target->imageFile();
    rescan();
    if (findTextureByFileName(path))
        countTextureUsage(m_layerKey, QStringLiteral("TextureEdited"));
    // The dialog's previews end with it: the layer returns to what it was.
    emit restoreConfig(m_layerKey);
}

void TextureSwitchPopup::onDeleteTexture()
{
    const TextureDefPtr target = m_contextTexture;
    if (!target)
        return;
    if (!confirmDelete || !confirmDelete(target->name()))
        return;
    // The control learns of the loss through texturesRescanned in rescan(), and empties its tile
    // if it was showing this texture.
    TextureLibrary::deleteTexture(*target);
    rescan();
    countTextureUsage(m_layerKey, QStringLiteral("TextureDeleted"));
}

void TextureSwitchPopup::onAddTexture()
{
    if (m_categories.isEmpty())
        DoSetup();
    TextureDefPtr imported;
    {
        TextureEditDlg dialog(dialogParent(), m_layerKey, m_categories, false, nullptr);
        connect(&dialog, &TextureEditDlg::texturePreview, this, &TextureSwitchPopup::onTexturePreview);
        dialog.exec();
        imported = dialog.texture();
    }
    // The dialog may have sent previews before it ended without a texture, so the layer is asked
    // back to its saved config.
    if (!imported) {
        emit restoreConfig(m_layerKey);
        return;
    }
    const QString path = imported->imageFile();
    rescan();
    // The dialog's record is not the one listed after the rescan; the listed one is needed for
    // selecting and emitting.
    const TextureDefPtr def = findTextureByFileName(path);
    if (!def) {
        emit restoreConfig(m_layerKey);
        return;
    }
    m_selfSelecting = true;
    // Counts as a choice, so closing the popup afterwards does not undo the import.
    m_chosen = true;
    setCurrentTexture(def);
    // The import is the user's choice: applied with one undo step.
    emit TextureSelected(def, true);
    m_selfSelecting = false;
    countTextureUsage(m_layerKey, QStringLiteral("TextureImported"));
}

// Picks another texture of the selected one's category without selecting or emitting it; null when
// nothing is selected or the category holds no other. DoSetup runs first because the selection
// lives in the list widget, and the first build also carries out a selection requested earlier.
TextureDefPtr TextureSwitchPopup::pickRandomSimilar()
{
    DoSetup();
    const QList<QListWidgetItem*> selected = m_iconList->selectedItems();
    if (selected.size() != 1)
        return nullptr;
    const TextureDefPtr current = textureOfItem(selected.first());
    if (!current)
        return nullptr;
    const QString category = current->category();
    QList<TextureDefPtr> candidates;
    for (const TextureDefPtr& def : m_catalog.textures) {
        // Textures without a category form a group of their own here, as two empty names compare
        // equal.
        if (def != current && def->category() == category)
            candidates.append(def);
    }
    if (candidates.isEmpty())
        return nullptr;
    if (candidates.size() == 1)
        return candidates.first();
    return candidates.at(m_random.nextInRange(0, candidates.size()));
}

// Puts the event before the layer's suffix: "TextureImported" on the border layer counts as
// "TextureImported-Border". Other layer keys are not counted.
void TextureSwitchPopup::countTextureUsage(int layerKey, const QString& event)
{
    QString counter;
    if (layerKey == kKeyBorderLayer)
        counter = QStringLiteral("%1-Border");
    else if (layerKey == kKeyTexturesLayer)
        counter = QStringLiteral("%1-Texture");
    else if (layerKey == kKeyLightLeakLayer)
        counter = QStringLiteral("%1-Light");
    else
        return;
    countUiUsage(counter.arg(event));
}
