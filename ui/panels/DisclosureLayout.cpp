/*
 * Stacks a header row above an indented column of content widgets and records for each widget
 * whether it may be hidden.
 */
#include "ui/panels/DisclosureLayout.h"

#include <QHBoxLayout>
#include <QWidget>

DisclosureLayout::DisclosureLayout(int identifier)
    : identifier(identifier)
    , contentLayout(new QVBoxLayout)
{
    contentLayout->setContentsMargins(5, 5, 5, 0);
}

void DisclosureLayout::setHeaderLayout(QHBoxLayout* header)
{
    headerLayout = header;
    addLayout(headerLayout);
    addLayout(contentLayout);
}

void DisclosureLayout::AddWidget(QWidget* widget, bool always)
{
    contentLayout->addWidget(widget);
    // Grows in step with widgets, so one index serves both lists.
    alwaysVisible.append(always);
    widgets.append(widget);
    if (!open && !always)
        widget->hide();
}
