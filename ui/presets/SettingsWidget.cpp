/*
 * Builds the panel around the preset scene: header buttons, filter buttons, a folding search
 * field, the view and a drag handle at the side. Clicks go by signal to the scene or the settings
 * manager, and the scene's signals come back to switch the delete button. The panel keeps the
 * column mode and its width in QSettings under one group, reading them while it is built. Width
 * runs in a loop: a drag changes preferredWidth, sizeHint() reports it, and the resulting resize
 * passes the usable width on to the scene.
 */
#include "ui/presets/SettingsWidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "base/core/PreferenceKeys.h"
#include "library/exchange/InterfaceFont.h"
#include "library/presets/SettingsManager.h"
#include "library/presets/UsageCounters.h"
#include "ui/presets/IPresetBrowserHost.h"
#include "ui/presets/PresetBrowserFonts.h"
#include "ui/presets/SettingsScene.h"
#include "ui/presets/SettingsView.h"
#include "ui/presets/ThumbnailServer.h"

namespace {

// The panel built last, or null. Each constructor overwrites it, and a destructor clears it only
// while it still names that panel.
SettingsWidget* g_currentSettingsWidget = nullptr;

// Used in two ways that must give the same keys: as the group the constructor opens, and as a
// prefix with a slash where no group is open.
const QString kGroup = QLatin1String(Preferences::kGroupFilterDialog);

// Supplies pixmaps for the normal and the active (hovered) mode. Qt derives the disabled look from
// these unless the caller adds a pixmap of its own.
QIcon twoModeIcon(const QString& normal, const QString& active)
{
    QIcon icon;
    icon.addPixmap(QPixmap(normal), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap(active), QIcon::Active, QIcon::Off);
    return icon;
}

// The button is made without a parent; it gets one, and with it an owner, when it is put into a
// layout that belongs to a widget.
QToolButton* headerButton(const QString& normal, const QString& active, const QString& tip)
{
    auto* button = new QToolButton;
    button->setIcon(twoModeIcon(normal, active));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(22, 22);
    button->setToolTip(tip);
    return button;
}

} // namespace

// ---- LineEditWithButton --------------------------------------------------------------------

LineEditWithButton::LineEditWithButton(QWidget* parent)
    : QLineEdit(parent)
{
    clearButton = new QToolButton(this);
    clearButton->setObjectName(QStringLiteral("ClearSearchButton"));
    // The search picture is loaded here for its size: the icon size taken from it stays in force
    // after the icon itself is removed below, so the button's size hint does not depend on whether
    // an icon is showing.
    const QPixmap searchIcon(QStringLiteral(":/icons/search.png"));
    clearButton->setIcon(QIcon(searchIcon));
    clearButton->setIconSize(searchIcon.size());
    // Without this the button would inherit the text cursor of the line edit it sits in.
    clearButton->setCursor(Qt::ArrowCursor);
    clearButton->setStyleSheet(
        QStringLiteral("QToolButton#ClearSearchButton { border: none; padding: 0px; background: transparent; }"));
    // Clearing emits textChanged() if there was text, so the icon goes and whoever filters by this
    // text hears of it in the same way as for typing.
    connect(clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &LineEditWithButton::updateCloseButton);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Keeps typed text from running under the button. With a button hint 20 wide and a frame of 1,
    // the padding is 22 pixels, the same strip that resizeEvent() places the button in.
    setStyleSheet(
        QStringLiteral("QLineEdit { padding-right: %1px; } ").arg(clearButton->sizeHint().width() + frame + 1));
    // The field starts empty, and an empty field shows no icon; updateCloseButton() keeps to that
    // from here on.
    clearButton->setIcon(QIcon());
    setFont(uiFontForPixelSize(4));
    setMinimumWidth(300);
    setMaximumWidth(300);
}

void LineEditWithButton::updateCloseButton(const QString& text)
{
    // Only the icon changes. The button stays in place, and its transparent, borderless style
    // makes it invisible while the text is empty.
    clearButton->setIcon(text.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/icons/clear.png")));
}

void LineEditWithButton::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize hint = clearButton->sizeHint();
    // Sets the button against the right edge, inside the frame, and one pixel above the middle. In
    // a field of 300 by 24 with a frame of 1 and a hint of 20 by 20, it goes to x = 278, y = 1.
    clearButton->move(width() - 1 - frame - hint.width(), (height() - hint.height()) / 2 - 1);
}

// ---- ResizeHandler -------------------------------------------------------------------------

void ResizeHandler::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setBrush(Qt::darkGray);
    painter.setRenderHint(QPainter::Antialiasing);
    const int d = width() - 1;
    const int h = height();
    // Draws a column of dots around the middle, one and a half diameters apart, with each position
    // cut to a whole pixel. At width 6 the diameter is 5; at height 100 the tops run from 37 to at
    // most 62.5, giving dots at 37, 44, 51 and 58.
    for (int y = int(std::trunc(h / 2.0 - 2.5 * d)); y <= h / 2.0 + 2.5 * d; y = int(std::trunc(y + 1.5 * d)))
        painter.drawEllipse(QRectF(1, y, d, d));
}

// ---- SettingsWidget ------------------------------------------------------------------------

SettingsWidget* SettingsWidget::current()
{
    // Null before the first panel is built and after the current one is destroyed, so callers have
    // to check.
    return g_currentSettingsWidget;
}

SettingsWidget::SettingsWidget(IPresetBrowserHost* host, QWidget* parent, ThumbnailServer* server,
                               SettingsManager* library)
    : QWidget(parent)
    , m_host(host)
{
    g_currentSettingsWidget = this;
    QSettings settings;
    settings.beginGroup(kGroup);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The height hint comes from the width of the first screen: 1920 pixels give 480. With no
    // screen it is 0.
    sizeHintHeight = screens.isEmpty() ? 0 : int(screens.first()->geometry().width() * 0.25);
    // Read inside the open group, so the key is relative here; the destructor writes the same
    // entry by its full path.
    preferredWidth = settings.value(QStringLiteral("SettingsWidgetWidth"), 300).toInt();
    if (preferredWidth <= 100)
        preferredWidth = 100;
    setMinimumWidth(100);
    setObjectName(QStringLiteral("SettingsWidget"));
    const QString shortcut = tr("Ctrl+S");

    // Made before the view and the buttons, since both are wired to it below.
    m_scene = new SettingsScene(server, library);
    // The scene outlives the panel; the window the panel is made for owns
    // it, so it goes with the window.
    if (parent)
        m_scene->setParent(parent);
    m_scene->setHost(host);
    // Timer and receiver both belong to the scene, so these two connections go on working after
    // the panel is gone.
    connect(&m_scene->iconSizeTimer, &QTimer::timeout, m_scene, &SettingsScene::triggerNewIconSize);
    connect(&m_scene->rectChangeTimer, &QTimer::timeout, m_scene, &SettingsScene::triggerRectChangeAction);
    (server ? server : ThumbnailServer::mediaCache())->addClient(m_scene);
    connect(m_scene, &SettingsScene::AddUndoStep, this, &SettingsWidget::forwardUndoStep);

    view = new SettingsView(m_scene, this);
    view->setStyleSheet(QStringLiteral("QGraphicsView{background-color:#292929; }"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Any change repaints the whole viewport instead of just the changed parts.
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    searchField = new LineEditWithButton;

    deleteButton = headerButton(QStringLiteral(":/icons/minus_normal"), QStringLiteral(":/icons/minus_active"),
                                tr("Delete the selected preset"));
    // icon() returns a copy, so the picture for the disabled state is added to that copy and the
    // copy is set back on the button.
    QIcon deleteIcon = deleteButton->icon();
    deleteIcon.addPixmap(QPixmap(QStringLiteral(":/icons/minus_disabled")), QIcon::Disabled, QIcon::Off);
    deleteButton->setIcon(deleteIcon);
    connect(m_scene, &SettingsScene::userSettingSelected, this, &SettingsWidget::enableDeleteButton);
    connect(m_scene, &SettingsScene::factorySettingSelected, this, &SettingsWidget::disableDeleteButton);
    SettingsManager* manager = m_scene->library();
    // The manager works out which setting is meant; the button carries no key. Enabling it solely
    // for user settings is what keeps factory ones out of reach here.
    connect(deleteButton, &QToolButton::clicked, manager, &SettingsManager::deleteSelectedSetting);
    QToolButton* newButton = headerButton(QStringLiteral(":/icons/plus_normal"), QStringLiteral(":/icons/plus_active"),
                                          tr("Create a new preset (%1)").arg(shortcut));
    // SaveCurrent is overloaded, and qOverload<> picks the form without arguments; the checked
    // flag that clicked() carries is dropped.
    connect(newButton, &QToolButton::clicked, manager, qOverload<>(&SettingsManager::SaveCurrent));
    connect(m_scene, &SettingsScene::pressHome, this, &SettingsWidget::onHomePressed);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    outer->addLayout(column);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(2);
    inner->addSpacing(2);
    column->addLayout(inner);
    auto* title = new QLabel(tr("Presets"));
    title->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("*"), 1, QString()));
    column->addSpacing(5);
    headerRow = new QHBoxLayout;
    headerRow->setSpacing(0);
    inner->addLayout(headerRow);
    column->addSpacing(5);
    auto* gapRow = new QHBoxLayout;
    gapRow->addSpacing(5);
    column->addLayout(gapRow);

    QToolButton* collapseButton =
        headerButton(QStringLiteral(":/icons/collapse-all-normal"), QStringLiteral(":/icons/collapse-all-active"),
                     tr("Collapse all preset categories"));
    // One click has two receivers: the scene folds the categories, while the panel's own
    // collapseAll() merely counts the use.
    connect(collapseButton, &QToolButton::clicked, m_scene, &SettingsScene::collapseAll);
    connect(collapseButton, &QToolButton::clicked, this, &SettingsWidget::collapseAll);

    auto columnButton = [](const QString& tip, const QString& normal, const QString& active) {
        QToolButton* button = headerButton(normal, active, tip);
        button->setAutoRaise(true);
        button->setCheckable(true);
        return button;
    };
    twoColumnsButton = columnButton(tr("Show thumbnails in two columns"), QStringLiteral(":/icons/two_columns_normal"),
                                    QStringLiteral(":/icons/two_columns_active"));
    threeColumnsButton =
        columnButton(tr("Show thumbnails in three columns"), QStringLiteral(":/icons/three_columns_normal"),
                     QStringLiteral(":/icons/three_columns_active"));
    namesOnlyButton = columnButton(tr("Show only settings name"), QStringLiteral(":/icons/text_columns_normal"),
                                   QStringLiteral(":/icons/text_columns_active"));
    connect(twoColumnsButton, &QToolButton::clicked, this, &SettingsWidget::onTwoCol);
    connect(threeColumnsButton, &QToolButton::clicked, this, &SettingsWidget::onThreeCol);
    connect(namesOnlyButton, &QToolButton::clicked, this, &SettingsWidget::onTextCol);

    // Restoring goes through the same slots as a click, and setColumnMode() touches the scene and
    // all three column buttons, so those must exist by now. Any stored value other than 1 or 3,
    // say 7, ends up as two columns and is written back as 2.
    const int mode = settings.value(QStringLiteral("PresetNumberColumns"), 2).toInt();
    if (mode == 1)
        onTextCol();
    else if (mode == 3)
        onThreeCol();
    else
        onTwoCol();
    // setColumnMode() counts a use on every call, including the restoring one just above, which
    // was no click; the counter is therefore removed.
    uiUsageCounters().remove(QStringLiteral("ToggleNumberColumns"));

    headerRow->addWidget(title);
    headerRow->addStretch();
    headerRow->addWidget(twoColumnsButton);
    headerRow->addSpacing(3);
    headerRow->addWidget(threeColumnsButton);
    headerRow->addSpacing(3);
    headerRow->addWidget(namesOnlyButton);
    headerRow->addSpacing(15);
    headerRow->addWidget(collapseButton);
    headerRow->addSpacing(15);
    headerRow->addWidget(deleteButton);
    headerRow->addWidget(newButton);

    auto* filterRow = new QHBoxLayout;
    inner->addLayout(filterRow);
    // The slot is handed over as a member pointer and connected to the action, not to the button.
    // The button takes its text and tooltip from that action.
    auto filterButton = [this](const QString& text, const QString& tip, void (SettingsScene::*slot)()) {
        auto* button = new QToolButton;
        auto* action = new QAction(text, this);
        action->setToolTip(tip);
        button->setDefaultAction(action);
        button->setCheckable(true);
        connect(action, &QAction::triggered, m_scene, slot);
        return button;
    };
    allButton = filterButton(tr("All"), tr("Show all presets, including user presets"), &SettingsScene::showAll);
    colorButton = filterButton(tr("Color"), tr("Show presets that emulate Color film"), &SettingsScene::showColor);
    // In action text a doubled ampersand stands for a literal one and the third marks the W as
    // mnemonic, so the label reads B&W.
    blackAndWhiteButton = filterButton(tr("B&&&W"), tr("Show presets that emulate Black & White film"),
                                       &SettingsScene::showBlackAndWhite);
    userButton = filterButton(tr("User"), tr("Show user presets"), &SettingsScene::showUser);
    favoriteButton = filterButton(tr("Favorite"), tr("Show presets that have been marked as favorites"),
                                  &SettingsScene::showFavorite);
    recentButton = filterButton(tr("Recent"), tr("Show recently used presets"), &SettingsScene::showRecent);

    searchButton = new QToolButton;
    searchButton->setIcon(
        twoModeIcon(QStringLiteral(":/icons/search.png"), QStringLiteral(":/icons/search-active.png")));
    searchButton->setAutoRaise(true);
    searchButton->setCheckable(true);
    connect(searchButton, &QToolButton::clicked, this, &SettingsWidget::onSearch);
    filterRow->addStretch();
    // The filters read as one segmented control: rounded at its two ends.
    const QList<QToolButton*> filters = {allButton,      colorButton, blackAndWhiteButton,
                                         favoriteButton, userButton,  recentButton};
    // The ends are found by position in the list, which also sets the order on screen. A button
    // added at either end thus takes over the rounded name, and the former end becomes a middle
    // one.
    for (QToolButton* button : filters)
        button->setObjectName(button == filters.first()  ? QStringLiteral("LeftTabTool")
                              : button == filters.last() ? QStringLiteral("RightTabTool")
                                                         : QStringLiteral("MiddleTabTool"));
    for (QToolButton* button : filters)
        filterRow->addWidget(button);
    filterRow->addWidget(searchButton);
    filterRow->addStretch();

    searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addStretch();
    searchRow->addWidget(searchField);
    searchRow->addStretch();
    inner->addLayout(searchRow);
    // Height 0 is the folded state, and onSearch() tests for exactly this value to decide whether
    // to open or close.
    searchField->setMaximumHeight(0);
    inner->addWidget(view);

    // Runs from the event loop, after construction has finished. With the panel as receiver, the
    // call is dropped if the panel is destroyed within those 100 ms.
    QTimer::singleShot(100, this, &SettingsWidget::recalculateLayout);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    resizeHandler = new ResizeHandler(this);
    resizeHandler->setCursor(Qt::SizeHorCursor);
    // The drag is handled in the panel's eventFilter(), because it changes the panel's width and
    // not that of the handle.
    resizeHandler->installEventFilter(this);
    outer->addWidget(resizeHandler);
    outer->setSpacing(0);
    resizeHandler->setFixedWidth(6);

    deleteButton->setAutoRaise(true);
    newButton->setAutoRaise(true);
    collapseButton->setAutoRaise(true);

    manager->SetSettingsScene(m_scene);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_scene, &SettingsScene::viewScrolled);
    connect(searchField, &QLineEdit::textChanged, m_scene, &SettingsScene::filterTextChanged);
    // Stays disabled until the scene reports a user setting through userSettingSelected().
    deleteButton->setEnabled(false);
    // Gives the scene a provisional width; resizeEvent() replaces it with the real one, less the
    // scroll bar.
    m_scene->setAvailableWidth(preferredWidth);
    readHoverPreviewPreference();
}

SettingsWidget::~SettingsWidget()
{
    QSettings settings;
    // Stores the width the panel really has, which a parent layout may have made different from
    // preferredWidth.
    settings.setValue(kGroup + QStringLiteral("/SettingsWidgetWidth"), width());
    // The scene outlives us and must not reach a dead panel.
    if (g_currentSettingsWidget == this)
        g_currentSettingsWidget = nullptr;
}

QSize SettingsWidget::sizeHint() const
{
    // A parent layout learns of a dragged width through this hint, after updateGeometry() has made
    // it ask again.
    return QSize(preferredWidth, sizeHintHeight);
}

SettingsScene* SettingsWidget::scene() const
{
    return m_scene;
}

void SettingsWidget::readHoverPreviewPreference()
{
    QSettings settings;
    // Read from the stored preference, on if never set. A later change of the preference takes
    // effect here once this is called again.
    hoverPreviewEnabled = settings.value(kGroup + QStringLiteral("/hoverWholePreviewEnabled"), true).toBool();
}

void SettingsWidget::setCurrentImage(std::shared_ptr<MediaItem> item)
{
    // A QGraphicsScene takes itself out of its views when destroyed, so the view's pointer tells
    // whether there is still a scene to ask.
    if (view->scene())
        m_scene->requestThumbnails(item);
}

void SettingsWidget::selectSetting(const QString& category, const QString& name, bool user)
{
    // An empty key means the library knows no such setting. The selection is then cleared, so that
    // the browser does not go on marking the previous one.
    const QString key = m_scene->library()->FindSettingKey(category, name, user);
    if (!key.isEmpty())
        m_scene->showSelection(key);
    else
        m_scene->clearSelection();
}

bool SettingsWidget::hoverPreviewShown() const
{
    return m_scene->hoverPreviewShown();
}

void SettingsWidget::endHoverPreview()
{
    m_scene->endHoverPreview();
}

void SettingsWidget::clearSelection()
{
    m_scene->clearSelection();
}

void SettingsWidget::selectNextSetting()
{
    m_scene->SelectNextSetting();
}

void SettingsWidget::selectPreviousSetting()
{
    m_scene->SelectPreviousSetting();
}

void SettingsWidget::recalculateLayout()
{
    if (m_scene)
        m_scene->layoutCategories();
}

void SettingsWidget::disableDeleteButton()
{
    deleteButton->setEnabled(false);
}

void SettingsWidget::enableDeleteButton()
{
    deleteButton->setEnabled(true);
}

void SettingsWidget::collapseAll()
{
    countUsage(QStringLiteral("CollapseAll"));
}

void SettingsWidget::setColumnMode(int mode)
{
    countUsage(QStringLiteral("ToggleNumberColumns"));
    // The scene calls below take no mode as argument, so the scene has to hold the new column
    // count before sizes and layout are computed. Thumbnails are requested after the layout, which
    // decides which of them are visible.
    m_scene->numberColumns = mode;
    m_scene->updateSelectionBorder();
    QSettings().setValue(kGroup + QStringLiteral("/PresetNumberColumns"), mode);
    m_scene->computeThumbnailSize();
    m_scene->layoutCategories();
    m_scene->requestVisibleThumbnails();
    m_scene->updateSelectionBorder();
    m_scene->revealCurrentSetting();
    m_scene->update();
    m_scene->updateSelectionBorder();
    // A click has already flipped the checkable button. Setting all three from the mode keeps
    // exactly one checked, even when the active one is clicked again.
    twoColumnsButton->setChecked(mode == 2);
    threeColumnsButton->setChecked(mode == 3);
    namesOnlyButton->setChecked(mode == 1);
}

void SettingsWidget::onTextCol()
{
    setColumnMode(1);
}

void SettingsWidget::onTwoCol()
{
    setColumnMode(2);
}

void SettingsWidget::onThreeCol()
{
    setColumnMode(3);
}

void SettingsWidget::onSearch()
{
    // Folds or unfolds the field by animating its maximum height, which the layout follows.
    auto* animation = new QPropertyAnimation(searchField, "maximumHeight", this);
    animation->setDuration(100);
    if (searchField->maximumHeight() == 0) {
        // A previous closing hid the field when its animation ended, so it must be shown again
        // before it can grow.
        searchField->show();
        searchRow->setContentsMargins(0, 0, 0, 2);
        animation->setStartValue(0);
        // The end value is a little above the minimum hint: a hint of 20 animates from 0 to 22.
        animation->setEndValue(searchField->minimumSizeHint().height() + 2);
        // Focus waits for the end of the animation, and the log line follows it, so whoever reads
        // the line can start typing. With the field as context, the handler is not run once the
        // field is gone.
        connect(animation, &QPropertyAnimation::finished, searchField, [this] {
            searchField->setFocus();
            qCDebug(lcPresetBrowser, "search field ready");
        });
        searchButton->setIcon(
            twoModeIcon(QStringLiteral(":/icons/search-active.png"), QStringLiteral(":/icons/search-active.png")));
        countUsage(QStringLiteral("searchBoxUsed"));
    } else {
        // Clearing the text sends textChanged() to the scene, so no filter remains in force behind
        // a hidden field.
        searchField->clear();
        searchRow->setContentsMargins(0, 0, 0, 0);
        animation->setStartValue(searchField->height());
        animation->setEndValue(0);
        connect(animation, &QPropertyAnimation::finished, searchField, [this] {
            // Hiding a focused field would leave the keys to whichever widget Qt picks next; they
            // are given to the view.
            searchField->hide();
            view->setFocus();
        });
        searchButton->setIcon(
            twoModeIcon(QStringLiteral(":/icons/search.png"), QStringLiteral(":/icons/search-active.png")));
    }
    // The animation frees itself when it ends; if the panel goes first, it is deleted as the
    // panel's child.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SettingsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Every path returns false: the events are watched, never swallowed, and the handle still
    // receives them.
    if (watched != resizeHandler || !m_scene)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Mouse tracking doubles as the mark of a running drag: set on press, tested on each move,
        // cleared on release.
        resizeHandler->setMouseTracking(true);
        // Global coordinates are needed because the handle moves with the panel's edge, which
        // would shift positions measured within it.
        m_pressCursorX = mouse->globalPos().x();
        m_pressWidth = width();
        // Notes the item at the cursor's height as the anchor for the coming resizes; the release
        // drops it again.
        m_scene->pickResizeAnchor(view->mapFromGlobal(mouse->globalPos()));
        countUsage(QStringLiteral("VisualBrowser-NewSize"));
        break;
    }
    case QEvent::MouseMove: {
        if (!resizeHandler->hasMouseTracking())
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Measured from the press, not from the last move, so rounding and clamping do not add up.
        // Pressed at x = 500 with a width of 320, a cursor at 560 asks for 380; at 460 it would be
        // 280, which is raised to 300.
        int newWidth = std::max(300, m_pressWidth + mouse->globalPos().x() - m_pressCursorX);
        bool resize = false;
        if (newWidth >= width()) {
            if (m_host) {
                // Growth is capped by what the host can spare: asked for 380 with 350 to spare,
                // the panel gets 350. Without a host it does not grow at all.
                newWidth = std::min(newWidth, m_host->spareWidth());
                resize = newWidth != width();
            }
        } else {
            // Shrinking is allowed while the panel is still wider than its layout's minimum.
            resize = width() > layout()->minimumSize().width();
        }
        if (resize) {
            // The geometry is set directly only if no parent layout manages the panel. Otherwise
            // the layout would override it, and the new preferredWidth reaches it through
            // updateGeometry() and sizeHint().
            if (!parentWidget() || parentWidget()->layout() == nullptr || parentWidget()->layout()->indexOf(this) < 0)
                setGeometry(x(), y(), newWidth, height());
            preferredWidth = newWidth;
            updateGeometry();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        resizeHandler->setMouseTracking(false);
        m_scene->resizeAnchorItem = nullptr;
        break;
    default: break;
    }
    return false;
}

void SettingsWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(25, 25, 25));
}

void SettingsWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_scene)
        return;
    // The scroll bar's own width is not laid out before the view is shown;
    // the style's extent is what it will be.
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    // The scroll bar's width is taken off whether or not the bar is showing, so its appearance
    // does not change the width given to the scene. A view 300 wide with a bar of 15 leaves 284.
    m_scene->setAvailableWidth(view->width() - scrollBar - 1);
}
