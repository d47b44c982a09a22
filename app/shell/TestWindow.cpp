/*
 * Opens a placeholder main window whose behaviour the environment selects, and reports what the
 * application does as lines on stderr. installFromEnvironment() only registers an opener; when the
 * application calls it, the opener ties the new window to the importer and to the quit signal
 * before handing it back. In every mode but "hold" the window then closes itself through timers,
 * which need the running event loop.
 */
#include "app/shell/TestWindow.h"

#include "app/shell/StandaloneHostApplication.h"
#include "library/exchange/Importer.h"
#include "library/media/DBManager.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "lumetra: %s\n", qPrintable(text));
    std::fflush(stderr);
}

int imageCount()
{
    const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    return items ? items->size() : 0;
}

} // namespace

void TestWindow::installFromEnvironment()
{
    const QString mode = qEnvironmentVariable("LUMETRA_TEST_WINDOW");
    if (mode != QLatin1String("hold") && mode != QLatin1String("cancel") && mode != QLatin1String("accept"))
        return;
    // The opener runs after this function has returned, so it carries its own copy of the mode.
    StandaloneHostApplication::setWindowOpener([mode](StandaloneHostApplication& app) {
        auto window = std::make_shared<TestWindow>();
        window->setObjectName(QStringLiteral("TestWindow"));
        QObject::connect(&app.importer(), &Importer::FilesAdded, window.get(),
                         [&app] {
                             say(QStringLiteral("library holds %1 images (last %2)")
                                     .arg(imageCount())
                                     .arg(app.imageList().isEmpty() ? QString() : app.imageList().last()));
                         });
        // The window is the context of this connection: the line appears only if the window still
        // exists at quit.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, window.get(), [&app] {
            say(QStringLiteral("exit path %1").arg(app.exitPaths().join(QLatin1Char(','))));
        });
        if (mode != QLatin1String("hold")) {
            // Must be set before mainWindowClosed() is emitted, because the outcome is read from
            // this property on close.
            window->cancelResult = mode == QLatin1String("cancel") ? 1 : 0;
            window->show();
            TestWindow* raw = window.get();
            QTimer::singleShot(100, raw, [raw] {
                emit raw->mainWindowClosed();
                QTimer::singleShot(30, raw, &QWidget::hide);
            });
        }
        const QFont font = QApplication::font();
        say(QStringLiteral("window open with %1 images, font %2 %3")
                .arg(imageCount())
                .arg(font.family())
                .arg(font.pointSizeF()));
        return std::static_pointer_cast<QWidget>(window);
    });
}
