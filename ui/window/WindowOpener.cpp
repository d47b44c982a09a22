#include "ui/window/LumetraWindow.h"

#include "app/shell/StandaloneHostApplication.h"
#include "library/exchange/Importer.h"
#include "library/media/DBManager.h"
#include "ui/browser/MainScene.h"
#include "ui/window/FilterWindow.h"
#include "params/FourCharCode.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/SliderControl.h"

#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

// Where the window reports what it shows, for whoever watches the program
// run (QT_LOGGING_RULES="lumetra.window.debug=true").
Q_LOGGING_CATEGORY(lumetraWindowLog, "lumetra.window", QtWarningMsg)

namespace {

int imageCount()
{
    const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    return items ? items->size() : 0;
}

QString centreOf(QWidget* w)
{
    if (!w || !w->isVisible())
        return QStringLiteral("-");
    const QPoint c = w->mapToGlobal(w->rect().center());
    return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
}

} // namespace

std::shared_ptr<FilterWindow> createMainWindow(QWidget* parent, int kind)
{
    // -1 is the program's own start, 100 the product filter; other kinds
    // get the generic window without effect panels.
    if (kind == -1 || kind == 100)
        return std::make_shared<LumetraWindow>(parent);
    return std::make_shared<FilterWindow>(parent);
}

void installFilterWindow()
{
    StandaloneHostApplication::setWindowOpener([](StandaloneHostApplication& app) {
        std::shared_ptr<FilterWindow> made = createMainWindow(nullptr, -1);
        FilterWindow* window = made.get();
        window->prepareToShow();
        window->show();
        if (lumetraWindowLog().isDebugEnabled()) {
            QObject::connect(&app.importer(), &Importer::FilesAdded, window, [&app] {
                qCDebug(lumetraWindowLog, "library holds %d images (last %s)", imageCount(),
                        qPrintable(app.imageList().isEmpty() ? QString() : app.imageList().last()));
            });
            QObject::connect(&app, &QCoreApplication::aboutToQuit, window, [&app] {
                qCDebug(lumetraWindowLog, "exit path %s", qPrintable(app.exitPaths().join(QLatin1Char(','))));
            });
            const QFont font = QApplication::font();
            qCDebug(lumetraWindowLog, "window open with %d images, font %s %s", imageCount(),
                    qPrintable(font.family()), qPrintable(QString::number(font.pointSizeF())));
            // Where the buttons are once the window has its final size.
            QTimer::singleShot(1500, window, [window] {
                QWidget* grid = nullptr;
                if (window->m_gridAction && !window->m_gridAction->associatedWidgets().isEmpty())
                    grid = window->m_gridAction->associatedWidgets().constLast();
                qCDebug(lumetraWindowLog, "buttons revert=%s ok=%s exit=%s split=%s before=%s grid=%s",
                        qPrintable(centreOf(window->m_revertButton)), qPrintable(centreOf(window->m_okButton)),
                        qPrintable(centreOf(window->m_exitButton)), qPrintable(centreOf(window->m_splitModeButton)),
                        qPrintable(centreOf(window->m_originalButton)), qPrintable(centreOf(grid)));
                // The Cooling/Warming slider's track, for a pointer edit.
                for (ParameterControl* c : window->m_controlListsByKey.value(fourCharCode("CFwa")))
                    if (auto* slider = qobject_cast<SliderControl*>(c)) {
                        QWidget* track = slider->Slider();
                        const QPoint p = track->mapToGlobal(QPoint(0, 0));
                        qCDebug(lumetraWindowLog, "slider warmth=%d,%d,%d,%d", p.x(), p.y(), track->width(),
                                track->height());
                    }
                qCDebug(lumetraWindowLog, "window state maximized=%d split=%d size=%dx%d pos=%d,%d title=%s",
                        window->isMaximized() ? 1 : 0, window->m_splitMode, window->width(), window->height(),
                        window->geometry().x(), window->geometry().y(), qPrintable(window->windowTitle()));
            });
        }
        return made;
    });
    StandaloneHostApplication::setFileOpenDialog([](StandaloneHostApplication&, QWidget* window) {
        auto* filterWindow = qobject_cast<FilterWindow*>(window);
        if (!filterWindow)
            return;
        filterWindow->m_openingHelp = true;
        filterWindow->showFileOpen();
        filterWindow->m_openingHelp = false;
    });
}
