#pragma once

// Helpers that the FilterWindow*.cpp sources share; not part of the window's
// interface, and included by nothing else.

#include "ui/window/FilterWindow.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "library/exchange/InterfaceFont.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QSettings>

namespace FilterWindowPrivate {

inline BaseGraphicsApplication* application()
{
    return qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
}

inline QString filterName()
{
    return FilterWindow::currentFilterName();
}

// The preference store opened at the window's group ("FilterDialog"), or at
// the group of the filter it edits inside it ("FilterDialog/<filter name>").
class WindowSettings : public QSettings
{
public:
    enum Group { Window, Filter };
    explicit WindowSettings(Group group = Window)
    {
        beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
        if (group == Filter)
            beginGroup(filterName());
    }
};

inline int averageCharWidth()
{
    return QFontMetrics(InterfaceFont::font(4)).averageCharWidth();
}

const char* const kSplitTexts[FilterWindow::kSplitModeCount] = {
    QT_TRANSLATE_NOOP("FilterWindow", "No Split"), QT_TRANSLATE_NOOP("FilterWindow", "Before/After Top/Bottom"),
    QT_TRANSLATE_NOOP("FilterWindow", "Before/After Left/Right"),
    QT_TRANSLATE_NOOP("FilterWindow", "After/Before Top/Bottom"),
    QT_TRANSLATE_NOOP("FilterWindow", "After/Before Left/Right")};
const char* const kSplitEvents[FilterWindow::kSplitModeCount] = {"SplitMode-NO_SPLIT", "SplitMode-HORIZONTAL",
                                                                 "SplitMode-VERTICAL", "SplitMode-HORIZONTAL_BA",
                                                                 "SplitMode-VERTICAL_BA"};
const char* const kSplitIcons[FilterWindow::kSplitModeCount] = {
    ":/icons/split_none_24_normal.png", ":/icons/split_horizontal_BA_24_normal.png",
    ":/icons/split_vertical_AB_24_normal.png", ":/icons/split_horizontal_AB_24_normal.png",
    ":/icons/split_vertical_BA_24_normal.png"};
// The menu order of the split modes.
const FilterWindow::SplitMode kSplitMenuOrder[FilterWindow::kSplitModeCount] = {
    FilterWindow::NO_SPLIT, FilterWindow::VERTICAL, FilterWindow::VERTICAL_BA, FilterWindow::HORIZONTAL,
    FilterWindow::HORIZONTAL_BA};

} // namespace FilterWindowPrivate
