#include "ui/window/CenterPickButton.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

QIcon CenterPickButton::idleIcon()
{
    QIcon icon(QStringLiteral(":/icons/vignette_center.png"));
    icon.addFile(QStringLiteral(":/icons/vignette_hover.png"), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/vignette_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

CenterPickButton::CenterPickButton()
    : m_idleIcon(idleIcon())
{
}

CenterPickButton::~CenterPickButton()
{
    // A button destroyed during a pick must not leave the cursor or the
    // application-wide filter behind.
    if (m_picking) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

void CenterPickButton::GetPosition()
{
    if (m_picking)
        return;
    emit ChangeShowOriginal(true);
    m_picking = true;
    setIcon(QIcon(QStringLiteral(":/icons/vignette_reset.png")));
    QApplication::setOverrideCursor(Qt::CrossCursor);
    // The value before the pick, taken before the preview moves it, so a pick
    // that ends nowhere useful can put it back.
    emit SaveLastValue();
    emit resetToDefaultPosition(false);
    qApp->installEventFilter(this);
}

void CenterPickButton::endPick()
{
    qApp->removeEventFilter(this);
    m_picking = false;
    setIcon(m_idleIcon);
    QApplication::restoreOverrideCursor();
    emit ChangeShowOriginal(false);
}

bool CenterPickButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_picking)
        return false;
    // Mouse events reach the filter twice: for the native window first and
    // then for the widget under the pointer. Only the widget's copy says
    // where the pointer is, so the window's copy passes on.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        if (watched == this)
            emit resetToDefaultPosition(false);
        else
            emit positionSelected(global, false);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::MouseButtonRelease: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        endPick();
        QWidget* under = QApplication::widgetAt(global);
        // The preview's widget under the pointer is its view's viewport.
        auto* view = under ? qobject_cast<QGraphicsView*>(under->parentWidget()) : nullptr;
        if (view && m_previewView && view != m_previewView())
            view = nullptr;
        if (under == this || (!under && watched == this))
            emit resetToDefaultPosition(true);
        else if (view)
            emit positionSelected(global, true);
        else
            emit RestoreLastValue();
        return true;
    }
    default: return false;
    }
}
