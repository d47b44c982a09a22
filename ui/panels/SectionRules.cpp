/*
 * Builds the rule lines between sections and decides from a section's last layout item whether a
 * line is needed.
 */
#include "ui/panels/SectionRules.h"

#include "ui/panels/VxRollUpControl.h"

#include <QFrame>
#include <QString>
#include <QVBoxLayout>

QFrame* makeRuleLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("hrLine"));
    return line;
}

QWidget* makeSeparatorLine()
{
    auto* separator = new QWidget;
    auto* layout = new QVBoxLayout(separator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeRuleLine(separator));
    layout->addSpacing(7);
    return separator;
}

bool endsWithGroupBox(VxRollUpControl* rollUp)
{
    QVBoxLayout* content = rollUp->ContentLayout();
    if (content->count() == 0)
        return false;
    // An item whose widget is hidden counts as empty, so it asks for no line. Ignoring case lets
    // both "QGroupBox" and "PresetGroupbox" match.
    QLayoutItem* last = content->itemAt(content->count() - 1);
    return last && !last->isEmpty() && last->widget() &&
           QString::fromLatin1(last->widget()->metaObject()->className())
               .contains(QLatin1String("groupbox"), Qt::CaseInsensitive);
}
