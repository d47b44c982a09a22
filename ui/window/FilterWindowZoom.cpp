// The effect window's view of the image: the navigator with its zoom
// buttons and levels, zoom, the before view and the split modes.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/window/ThumbnailWidget.h"

#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/InterfaceFont.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

using namespace FilterWindowPrivate;

// Builds the thumbnail, the header buttons and the hidden level button, and returns the section
// without a parent for the caller to place. The main scene, the main widget, the zoom action group
// and the fit and 1:1 actions are used without a check, so they must exist before the call.
VxRollUpControl* FilterWindow::createNavigatorSection()
{
    m_navigator = new ThumbnailWidget(controlWidth());
    m_navigator->setObjectName(QStringLiteral("Thumbnail"));
    m_navigator->setToolTip(tr("Movable box shows how much of your image is visible in the preview window"));
    MainScene* scene = mainScene();
    connect(scene, &MainScene::currentImageChanged, m_navigator, &ThumbnailWidget::currentImageChanged);
    connect(scene, &MainScene::StepZoom, this, &FilterWindow::ZoomStepped);
    RollUpOptions options;
    options.expandedByDefault = true;
    options.frameObjectName = QStringLiteral("RollUpFrameStyleDarker");
    options.hasResetButton = false;
    auto* section = new VxRollUpControl(tr("Navigator"), QStringLiteral("Navigator"), nullptr, options);
    section->setMinimumWidth(int(rightPaneWidth() + 0.75 * paneMargin()));
    const int unit = 5 * averageCharWidth();
    // Each button as wide as its own text and a margin of Latin letters: the
    // font's average character counts full-width glyphs in Japanese, and
    // buttons measured by it covered the section's title.
    const int margin = QFontMetrics(InterfaceFont::font(4)).horizontalAdvance(QStringLiteral("nnnnn")) / 2;
    auto headerButton = [](QAction* action) {
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setObjectName(QStringLiteral("NavigatorZoomButton"));
        return button;
    };
    // A plugin session gets no grid button, and the code below and in ZoomStepped tests
    // m_gridAction for null to allow for that.
    if (hostKind() != IHostAdapter::PluginSession) {
        m_gridAction = new QAction(tr("Grid"), this);
        connect(m_gridAction, &QAction::triggered, m_mainWidget->view(), &MainView::ZoomGrid);
        QToolButton* grid = headerButton(m_gridAction);
        grid->setFixedWidth(labelColumnWidth({tr("Grid")}) + margin);
        m_gridAction->setToolTip(tr("Show images in a grid view"));
        m_gridAction->setCheckable(true);
        m_gridAction->setChecked(true);
        m_zoomActionGroup->addAction(m_gridAction);
        section->AddToolBarWidget(grid);
    }
    // The group starts with one checked action: the grid where there is one, otherwise fit.
    m_zoomFitAction->setChecked(m_gridAction == nullptr);
    QToolButton* fit = headerButton(m_zoomFitAction);
    fit->setFixedWidth(labelColumnWidth({m_zoomFitAction->text()}) + margin);
    section->AddToolBarWidget(fit);
    QToolButton* one = headerButton(m_zoomOneToOneAction);
    one->setFixedWidth(labelColumnWidth({m_zoomOneToOneAction->text()}) + margin);
    section->AddToolBarWidget(one);
    // The header tool bar is laid out before these buttons exist: let it
    // keep room for all of them instead of folding them into its menu.
    if (auto* header = qobject_cast<QToolBar*>(one->parentWidget()))
        header->setMinimumWidth(header->sizeHint().width());

    // The zoom-level chooser: built for the Z toggle's remembered level.
    const double choice = WindowSettings().value(QLatin1String(Preferences::kZoomChoice), 0.5).toDouble();
    auto* zoomMenu = new QMenu(tr("Zoom"), this);
    connect(zoomMenu, &QMenu::triggered, this, QOverload<QAction*>::of(&FilterWindow::newZoomChosen));
    // Each label goes with the factor handed to the view, so 1:16 is 1 / 16 = 0.0625. 1:1 is left
    // out because it has its own header button.
    const std::pair<const char*, double> levels[] = {{"1:16", 0.0625}, {"1:8", 0.125}, {"1:4", 0.25}, {"1:2", 0.5},
                                                     {"2:1", 2},       {"3:1", 3},     {"4:1", 4},    {"8:1", 8},
                                                     {"11:1", 11},     {"16:1", 16}};
    QAction* chosen = nullptr;
    for (const auto& level : levels) {
        QAction* a = zoomMenu->addAction(QLatin1String(level.first));
        a->setData(level.second);
        a->setCheckable(true);
        m_zoomActionGroup->addAction(a);
        // The stored factor is a floating-point number, so it is matched within a tolerance.
        if (std::abs(level.second - choice) < 1e-7)
            chosen = a;
    }
    // Index 3 is 1:2, the same level as the preference's default of 0.5. It is used when the
    // stored factor is not in the table; a level inserted before it would shift this fallback.
    if (!chosen)
        chosen = zoomMenu->actions().at(3);
    m_zoomButton = new QToolButton(this);
    m_zoomButton->setObjectName(QStringLiteral("NavigatorZoomButton"));
    m_zoomButton->setFixedWidth(unit + 3);
    // The button gets an action of its own with a copy of the chosen entry's text and factor, so
    // newZoomChosen can relabel the button without renaming a menu entry.
    auto* level = new QAction(chosen->text(), this);
    level->setData(chosen->data());
    level->setCheckable(true);
    m_zoomActionGroup->addAction(level);
    connect(level, &QAction::triggered, this, &FilterWindow::ZoomMenuButtonClicked);
    m_zoomButton->setDefaultAction(level);
    // Even while hidden, the button's default action holds the level that toggleZoom goes back to.
    m_zoomButton->hide();

    m_navigator->setContentsMargins(0, 0, 0, 0);
    section->AddWidgetCentered(m_navigator);
    return section;
}

// ---------------------------------------------------------------- zoom

void FilterWindow::ZoomOneToOneInView()
{
    // Tells toggleZoom to return to 1:1 instead of the chosen level. The view itself is not zoomed
    // here.
    m_lastZoomKind = ZoomOneToOne;
    m_zoomOneToOneAction->setChecked(true);
}

// Only moves the check mark. m_lastZoomKind stays as it is, so the toggle still knows which zoom
// to leave fit for.
void FilterWindow::ZoomFitInView(double)
{
    m_zoomFitAction->setChecked(true);
}

// Brings the check marks in line with a zoom reached by stepping. With the button at 1:2, a step
// to 0.5 checks the button's action, a step to 1 checks 1:1, and a step to 0.7 leaves all of them
// unchecked.
void FilterWindow::ZoomStepped(double new_zoom)
{
    // An exclusive group keeps one checked: leave it for a moment.
    m_zoomActionGroup->setExclusive(false);
    m_zoomFitAction->setChecked(false);
    m_zoomOneToOneAction->setChecked(false);
    if (m_gridAction)
        m_gridAction->setChecked(false);
    QAction* level = m_zoomButton ? m_zoomButton->defaultAction() : nullptr;
    if (level) {
        level->setChecked(false);
        if (std::abs(1 - new_zoom) < 1e-7)
            m_zoomOneToOneAction->setChecked(true);
        else if (std::abs(level->data().toDouble() - new_zoom) < 1e-7)
            level->setChecked(true);
    }
    m_zoomActionGroup->setExclusive(true);
}

// Applies a level picked in the menu or repeated through the button. Picking 1:4 sets the view to
// 0.25, relabels the button, stores 0.25 for the next createNavigatorSection and makes the toggle
// return to 0.25.
void FilterWindow::newZoomChosen(QAction* action)
{
    if (!action)
        return;
    countUiUsage(QStringLiteral("ZoomLevelChanged"));
    if (m_mainWidget)
        m_mainWidget->view()->setZoomLevel(action->data().toDouble());
    if (QAction* level = m_zoomButton ? m_zoomButton->defaultAction() : nullptr) {
        // ZoomMenuButtonClicked and toggleZoom pass the button's own action, which already carries
        // the level.
        if (level != action) {
            level->setText(action->text());
            level->setData(action->data());
        }
        // In the exclusive group this takes the check mark from the menu entry and gives it to the
        // button's action.
        level->setChecked(true);
    }
    // Stored in the window's group, so the level is shared by the filters.
    WindowSettings().setValue(QLatin1String(Preferences::kZoomChoice), action->data().toDouble());
    m_lastZoomKind = ZoomChosenLevel;
}

void FilterWindow::ZoomMenuButtonClicked(bool)
{
    if (m_zoomButton)
        newZoomChosen(m_zoomButton->defaultAction());
}

// Switches between fit and the last zoom, where m_lastZoomKind selects 1:1 or the chosen level.
// m_zoomedToFit records which side the toggle is on.
void FilterWindow::toggleZoom()
{
    MainView* view = m_mainWidget ? m_mainWidget->view() : nullptr;
    if (m_zoomedToFit) {
        if (m_lastZoomKind == ZoomOneToOne) {
            if (view)
                view->ZoomOneToOne();
            m_zoomOneToOneAction->setChecked(true);
        } else if (m_zoomButton && m_zoomButton->defaultAction()) {
            // Sets the view, the check mark and the preference in one go; it also counts as a
            // level change in the usage numbers.
            newZoomChosen(m_zoomButton->defaultAction());
        }
        m_zoomedToFit = false;
    } else {
        if (view)
            view->ZoomFit();
        m_zoomFitAction->setChecked(true);
        m_zoomedToFit = true;
    }
}

// ---------------------------------------------------------------- before/after and split

void FilterWindow::showOriginal(bool on)
{
    if (m_mainWidget)
        m_mainWidget->view()->showOriginal(on);
    // Controls drawn in the preview are updated after the view has switched, for both press and
    // release.
    ManageinPreviewControlVisibility();
}

void FilterWindow::originalPressed()
{
    // Counted on the press only, so holding and releasing the button is one use.
    countUiUsage(QStringLiteral("OriginalPressed"));
    showOriginal(true);
}

void FilterWindow::originalReleased()
{
    showOriginal(false);
}

// Serves the split actions as a slot and restoreState as a plain call. When the sender is not one
// of the split actions, m_splitMode is applied as it stands.
void FilterWindow::HandleSplitModeChange()
{
    auto* action = qobject_cast<QAction*>(sender());
    for (int mode = NO_SPLIT; mode < kSplitModeCount; ++mode)
        if (action && action == m_splitModeActions[mode])
            m_splitMode = mode;
    MainScene* scene = mainScene();
    // The mode may come from the preferences and be out of range. A stored 99 is shown as no split
    // and is not counted; without this, it would index past the ends of the icon, text and event
    // tables.
    const bool known = m_splitMode >= NO_SPLIT && m_splitMode < kSplitModeCount;
    const int shown = known ? m_splitMode : NO_SPLIT;
    if (scene)
        scene->setSplitMode(shown);
    if (known)
        countUiUsage(QLatin1String(kSplitEvents[shown]));
    if (m_splitModeButton) {
        m_splitModeButton->setIcon(QIcon(QPixmap(QLatin1String(kSplitIcons[shown]))));
        m_splitModeButton->setToolTip(tr(kSplitTexts[shown]));
    }
}
