// The effect window's state between runs: geometry and screens, the last
// tab and split mode, the last used set, and the title.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/presets/SettingsWidget.h"
#include "ui/window/ControlLayoutWidget.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "ipc/host/IHostAdapter.h"
#include "library/presets/SettingsManager.h"

#include <QDataStream>
#include <QScreen>

using namespace FilterWindowPrivate;

// The title is the organization name, a space and the application name. While the application name
// is empty the window keeps the title it has. Neither the preset name nor the modified mark enters
// the text.
void FilterWindow::updateWindowTitle()
{
    if (!BaseGraphicsApplication::applicationName().isEmpty())
        setWindowTitle(BaseGraphicsApplication::organizationName() + QLatin1Char(' ') +
                       BaseGraphicsApplication::applicationName());
}

// Writes the screen count, then left, top, right and bottom of each screen, all as qint32.
// screensStillFit reads the same order and types, so the two must change together. QRect's right
// and bottom are inclusive: one 1920 x 1080 screen at the origin is written as 1, 0, 0, 1919,
// 1079.
QByteArray FilterWindow::screensBlob()
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    const QList<QScreen*> screens = QGuiApplication::screens();
    out << qint32(screens.size());
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        out << qint32(g.left()) << qint32(g.top()) << qint32(g.right()) << qint32(g.bottom());
    }
    return blob;
}

// Compares by index: each saved screen must lie inside the current screen of the same position.
// More or larger screens pass, while fewer, smaller or shifted ones fail and the saved geometry is
// then not used.
bool FilterWindow::screensStillFit(const QByteArray& blob)
{
    QDataStream in(blob);
    qint32 count = 0;
    in >> count;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // An empty or cut blob fails the status check. The count check also keeps the index in the
    // loop below within the list.
    if (in.status() != QDataStream::Ok || count > screens.size())
        return false;
    for (int i = 0; i < count; ++i) {
        qint32 l, t, r, b;
        in >> l >> t >> r >> b;
        if (in.status() != QDataStream::Ok)
            return false;
        if (!screens.at(i)->geometry().contains(QRect(QPoint(l, t), QPoint(r, b))))
            return false;
    }
    return true;
}

// Geometry, tab and split mode are stored however the window closes. The parameter set is stored
// only when accepted, so a cancelled run leaves the earlier last used set for LoadLastSettings.
void FilterWindow::saveState(bool accepted)
{
    WindowSettings settings;
    if (accepted)
        settings.setValue(QLatin1String(Preferences::kLastMode), QString());
    settings.setValue(QLatin1String(Preferences::kWindowScreens), screensBlob());
    settings.setValue(QLatin1String(Preferences::kWindowGeometry), saveGeometry());
    // Keys above belong to the window and are shared by its filters; keys from here on are kept
    // per filter.
    settings.beginGroup(filterName());
    // A column layout has no current tab, so 0 is stored for it.
    if (m_controlLayout)
        settings.setValue(QLatin1String(Preferences::kLastTab),
                          m_controlLayout->isColumn() ? 0 : m_controlLayout->m_tabs->currentIndex());
    settings.setValue(QLatin1String(Preferences::kSplitMode), m_splitMode);
    if (accepted)
        settings.setValue(QLatin1String(Preferences::kLastUsed),
                          m_currentParams->toText(MediaParams::FormatXml, false, filterName(), false));
    settings.endGroup();
    // Writes the values out before SaveCurrent runs, not only when the object is destroyed.
    settings.sync();
    if (accepted)
        SettingsManager::instance()->SaveCurrent(true);
}

void FilterWindow::restoreState()
{
    setMinimumSize(minimumWindowSize());
    WindowSettings settings;
    const QByteArray screens = settings.value(QLatin1String(Preferences::kWindowScreens)).toByteArray();
    const QByteArray geometry = settings.value(QLatin1String(Preferences::kWindowGeometry)).toByteArray();
    const bool restored = settings.contains(QLatin1String(Preferences::kWindowScreens)) && screensStillFit(screens) &&
                          !geometry.isEmpty() && restoreGeometry(geometry);
    if (!restored || isMaximized()) {
        // Without a window manager nobody maximizes: take the free area of
        // the window's screen ourselves as well.
        QScreen* screen = restored ? QGuiApplication::screenAt(QWidget::geometry().center()) : nullptr;
        // screenAt returns null when the window's center lies on no screen; the primary screen
        // stands in then.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(screen->availableGeometry());
        showMaximized();
    }
    settings.beginGroup(filterName());
    const int tab = settings.value(QLatin1String(Preferences::kLastTab), 0).toInt();
    if (m_controlLayout && !m_controlLayout->isColumn())
        m_controlLayout->m_tabs->setCurrentIndex(tab);
    m_splitMode = settings.value(QLatin1String(Preferences::kSplitMode), NO_SPLIT).toInt();
    settings.endGroup();
    // Called directly and not by a split action, so it applies the mode just read.
    HandleSplitModeChange();
    // The remaining case, a plugin session for which the first test fails, loads no settings here.
    // LoadNeutralSettings(true) also pushes the first undo step.
    if (isScriptlessPluginRun())
        LoadLastSettings();
    else if (hostKind() != IHostAdapter::PluginSession)
        LoadNeutralSettings(true);
    uiUsageCounts().remove(QStringLiteral("UserSettingsTried"));
    uiUsageCounts().remove(QStringLiteral("FactorySettingsTried"));
}

void FilterWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    BaseGraphicsApplication* app = application();
    // Size changes in the first 3000 ms are not counted, which keeps the resizing done while the
    // window opens out of the usage numbers.
    if (app && app->sessionElapsedMs() > 3000)
        countUiUsage(QStringLiteral("WindowResized"));
    if (m_settingsWidget)
        m_settingsWidget->setMaximumWidth(presetPaneSpareWidth());
}

void FilterWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    BaseGraphicsApplication* app = application();
    if (app && app->sessionElapsedMs() > 3000)
        countUiUsage(QStringLiteral("WindowMoved"));
}

void FilterWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
