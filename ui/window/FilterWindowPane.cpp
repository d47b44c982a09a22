// The control pane of the effect window: its layout, its widths, the
// placing of parameter controls in sections and group boxes, and scrolling
// an opened section into view.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/controls/ParameterControl.h"
#include "ui/panels/SectionRules.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/window/ControlLayoutWidget.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/InterfaceFont.h"

#include <QGraphicsItem>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace FilterWindowPrivate;

// Builds the control pane and fills it with roll-up sections, group boxes and parameter controls.
// Roll-ups and controls pass through registerControl(), which files them under their parameter
// keys and connects their value changes to the window and, if there is one, the scene.
// buildControlLayout() has to run before addRollUp(), which places its section in the layout
// created there. The widths grow with the average character width, and a section that is opened is
// scrolled into view.
void FilterWindow::buildControlLayout()
{
    m_controlLayout = new ControlLayoutWidget(controlLayoutMode());
    m_controlLayout->setMinimumWidth(rightPaneWidth() + paneMargin());
    m_controlLayout->setObjectName(QStringLiteral("settingsPane"));
    m_controlLayout->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QGroupBox"), 2, QString()));
    // The window's rule matches every widget, but a sheet set on the pane itself wins over its
    // ancestor's, so group boxes in the pane keep the size given just above.
    setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("*"), 4, QString()));
    m_controlLayout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_controlLayout, &ControlLayoutWidget::currentChanged, this, &FilterWindow::currentTabChanged);
}

void FilterWindow::currentTabChanged()
{
    ManageinPreviewControlVisibility();
}

// ---------------------------------------------------------------- widths

int FilterWindow::paneMargin() const
{
    return 2 * averageCharWidth();
}

int FilterWindow::rightPaneWidth() const
{
    // With an average character width of 7 this gives 21 * 7 + 280 = 427, and buildControlLayout()
    // adds a margin of 14 for a pane at least 441 wide.
    return 21 * averageCharWidth() + 280;
}

int FilterWindow::labelColumnWidth(const QStringList& texts)
{
    const QFontMetrics metrics(InterfaceFont::font(4));
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // Adds 15 percent of slack and drops the fraction: a scaled width of 90 gives 103.5 and so
    // 103. An empty list gives 0.
    return int(scaledForDpi(widest) * 1.15);
}

bool FilterWindow::isScriptlessPluginRun() const
{
    BaseGraphicsApplication* app = application();
    IHostAdapter* adapter = app ? app->hostAdapter() : nullptr;
    return adapter && adapter->hostKind() == IHostAdapter::PluginSession && !adapter->hasScriptParameters();
}

// ---------------------------------------------------------------- controls

void FilterWindow::registerControl(ParameterControl* control, bool replace)
{
    // Register a control only once: a second call would list it twice under each key and double
    // its connections, so each change would be handled twice.
    const QVector<int> keys = control->GetKeys();
    for (int key : keys)
        m_controlListsByKey[key].append(control);
    connect(control, &ParameterControl::ValueChanged, this, &FilterWindow::OnUIParameterChanged);
    // The scene is looked up now, so a control registered before there is a scene is not connected
    // to it later by this function.
    if (MainScene* scene = mainScene())
        connect(control, &ParameterControl::ValueChanged, scene, &MainScene::OnUIParameterChanged);
    // Only some control classes have this signal. The meta-object is asked first because a
    // string-based connect to a missing signal fails at run time with a warning.
    if (control->metaObject()->indexOfSignal("AddUndoStep()") >= 0)
        connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
    for (int key : keys) {
        // With replace set, the new control takes over the entry found for the key, while
        // m_controlListsByKey above still holds both the old and the new one.
        if (replace) {
            auto it = m_controlsByKey.find(key);
            if (it != m_controlsByKey.end())
                it.value() = control;
            else
                m_controlsByKey.insert(key, control);
        } else {
            m_controlsByKey.insert(key, control);
        }
    }
}

VxRollUpControl* FilterWindow::addRollUp(const QString& title, const QString& analyticsName,
                                         const RollUpOptions& options)
{
    auto* rollUp = new VxRollUpControl(title, analyticsName, m_controlLayout, options);
    rollUp->setObjectName(QStringLiteral("effectFrame")); // the theme draws effect sections by it
    rollUp->AddSpacing(7);
    m_controlLayout->sectionLayout()->addWidget(rollUp, 0, Qt::AlignRight);
    // Equal minimum and maximum pin the width, so long titles or wide content cannot stretch the
    // section.
    rollUp->setMinimumWidth(rightPaneWidth());
    rollUp->setMaximumWidth(rightPaneWidth());
    connect(rollUp, &VxRollUpControl::VisibilityToggled, this, &FilterWindow::RollUpToggled);
    connect(rollUp, &VxRollUpControl::ResetWasPressed, this, &FilterWindow::ResetWasPressed);
    registerControl(rollUp, true);
    return rollUp;
}

ParameterControl* FilterWindow::addToRollUp(ParameterControl* control, VxRollUpControl* rollUp, bool replace)
{
    registerControl(control, replace);
    control->setMinimumWidth(controlWidth());
    control->setMaximumWidth(controlWidth());
    rollUp->AddWidget(control);
    return control;
}

ParameterControl* FilterWindow::addToBox(ParameterControl* control, QWidget* box, bool replace)
{
    registerControl(control, replace);
    // The box must already have a layout; addGroupBox() provides one.
    box->layout()->addWidget(control);
    return control;
}

ParameterControl* FilterWindow::addInPreviewControl(ParameterControl* control, QGraphicsItem* item, QWidget* parent)
{
    registerControl(control, true);
    parent->layout()->addWidget(control);
    if (MainScene* scene = mainScene())
        scene->overlayItems.append(item);
    return control;
}

QGroupBox* FilterWindow::addGroupBox(const QString& title, VxRollUpControl* rollUp)
{
    // A line is drawn only between neighbouring boxes: the first box gets none, a second one right
    // after it does.
    if (endsWithGroupBox(rollUp))
        rollUp->AddWidget(makeSeparatorLine());
    auto* box = new QGroupBox(title);
    box->setMinimumWidth(controlWidth());
    box->setMaximumWidth(controlWidth());
    rollUp->AddWidget(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(3);
    return box;
}

void FilterWindow::RollUpToggled(bool visible, VxRollUpControl* rollUp)
{
    if (!visible || !rollUp || !m_controlLayout)
        return;
    QScrollArea* area = m_controlLayout->m_scrollArea;
    // Scrolling makes sense only in column mode, with a scroll area that has content.
    if (!m_controlLayout->isColumn() || !area || !area->widget())
        return;
    // The content has just been shown: place it before asking where it is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    area->ensureWidgetVisible(rollUp->ContentFrame(), 50, 50);
    // Bringing the content into view can push the section's title out above. With the title at 300
    // and the view scrolled to 420, the view goes back to 300; a title at 450 is left alone.
    const int top = rollUp->mapTo(area->widget(), QPoint(0, 0)).y();
    if (top < area->verticalScrollBar()->value())
        area->verticalScrollBar()->setValue(top);
}

int FilterWindow::presetPaneSpareWidth() const
{
    // What is left beside the control pane, never negative. With a character width of 7, a window
    // 1000 wide leaves 999 - 427 - 149 = 423, and one 500 wide gives 0 instead of -76.
    return std::max(0, (width() - 1) - rightPaneWidth() - 149);
}
