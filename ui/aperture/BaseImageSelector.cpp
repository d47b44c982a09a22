/*
 * Shows one id out of a list as a preview button with two step arrows and a dialog of all
 * previews. The arrows, the dialog, an incoming parameter value and the ImageSelected signal all
 * end in SelectImage, which alone changes currentId and decides which signals go out. The ids,
 * names and images come from virtual methods, so the constructor asks for none of them and shows a
 * blank icon. Choosing the current id again only redraws its preview, through a short timer.
 */
#include "ui/aperture/BaseImageSelector.h"

#include "ui/controls/ControlWindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Only the prefix is tested, with case: "Internal&Heart" passes, "internal&Heart" does not.
bool isInternalKernelId(const QString& id)
{
    return id.startsWith(QLatin1String("Internal"), Qt::CaseSensitive);
}

BaseImageSelector::BaseImageSelector(int key, QString label, QString toolTip, QSize imageSize, QWidget* extra)
    : key(key)
    , imageSize(imageSize)
{
    setToolTip(toolTip);
    auto* row = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    // The extra widget stands to the right of the column and becomes a child of this one through
    // the layout; null leaves the column alone.
    if (extra)
        row->addWidget(extra);

    nameLabel = new QLabel(this);
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, this);
        column->addWidget(text, 0, Qt::AlignCenter);
    }
    imageButton = new QPushButton(this);
    imageButton->setFixedSize(imageSize.width() + 10, imageSize.height() + 10);
    imageButton->setIconSize(imageSize);
    // A clear icon of full size keeps the button's place until the first SelectImage.
    QPixmap blank(imageSize);
    blank.fill(Qt::transparent);
    imageButton->setIcon(QIcon(blank));
    imageButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    imageButton->setFocusPolicy(Qt::NoFocus);
    column->addWidget(imageButton);
    // The displayed name of the shape stands under its preview.
    column->addWidget(nameLabel, 0, Qt::AlignCenter);

    auto* arrows = new QHBoxLayout;
    arrows->setSpacing(0);
    arrows->setContentsMargins(0, 0, 0, 0);
    previousButton = new QToolButton(this);
    previousButton->setText(tr("<"));
    nextButton = new QToolButton(this);
    nextButton->setText(tr(">"));
    for (QToolButton* b : {previousButton, nextButton}) {
        b->setMaximumHeight(15);
        arrows->addWidget(b);
    }
    column->addLayout(arrows);

    // The overload with one argument passes emitUndo as true, so an id sent through ImageSelected
    // counts as a step to undo.
    connect(this, &BaseImageSelector::ImageSelected, this, QOverload<QString>::of(&BaseImageSelector::SelectImage));
    connect(previousButton, &QToolButton::clicked, this, &BaseImageSelector::MoveToPrevious);
    connect(nextButton, &QToolButton::clicked, this, &BaseImageSelector::MoveToNext);
    connect(imageButton, &QPushButton::clicked, this, &BaseImageSelector::ShowAll);
    // Each start while the timer runs begins the 10 ms anew, so a burst of equal selections ends
    // in one redraw.
    refreshTimer.setSingleShot(true);
    connect(&refreshTimer, &QTimer::timeout, this, &BaseImageSelector::RefreshImage);
}

BaseImageSelector::~BaseImageSelector() = default;

QImage BaseImageSelector::previewImage(const SingleChannelImage<float>& image)
{
    const int w = image.rect.width();
    const int h = image.rect.height();
    QImage icon(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float v = *image.pixelPtr(image.rect.left + x, image.rect.top + y);
            // Without the clamp 1.2 would become 306, of which qRgba keeps the low eight bits, 50:
            // a bright spot would turn dark. In range, 0.5 gives 127.
            const int g = int(std::min(std::max(v, 0.0f), 1.0f) * 255);
            line[x] = qRgba(g, g, g, g);
        }
    }
    return icon;
}

QIcon BaseImageSelector::iconFor(const QString& id)
{
    const std::shared_ptr<SingleChannelImage<float>> image = imageFor(id);
    if (!image)
        return QIcon();
    return QIcon(QPixmap::fromImage(previewImage(*image)));
}

void BaseImageSelector::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    // A value set from outside adds no undo step, though ValueChanged still goes out when the id
    // differs.
    SelectImage(val.toString(), false);
}

void BaseImageSelector::SelectImage(QString ID, bool emitUndo)
{
    // Compared before an empty ID is replaced below. With nothing chosen yet, an empty ID is
    // therefore no change: the first id is shown and written to the current parameters without
    // ValueChanged or an undo step.
    const bool changed = ID != currentId;
    const QStringList list = allImages();
    if (ID.isEmpty()) {
        if (list.isEmpty())
            return;
        ID = list.first();
        if (IControlWindow* window = controlWindow())
            if (MediaParamsPtr params = window->currentParameters())
                params->setValue(key, ID);
    }
    // An unknown id leaves the selection as it was. This also turns away an empty list, so first()
    // and last() below have an element.
    if (!list.contains(ID))
        return;
    if (ID == currentId) {
        refreshTimer.start(10);
    } else {
        nameLabel->setText(displayName(ID));
        currentId = ID;
        imageButton->setIcon(iconFor(ID));
        imageButton->update();
        // The icon has just been made, so a redraw still waiting would repeat the work.
        refreshTimer.stop();
    }
    previousButton->setEnabled(ID != list.first());
    nextButton->setEnabled(ID != list.last());
    if (changed) {
        emit ValueChanged(key, currentId);
        if (emitUndo)
            emit AddUndoStep();
    }
}

void BaseImageSelector::MoveToNext()
{
    if (currentId.isEmpty()) {
        SelectImage(QString(), true);
        return;
    }
    const QStringList list = allImages();
    const int i = list.indexOf(currentId);
    // An id that has left the list has index -1 and does not step; neither does the last one.
    if (i >= 0 && i + 1 < list.size())
        SelectImage(list[i + 1], true);
}

void BaseImageSelector::MoveToPrevious()
{
    if (currentId.isEmpty()) {
        SelectImage(QString(), true);
        return;
    }
    const QStringList list = allImages();
    const int i = list.indexOf(currentId);
    if (i > 0)
        SelectImage(list[i - 1], true);
}

void BaseImageSelector::ShowAll()
{
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("BaseImageSelector"));
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Snap);
    const int w = imageSize.width();
    const int h = imageSize.height();
    list->setGridSize(QSize(w + 20, h + 30));
    list->setIconSize(imageSize);
    // Room for three columns and a little more: previews 100 wide make cells of 120 and a list at
    // least 400 wide.
    list->setMinimumSize(int((w + 20) * 3.34), int((h + 30) * 4.1));
    // The shapes are white on clear: show them on the preview's dark grey.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(57, 57, 57));
    list->setPalette(palette);
    QListWidgetItem* current = nullptr;
    for (const QString& id : allImages()) {
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, id);
        item->setIcon(iconFor(id));
        item->setToolTip(displayName(id));
        if (id == currentId)
            current = item;
    }
    if (current) {
        list->setCurrentItem(current);
        list->scrollToItem(current);
    }
    // Replacing the pointer destroys the dialog of the last call. This widget is also its parent,
    // but the member is destroyed before the base class deletes its children, so the dialog is
    // deleted once.
    dialog = std::make_shared<QDialog>(this, Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Connected after the current item is set; earlier, that call would itself count as a choice.
    connect(list, &QListWidget::currentItemChanged, this, &BaseImageSelector::SelectionChangedOnList);
    dialog->setWindowTitle(tr("Select Aperture Shape"));
    auto* layout = new QHBoxLayout(dialog.get());
    layout->addWidget(list);
    dialog->exec();
}

void BaseImageSelector::SelectionChangedOnList(QListWidgetItem* item)
{
    if (!item)
        return;
    SelectImage(item->data(Qt::UserRole).toString(), true);
    if (dialog)
        dialog->accept();
}

void BaseImageSelector::RefreshImage()
{
    imageButton->setIcon(iconFor(currentId));
    imageButton->update();
    refreshTimer.stop();
}
