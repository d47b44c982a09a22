/*
 * Builds the control pane in one of two forms and leaves the members of the other form null, so
 * code using the tabs or the section layout must know the mode. In the column forms pinned widgets
 * sit above a scroll area whose content holds the sections. The tab form passes its page changes
 * on through currentTabChanged. The scroll area also filters wheel events, so that sideways travel
 * does not move the column.
 */
#include "ui/window/ControlLayoutWidget.h"

#include "library/exchange/InterfaceFont.h"

#include <QFrame>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

void TabWidget::wheelEvent(QWheelEvent* event)
{
    const bool horizontal = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
    // A delta of (120, 30) counts as horizontal, while (30, 120) and a tie such as (60, 60) scroll
    // as usual. Ignoring the event lets Qt offer it to the parent widget.
    if (horizontal && !m_horizontalWheel) {
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

ControlLayoutWidget::ControlLayoutWidget(Mode mode)
    : m_mode(mode)
{
    if (isColumn()) {
        setObjectName(QStringLiteral("rightSidePane"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->setSizeConstraint(QLayout::SetNoConstraint);
        // The scroll area fills its widget's background from the palette;
        // the style sheet darkens it by this name.
        auto* content = new QFrame;
        content->setObjectName(QStringLiteral("rightScrollWidget"));
        m_sectionLayout = new QVBoxLayout(content);
        // The content stays at the size its sections ask for, so added or unfolded sections
        // lengthen the scroll range instead of being squeezed.
        m_sectionLayout->setSizeConstraint(QLayout::SetFixedSize);
        m_sectionLayout->setContentsMargins(0, 0, 0, 0);
        m_sectionLayout->setSpacing(0);
        m_scrollArea = new TabWidget;
        m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPalette palette = m_scrollArea->viewport()->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::Window, QBrush(Qt::NoBrush));
        m_scrollArea->viewport()->setPalette(palette);
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->setWidgetResizable(true);
        m_scrollArea->m_horizontalWheel = false;
        m_scrollArea->setWidget(content);
        outer->addWidget(m_scrollArea);
        return;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new ButtonTabWidget;
    m_tabs->setContentsMargins(0, 0, 0, 0);
    m_tabs->setObjectName(QStringLiteral("parameterPane"));
    m_tabs->tabBar()->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QTabBar"), 2, QString()));
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_tabs->tabBar()->setObjectName(QStringLiteral("rightSidePane"));
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ControlLayoutWidget::currentTabChanged);
}

QWidget* ControlLayoutWidget::addPinnedWidget(QWidget* widget)
{
    if (!isColumn())
        return widget;
    // Inserting at the count keeps pinned widgets in call order, the first at index 0 and the
    // second at 1, ahead of the scroll area.
    static_cast<QVBoxLayout*>(layout())->insertWidget(m_pinnedCount, widget, 0, Qt::AlignTop);
    ++m_pinnedCount;
    return widget;
}
