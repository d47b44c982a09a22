/*
 * Lets a pane either sit in the window's layout or float over the window and hide when the pointer
 * stays away. dock() and unDock() move the payload between this widget's layout and the window,
 * and both do nothing but set the tool tip if the state already matches. While floating, the event
 * filter brings the payload up on a hover over the handle, and hideTimer polls the pointer and
 * hides it after a second of absence. A fading pane goes through the opacity animation, whose end
 * does the actual hiding. The docked state is stored under a key made from the object name.
 */
#include "ui/window/PaneAutoHide.h"

#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "library/presets/TooltipText.h"

#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSettings>
#include <QToolButton>

PaneAutoHide::PaneAutoHide(QWidget* parentWindow, int side_, QWidget* payload_, const QString& name, bool fades_)
    : QWidget(parentWindow)
    , payload(payload_)
    , window(parentWindow)
    , side(side_)
    , fades(fades_)
{
    // Must come before the preference is read or written, because preferenceKey() contains the
    // object name.
    setObjectName(name);
    layout = new QBoxLayout(side == Bottom ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    handle = new QToolButton(this);
    handle->setObjectName(QStringLiteral("CollapsiblePaneButton"));
    handle->installEventFilter(this);
    // Without tracking, move events would arrive only with a button held, and hovering would not
    // bring up the pane.
    handle->setAttribute(Qt::WA_MouseTracking);
    QPalette own = palette();
    own.setBrush(QPalette::Window, QBrush(Qt::black));
    setPalette(own);
    setAutoFillBackground(true);
    QPalette handlePalette = own;
    handlePalette.setBrush(QPalette::Window, QBrush(Qt::blue));
    handle->setPalette(handlePalette);
    handle->setAutoFillBackground(true);
    handle->setStyleSheet(QStringLiteral("QToolButton{background-color:rgba(0, 0, 0, 255)}"));
    handle->setAutoRaise(true);
    if (side == Bottom) {
        handle->setFixedHeight(20);
        handle->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    } else {
        handle->setFixedWidth(20);
        handle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    }
    layout->addWidget(handle);

    payload->installEventFilter(this);
    payload->hide();
    // dock() acts only on an undocked pane, so the state starts as false; the floating branch
    // below sets it to true for the same reason before unDock().
    docked = false;
    hideTimer.setInterval(100);
    connect(&hideTimer, &QTimer::timeout, this, &PaneAutoHide::onTimeOut);
    connect(handle, &QToolButton::pressed, this, &PaneAutoHide::toggleDock);
    if (fades) {
        opacityEffect = new QGraphicsOpacityEffect(payload);
        opacityEffect->setOpacity(0);
        payload->setGraphicsEffect(opacityEffect);
        opacityAnimation = new QPropertyAnimation(opacityEffect, "opacity", this);
        connect(opacityAnimation, &QPropertyAnimation::finished, this, &PaneAutoHide::opacityAnimationFinished);
    }

    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    const bool startDocked = settings.value(preferenceKey(), true).toBool();
    settings.endGroup();
    if (startDocked) {
        payload->show();
        dock();
        uiStateValues()[name] = QStringLiteral("Docked");
    } else {
        payload->hide();
        docked = true;
        unDock();
        uiStateValues()[name] = QStringLiteral("Floating");
    }
    // unDock() suppresses hovering, but at start there was no click on the handle, so the first
    // hover should already work.
    hoverSuppressed = false;
}

QString PaneAutoHide::preferenceKey() const
{
    return QStringLiteral("PaneAutoHide-%1").arg(objectName());
}

void PaneAutoHide::writePreference(bool value)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(preferenceKey(), value);
}

void PaneAutoHide::setHandleIcon(bool dockedState)
{
    // Docked, a side pane's arrow points towards its edge; floating, back in.
    static const char* const arrows[4][2] = {
        {":/icons/L-Arrow-Side-Passive", ":/icons/L-Arrow-Side-Hover"},
        {":/icons/R-Arrow-Side-Passive", ":/icons/R-Arrow-Side-Hover"},
        {":/icons/D-Arrow-Side-Passive", ":/icons/D-Arrow-Side-Hover"},
        {":/icons/U-Arrow-Side-Passive", ":/icons/U-Arrow-Side-Hover"},
    };
    int arrow = 0;
    if (side == Bottom)
        arrow = dockedState ? 2 : 3;
    else
        arrow = (side == Left) == dockedState ? 0 : 1;
    // For side panes the test above picks the left arrow for a docked left or a floating right
    // pane, and the right arrow for the other two.
    QIcon icon;
    icon.addPixmap(QPixmap(QLatin1String(arrows[arrow][0])), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap(QLatin1String(arrows[arrow][1])), QIcon::Active, QIcon::Off);
    handle->setIcon(icon);
    handle->setProperty("arrowIcon", QLatin1String(arrows[arrow][0]));
}

QRect PaneAutoHide::floatingGeometry() const
{
    // The floating payload is a child of the window while the handle is a child of this widget, so
    // positions are mapped through global coordinates. A right pane whose handle starts at x = 980
    // with a hint 300 wide is placed at x = 680; a bottom pane sits above its handle and takes the
    // handle's width.
    const QSize hint = payload->sizeHint();
    if (side == Left) {
        const QPoint p = window->mapFromGlobal(handle->mapToGlobal(QPoint(handle->width(), 0)));
        return QRect(p.x(), p.y(), hint.width(), handle->height());
    }
    const QPoint p = window->mapFromGlobal(handle->mapToGlobal(QPoint(0, 0)));
    if (side == Right)
        return QRect(p.x() - hint.width(), p.y(), hint.width(), handle->height());
    return QRect(p.x(), p.y() - hint.height(), handle->width(), hint.height());
}

void PaneAutoHide::placePayload()
{
    payload->setGeometry(floatingGeometry());
}

void PaneAutoHide::fadeTo(double opacity)
{
    if (!fades)
        return;
    // A fade in progress is stopped and the new one starts from the opacity reached, so reversing
    // direction does not jump.
    opacityAnimation->stop();
    opacityAnimation->setDuration(500);
    opacityAnimation->setStartValue(opacityEffect->opacity());
    opacityAnimation->setEndValue(opacity);
    opacityAnimation->setEasingCurve(QEasingCurve::OutQuad);
    opacityAnimation->start();
}

void PaneAutoHide::unDock()
{
    if (docked) {
        setHandleIcon(false);
        layout->removeWidget(payload);
        handle->show();
        // Taking the payload out of the layout does not change its parent; it has to become a
        // child of the window to lie over the preview instead of being clipped to this narrow
        // widget.
        payload->setParent(window);
        payload->hide();
        // The pointer is still on the handle after the click, and its next move would bring the
        // pane straight back. Entering or leaving this widget lifts the block.
        hoverSuppressed = true;
        updateGeometry();
        placePayload();
        docked = false;
        hideTimer.start();
        idleClock.restart();
        fadeTo(0.5);
        writePreference(false);
    }
    handle->setToolTip(
        wrapToolTipText(tr("Click to dock the pane. This will make the controls visible all the time.")));
}

void PaneAutoHide::dock()
{
    if (!docked) {
        // The handle stays at the outer edge: a left pane has it before the payload, right and
        // bottom panes after it. Adding to the layout also makes the payload a child of this
        // widget again.
        if (side == Left)
            layout->addWidget(payload);
        else
            layout->insertWidget(0, payload);
        setHandleIcon(true);
        docked = true;
        // A docked pane must not be hidden by the idle check.
        hideTimer.stop();
        payload->show();
        fadeTo(1.0);
        writePreference(true);
    }
    handle->setToolTip(
        wrapToolTipText(tr("Click to un-dock the pane. This will make the central preview bigger. "
                           "You can bring back the pane by hovering the mouse pointer over this area.")));
}

void PaneAutoHide::autoResizePayload()
{
    // A floating bottom pane takes its height from the size hint and has to be placed again when
    // that changes; when docked, the layout does this.
    if (side == Bottom && !docked)
        placePayload();
}

void PaneAutoHide::showFloating()
{
    fadeTo(0.5);
    // Raised above its siblings in the window, which would otherwise cover it.
    payload->raise();
    payload->show();
    hideTimer.start();
    idleClock.restart();
}

void PaneAutoHide::showPane()
{
    if (!docked)
        showFloating();
    // An explicit request to show the pane also ends the block on hovering.
    hoverSuppressed = false;
}

void PaneAutoHide::hidePane()
{
    if (docked)
        return;
    // When fading, the payload stays visible until opacityAnimationFinished() hides it at opacity
    // 0.
    if (fades)
        fadeTo(0);
    else
        payload->hide();
    hideTimer.stop();
}

void PaneAutoHide::onTimeOut()
{
    // The pointer is polled because the payload's child widgets can take mouse events that the
    // filter on the payload never sees. Each 100 ms tick with the pointer over the handle or the
    // visible payload restarts the clock, so hiding begins a little over a second after it leaves.
    const QPoint global = QCursor::pos();
    if (handle->rect().contains(handle->mapFromGlobal(global)) ||
        (payload->isVisible() && payload->rect().contains(payload->mapFromGlobal(global))))
        idleClock.restart();
    if (idleClock.elapsed() > 1000) {
        hideTimer.stop();
        if (docked)
            return;
        if (fades)
            fadeTo(0);
        else
            payload->hide();
    }
}

void PaneAutoHide::toggleDock()
{
    countUiUsage(QStringLiteral("%1 Toggled").arg(objectName()));
    if (docked) {
        unDock();
    } else {
        // Cleared only on the way to docked, since unDock() sets the block on purpose.
        hoverSuppressed = false;
        dock();
    }
}

void PaneAutoHide::opacityAnimationFinished()
{
    // Fades to 0.5 and 1.0 end here too and must leave the payload visible.
    if (opacityEffect && opacityEffect->opacity() == 0.0)
        payload->hide();
}

bool PaneAutoHide::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    // Only a hidden payload reacts, so moving along the handle counts one showing and does not
    // restart the fade.
    if (watched == handle && mouse && !payload->isVisible() && !hoverSuppressed) {
        countUiUsage(QStringLiteral("%1 Shown").arg(objectName()));
        if (!docked)
            showFloating();
    } else if (watched == payload && type == QEvent::Resize) {
        // A payload that changed its size makes the layout around this widget arrange itself
        // again.
        if (parentWidget() && parentWidget()->layout())
            parentWidget()->layout()->update();
    } else if (watched == payload && mouse && !docked) {
        idleClock.restart();
    }
    // Nothing is consumed, so the handle still receives the press that toggles docking.
    return false;
}

void PaneAutoHide::enterEvent(QEvent* event)
{
    hoverSuppressed = false;
    QWidget::enterEvent(event);
}

void PaneAutoHide::leaveEvent(QEvent* event)
{
    hoverSuppressed = false;
    QWidget::leaveEvent(event);
}

void PaneAutoHide::moveEvent(QMoveEvent* event)
{
    // The floating payload is not in this widget's layout, so it does not follow the handle by
    // itself. Resizing needs the same step.
    if (!docked)
        placePayload();
    QWidget::moveEvent(event);
}

void PaneAutoHide::resizeEvent(QResizeEvent* event)
{
    if (!docked)
        placePayload();
    QWidget::resizeEvent(event);
}
