// The product window on photographs for the screenshot checks of its
// control pane (effect-panels-check.sh, pane-texts-check.sh). It walks
// through numbered steps; at each it prints the pane's layout, then "shot N",
// and waits until the script has taken the screenshot and created
// "<folder>/shot-N.done".
//   effect_panels_demo <photo folder> <handshake folder> [--each-section]
// With --each-section every step closes all sections, brings the next one's
// title to the top of the pane and prints "open x,y", the centre of that
// title, for the script to click; the program's interface font is set as at
// its start, so the texts are measured as the user sees them.
#include "WindowFixture.h"

#include "params/GeneralFilter.h"
#include "params/ParameterKeys.h"
#include "params/IGeneralFilter.h"
#include "ui/browser/PreviewItem.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/window/CenterPickButton.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/VignetteCenterControl.h"
#include "library/exchange/InterfaceFont.h"

#include <QApplication>
#include <QScrollBar>

#include <QDir>
#include <QGraphicsView>
#include <QFile>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

QString grainSwitchKey()
{
    const QString filter = GeneralFilter::current ? GeneralFilter::current->filterName() : QStringLiteral("Lumetra");
    return QStringLiteral("FilterDialog/%1/Disable Grain").arg(filter);
}

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString place(QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
}

// One line per pinned widget and per section of the column, top to bottom
// in layout order, with its visibility and its place on the screen.
void printPane(LumetraWindow* w)
{
    QWidget* intensity = peer(w).controlsByKey().value(kKeyOutputIntensity);
    for (VxRollUpControl* pinned : peer(w).controlLayout()->findChildren<VxRollUpControl*>()) {
        if (pinned->TitleButton() && pinned->TitleButton()->text() == QLatin1String("Navigator"))
            print(QStringLiteral("pinned Navigator %1").arg(place(pinned)));
    }
    if (intensity)
        print(QStringLiteral("pinned Intensity %1").arg(place(intensity)));
    print(QStringLiteral("center %1 undo %2")
              .arg(w->currentParameters()->getString(kKeyVignetteCenter))
              .arg(peer(w).undoList().size()));
    if (auto* center = qobject_cast<VignetteCenterControl*>(peer(w).controlsByKey().value(kKeyVignetteCenter)))
        if (center->isVisible())
            print(QStringLiteral("pick button %1").arg(place(center->button())));
    MainScene* scene = w->mainScene();
    if (scene && scene->previewItem() && !scene->views().isEmpty()) {
        QGraphicsView* view = scene->views().first();
        const QSize s = scene->previewItem()->imageSize();
        const QRect image =
            view->mapFromScene(scene->previewItem()->mapToScene(QRectF(QPointF(0, 0), QSizeF(s)))).boundingRect();
        const QPoint at = view->viewport()->mapToGlobal(image.topLeft());
        print(QStringLiteral("pick image %1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(image.width()).arg(image.height()));
    }
    QVBoxLayout* column = peer(w).controlLayout()->sectionLayout();
    for (int i = 0; i < column->count(); ++i) {
        auto* section = qobject_cast<VxRollUpControl*>(column->itemAt(i)->widget());
        if (!section)
            continue;
        print(QStringLiteral("section %1 %2 %3 %4")
                  .arg(section->TitleButton()->text().replace(QLatin1Char(' '), QLatin1Char('_')))
                  .arg(section->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                  .arg(section->ResetButton() && section->ResetButton()->isEnabled() ? QStringLiteral("live")
                                                                                     : QStringLiteral("dimmed"))
                  .arg(place(section)));
    }
}

VxRollUpControl* sectionTitled(LumetraWindow* w, const QString& title)
{
    for (VxRollUpControl* s : peer(w).controlLayout()->findChildren<VxRollUpControl*>())
        if (s->TitleButton() && s->TitleButton()->text() == title)
            return s;
    return nullptr;
}

void expand(LumetraWindow* w, const QString& title, bool open)
{
    VxRollUpControl* s = sectionTitled(w, title);
    if (s && s->IsExpanded() != open)
        s->ShowHideChildren();
}

// An edit as its control reports it, so the window and the preview both
// take it; the control then shows the value.
void editThroughControl(LumetraWindow* w, int key, const QVariant& value)
{
    ParameterControl* control = peer(w).controlsByKey().value(key);
    if (!control)
        return;
    emit control->ValueChanged(key, value);
    const bool blocked = control->blockSignals(true);
    control->SetValueWithKey(key, value);
    control->blockSignals(blocked);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: effect_panels_demo PHOTOS HANDSHAKE\n");
        return 2;
    }
    WindowTestApplication app(argc, argv);
    IGeneralFilter* filter = createGeneralFilter(0);
    const bool eachSection = argc > 3 && QLatin1String(argv[3]) == QLatin1String("--each-section");
    // The program's own font, style sheet and palette, as at its start.
    if (eachSection)
        QApplication::setFont(InterfaceFont::font(4));
    app.initApplicationStyle();
    const QString handshake = QString::fromLocal8Bit(argv[2]);
    QSettings().clear();
    // The usage-report question is answered; it would cover the pane.
    QSettings().setValue(QStringLiteral("FilterDialog/AnalyticsEnabled"), false);
    // Every section starts collapsed, so the whole column fits the screen.
    for (const char* title : {"Basic", "Color"})
        QSettings().setValue(QStringLiteral("FilterDialog/%1::%2::visible")
                                 .arg(BaseGraphicsApplication::productName(), QLatin1String(title)),
                             false);

    QStringList photos;
    for (const QFileInfo& f : QDir(QString::fromLocal8Bit(argv[1])).entryInfoList({"*.jpg"}, QDir::Files, QDir::Name))
        photos << f.absoluteFilePath();
    app.importer().ImportFileList(photos, nullptr);

    auto window = std::make_shared<TestWindow>();
    app.window = window;
    window->prepareToShow();
    window->showMaximized();

    // The steps: what to change before the screenshot.
    const QList<std::function<void()>> steps = {
        [] {},
        [&] {
            QSettings().setValue(grainSwitchKey(), true);
            window->applyPreferences();
        },
        [&] {
            QSettings().setValue(grainSwitchKey(), false);
            window->applyPreferences();
        },
        [&] {
            expand(window.get(), QStringLiteral("Vignette"), true);
            expand(window.get(), QStringLiteral("Focus"), true);
        },
        [&] {
            expand(window.get(), QStringLiteral("Vignette"), false);
            expand(window.get(), QStringLiteral("Focus"), false);
            expand(window.get(), QStringLiteral("Grain"), true);
            expand(window.get(), QStringLiteral("IR"), true);
        },
        [&] {
            expand(window.get(), QStringLiteral("Grain"), false);
            expand(window.get(), QStringLiteral("IR"), false);
            expand(window.get(), QStringLiteral("Bokeh"), true);
            if (auto* scroll = peer(window).controlLayout()->findChild<QScrollArea*>())
                scroll->ensureWidgetVisible(sectionTitled(window.get(), QStringLiteral("Bokeh")), 0, 600);
        },
        [&] {
            expand(window.get(), QStringLiteral("Bokeh"), false);
            expand(window.get(), QStringLiteral("Overlays"), true);
        },
        // A vignette to place: the script picks its centre on the preview
        // with the pointer, then picks again and lets go over the pane.
        [&] {
            expand(window.get(), QStringLiteral("Overlays"), false);
            expand(window.get(), QStringLiteral("Vignette"), true);
            editThroughControl(window.get(), kKeyVignetteEnable, true);
            editThroughControl(window.get(), kKeyVignetteAmount, 60);
            editThroughControl(window.get(), kKeyVignetteCenter, QStringLiteral("0.2 0.8"));
            window->AddStepToUndoStack();
            if (auto* scroll = peer(window).controlLayout()->findChild<QScrollArea*>())
                scroll->ensureWidgetVisible(sectionTitled(window.get(), QStringLiteral("Vignette")), 0, 400);
        },
        [] {},
        [] {},
    };
    // Each section alone, its title at the top of the pane.
    QList<std::function<void()>> sectionSteps;
    QString openAt;
    QVBoxLayout* column = peer(window).controlLayout()->sectionLayout();
    for (int i = 0; i < column->count(); ++i) {
        auto* section = qobject_cast<VxRollUpControl*>(column->itemAt(i)->widget());
        if (!section || section->isHidden())
            continue;
        sectionSteps << [&, section, column] {
            for (int j = 0; j < column->count(); ++j)
                if (auto* other = qobject_cast<VxRollUpControl*>(column->itemAt(j)->widget()))
                    if (other->IsExpanded())
                        other->ShowHideChildren();
            QCoreApplication::processEvents();
            if (auto* scroll = peer(window).controlLayout()->findChild<QScrollArea*>()) {
                QWidget* inner = scroll->widget();
                scroll->verticalScrollBar()->setValue(section->mapTo(inner, QPoint(0, 0)).y());
            }
            QCoreApplication::processEvents();
            const QPoint title = section->TitleButton()->mapToGlobal(section->TitleButton()->rect().center());
            openAt = QStringLiteral("open %1,%2").arg(title.x()).arg(title.y());
        };
    }
    const QList<std::function<void()>>& walk = eachSection ? sectionSteps : steps;
    int step = 0;
    bool waiting = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (waiting) {
            if (!QFile::exists(QStringLiteral("%1/shot-%2.done").arg(handshake).arg(step)))
                return;
            waiting = false;
            if (step == walk.size()) {
                app.quit();
                return;
            }
        }
        walk[step]();
        ++step;
        // Let the layout and the previews settle before the screenshot.
        QTimer::singleShot(1500, [&] {
            printPane(window.get());
            if (eachSection)
                print(openAt);
            print(QStringLiteral("shot %1").arg(step));
            waiting = true;
        });
        waiting = true; // until the line above is printed and answered
    });
    QTimer::singleShot(2500, [&] { tick.start(100); });
    const int result = app.exec();
    window->hide();
    app.window.reset();
    window.reset();
    destroyGeneralFilter(filter);
    return result;
}
