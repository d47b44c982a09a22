#include "ui/window/LumetraWindow.h"

#include "app/shell/StandaloneHostApplication.h"
#include "library/exchange/Importer.h"
#include "library/media/DBManager.h"
#include "library/presets/SettingsManager.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/window/FilterWindow.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/ParameterRegistry.h"
#include "params/ParameterKeys.h"
#include "params/SettingKeys.h"
#include "ui/controls/ToolButtonControl.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/curves/ToneCurveControl.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/curves/CurveCanvas.h"

#include <QToolButton>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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

// The pane's sections top to bottom, "Title=x,y" with the centre of each
// title ("-" while not on screen), blanks in titles as "_".
QString sectionsOf(FilterWindow* window)
{
    QStringList sections;
    QVBoxLayout* column = window->controlLayout() ? window->controlLayout()->sectionLayout() : nullptr;
    for (int i = 0; column && i < column->count(); ++i)
        if (auto* section = qobject_cast<VxRollUpControl*>(column->itemAt(i)->widget()))
            if (!section->isHidden())
                sections << section->TitleButton()->text().replace(QLatin1Char(' '), QLatin1Char('_')) +
                                QLatin1Char('=') + centreOf(section->TitleButton());
    return sections.join(QLatin1Char('|'));
}

// Which of the panels that depend on the film mode are shown.
QString filmModePanels(LumetraWindow* window)
{
    const std::pair<QWidget*, const char*> panels[] = {
        {window->m_colorSensitivityPresets, "Color_Sensitivity"},
        {window->m_colorSaturationPresets, "Color_Saturation"},
        {window->m_grayToneCurve, "Gray_Tone_Curve"},
        {window->m_colorToneCurve, "Color_Tone_Curve"},
        {window->m_sharpenBrightnessOnly, "Sharpen_Brightness_Only"},
        {window->m_grainColorVariation, "Color_Variation"},
    };
    QStringList shown;
    for (const auto& [panel, name] : panels)
        if (panel && !panel->isHidden())
            shown << QLatin1String(name);
    return shown.join(QLatin1Char(','));
}

void logPane(LumetraWindow* window)
{
    qCDebug(lumetraWindowLog, "sections %s", qPrintable(sectionsOf(window)));
    auto* filmMode = qobject_cast<ToolButtonControl*>(window->registeredControl(kKeyFilterMode));
    if (!filmMode)
        return;
    qCDebug(lumetraWindowLog, "film mode buttons color=%s bw=%s",
            qPrintable(centreOf(filmMode->button(kModeColorFilm))),
            qPrintable(centreOf(filmMode->button(kModeBlackAndWhite))));
    QObject::connect(filmMode, &ParameterControl::ValueChanged, window, [window](int, QVariant value) {
        // After the window's own handling of the change.
        QTimer::singleShot(0, window, [window, value] {
            qCDebug(lumetraWindowLog, "film mode %s shows %s", qPrintable(fourCharCodeText(value.toInt())),
                    qPrintable(filmModePanels(window)));
            qCDebug(lumetraWindowLog, "sections %s", qPrintable(sectionsOf(window)));
        });
    });
}

// Every photograph of the library in its order, with what its own set holds
// of the contrast, the exposure and the film mode (the registry's default
// where it holds none) and its unsaved mark:
// "photo.jpg:contrast=45,exposure=0,mode=l4cf,unsaved=1|…".
QString photographsOf()
{
    QStringList photos;
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    for (const MediaItemPtr& item : items ? *items : MediaList()) {
        const MediaParams params = item->GetParams();
        const auto held = [&](int key) {
            return params.contains(key) ? params.value(key) : registry.defaultValue(key);
        };
        photos << QStringLiteral("%1:contrast=%2,exposure=%3,mode=%4,unsaved=%5")
                      .arg(QFileInfo(item->GetPath()).fileName(), held(kKeyContrast).toString(),
                           held(kKeyExposure).toString(), fourCharCodeText(held(kKeyFilterMode).toInt()))
                      .arg(GeneralFilter::holdsUnsavedChanges(params) ? 1 : 0);
    }
    return photos.join(QLatin1Char('|'));
}

// The photographs once whatever changed them is over.
void logPhotographsSoon(QObject* context)
{
    QTimer::singleShot(0, context, [] { qCDebug(lumetraWindowLog, "photographs %s", qPrintable(photographsOf())); });
}

// The image browser's state, its view on screen, the centre of the film
// strip's height handle and of the current thumbnail ("-" while hidden),
// then the centre of each photograph's thumbnail by its file name.
void logBrowser(FilterWindow* window)
{
    MainWidget* widget = window->mainWidget();
    MainScene* scene = widget ? widget->scene() : nullptr;
    MainView* view = widget ? widget->view() : nullptr;
    if (!scene || !view)
        return;
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const auto onScreen = [view](const QRectF& r) {
        if (r.isEmpty())
            return QStringLiteral("-");
        const QPoint c = view->mapToGlobal(view->mapFromScene(r.center()));
        return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
    };
    BrowserItem* browser = scene->browserItem();
    BrowserImageItem* current = browser ? browser->currentImage() : nullptr;
    const QString handle = onScreen(browser ? browser->resizeHandleSceneRect() : QRectF());
    const QString thumbnail = onScreen(current && current->isVisible() ? current->sceneBoundingRect() : QRectF());
    qCDebug(lumetraWindowLog, "browser state=%d view=%d,%d,%d,%d handle=%s current=%s", scene->currentState(),
            origin.x(), origin.y(), view->width(), view->height(), qPrintable(handle), qPrintable(thumbnail));
    QStringList thumbnails;
    const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    for (const MediaItemPtr& item : items ? *items : MediaList()) {
        BrowserImageItem* t = browser ? browser->thumbnailFor(item) : nullptr;
        thumbnails << QFileInfo(item->GetPath()).fileName() + QLatin1Char('=') +
                          onScreen(t && t->isVisible() ? t->sceneBoundingRect() : QRectF());
    }
    qCDebug(lumetraWindowLog, "thumbnails %s", qPrintable(thumbnails.join(QLatin1Char('|'))));
}

// Where the Exposure box and the tone curves' canvases are, and what
// they and the library hold after each change, for checks that type into
// the box, click curve points and press keys.
// The number boxes that checks type into, by the names the log gives them.
const std::pair<int, const char*> kLoggedBoxes[] = {{kKeyExposure, "exposure"},
                                                    {kKeyContrast, "contrast"},
                                                    {kKeySharpenAmount, "sharpen-amount"},
                                                    {kKeySharpenRadius, "sharpen-radius"},
                                                    {kKeyBlurOpacity, "blur-opacity"},
                                                    {kKeyVignetteAmount, "vignette-amount"},
                                                    {kKeyVignetteDistortionSize, "distortion-size"},
                                                    {kKeyCoolingWarming, "warmth"}};

void logEditBox(SliderEditBox* box, const char* name)
{
    qCDebug(lumetraWindowLog, "edit %s=%s enabled=%d", name, qPrintable(centreOf(box)), int(box->isEnabled()));
}

void logEditTargets(LumetraWindow* window)
{
    // The number boxes that checks type into, whenever they are greyed or
    // take input again.
    struct EnabledWatcher : QObject
    {
        EnabledWatcher(SliderEditBox* box, const char* name)
            : QObject(box)
            , name(name)
        {
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::EnabledChange)
                logEditBox(static_cast<SliderEditBox*>(watched), name);
            return false;
        }
        const char* name;
    };
    for (const auto& [key, name] : kLoggedBoxes)
        for (ParameterControl* c : window->controlsOfKey(key)) {
            auto* slider = qobject_cast<SliderControl*>(c);
            if (!slider)
                continue;
            logEditBox(slider->EditBox(), name);
            slider->EditBox()->installEventFilter(new EnabledWatcher(slider->EditBox(), name));
            QObject::connect(slider, &ParameterControl::ValueChanged, window,
                             [slider, name = name](int, QVariant value) {
                                 // The box shows the committed value once its commit is over.
                                 QTimer::singleShot(0, slider, [slider, name, value] {
                                     qCDebug(lumetraWindowLog, "value %s=%s box=%s", name, qPrintable(value.toString()),
                                             qPrintable(slider->EditBox()->text()));
                                 });
                                 logPhotographsSoon(slider);
                             });
        }
    // Every look the library hands the window (a step with period or comma
    // among them), and the photographs after it.
    QObject::connect(SettingsManager::instance(), &SettingsManager::newParametersFromSettingsManager, window,
                     [window](MediaParamsPtr params) {
                         qCDebug(lumetraWindowLog, "new look %s contrast=%s",
                                 params ? qPrintable(params->getString(kKeySettingName)) : "-",
                                 params ? qPrintable(params->value(kKeyContrast).toString()) : "-");
                         logPhotographsSoon(window);
                     });
    // The photographs after an undo or a redo, and after a change of the
    // current one.
    QObject::connect(window, &FilterWindow::newParameters, window, [window] { logPhotographsSoon(window); });
    if (MainScene* scene = window->mainScene()) {
        QObject::connect(scene, &MainScene::newParametersFromBrowser, window, [window] { logPhotographsSoon(window); });
        // The selected photographs and the current one among them, once the
        // selection has settled: "selected b.jpg,a.jpg current=b.jpg".
        QObject::connect(scene, &MainScene::selectionChanged, window, [scene] {
            QTimer::singleShot(0, scene, [scene] {
                QStringList names;
                if (const MediaListPtr selected = scene->selectedItems())
                    for (const MediaItemPtr& item : *selected)
                        names << QFileInfo(item->GetPath()).fileName();
                BrowserImageItem* current = scene->browserItem() ? scene->browserItem()->currentImage() : nullptr;
                qCDebug(lumetraWindowLog, "selected %s current=%s", qPrintable(names.join(QLatin1Char(','))),
                        current ? qPrintable(QFileInfo(current->media->GetPath()).fileName()) : "-");
            });
        });
    }
    for (ToneCurveControl* curve : {window->m_colorToneCurve, window->m_grayToneCurve}) {
        if (!curve)
            continue;
        QObject::connect(curve, &ParameterControl::ValueChanged, window, [](int key, QVariant value) {
            qCDebug(lumetraWindowLog, "value %s=%s", qPrintable(fourCharCodeText(key)), qPrintable(value.toString()));
        });
        // The canvas's top left once it is on screen and laid out.
        struct ShowWatcher : QObject
        {
            using QObject::QObject;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    QTimer::singleShot(500, this, [watched] {
                        auto* canvas = static_cast<QWidget*>(watched);
                        const QPoint p = canvas->mapToGlobal(QPoint(0, 0));
                        qCDebug(lumetraWindowLog, "curve canvas=%d,%d", p.x(), p.y());
                    });
                return false;
            }
        };
        QWidget* canvas = curve->curveCanvas();
        canvas->installEventFilter(new ShowWatcher(canvas));
    }
    if (MainScene* scene = window->mainScene())
        QObject::connect(scene, &MainScene::currentImageChanged, window,
                         [] { qCDebug(lumetraWindowLog, "images left %d", imageCount()); });
    // The sections again whenever they move (a look that changes the film
    // mode shows other panels).
    auto* watch = new QTimer(window);
    QObject::connect(watch, &QTimer::timeout, window, [window, last = sectionsOf(window)]() mutable {
        const QString now = sectionsOf(window);
        if (now != last) {
            qCDebug(lumetraWindowLog, "pane sections %s", qPrintable(now));
            // The boxes moved with them.
            for (const auto& [key, name] : kLoggedBoxes)
                for (ParameterControl* c : window->controlsOfKey(key))
                    if (auto* slider = qobject_cast<SliderControl*>(c))
                        logEditBox(slider->EditBox(), name);
        }
        last = now;
    });
    watch->start(300);
}

// Where the buttons of each dialog and the entries of each menu are once
// they are on screen, for a check that answers them with the mouse:
// "dialog TITLE Yes=x,y|No=x,y", "menu Delete=x,y|Export=x,y" (blanks as
// "_", mnemonics dropped).
class DialogWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && (qobject_cast<QDialog*>(watched) || qobject_cast<QMenu*>(watched))) {
            QPointer<QWidget> shown = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [shown] {
                if (shown)
                    logPlaces(shown);
            });
        }
        return false;
    }

private:
    static QString label(QString text)
    {
        return text.remove(QLatin1Char('&')).replace(QLatin1Char(' '), QLatin1Char('_'));
    }

    static void logPlaces(QWidget* shown)
    {
        QStringList places;
        if (auto* menu = qobject_cast<QMenu*>(shown)) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) {
                    const QPoint c = menu->mapToGlobal(menu->actionGeometry(action).center());
                    places << QStringLiteral("%1=%2,%3").arg(label(action->text())).arg(c.x()).arg(c.y());
                }
            qCDebug(lumetraWindowLog, "menu %s", qPrintable(places.join(QLatin1Char('|'))));
            return;
        }
        for (QAbstractButton* button : shown->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty())
                places << label(button->text()) + QLatin1Char('=') + centreOf(button);
        qCDebug(lumetraWindowLog, "dialog %s %s", qPrintable(label(shown->windowTitle())),
                qPrintable(places.join(QLatin1Char('|'))));
    }
};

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
            qApp->installEventFilter(new DialogWatcher(window));
            const QFont font = QApplication::font();
            qCDebug(lumetraWindowLog, "window open with %d images, font %s %s", imageCount(), qPrintable(font.family()),
                    qPrintable(QString::number(font.pointSizeF())));
            // Where the buttons are once the window has its final size.
            QTimer::singleShot(1500, window, [window] {
                QWidget* grid = nullptr;
                if (window->gridAction() && !window->gridAction()->associatedWidgets().isEmpty())
                    grid = window->gridAction()->associatedWidgets().constLast();
                qCDebug(lumetraWindowLog, "buttons revert=%s ok=%s exit=%s split=%s before=%s grid=%s",
                        qPrintable(centreOf(window->revertButton())), qPrintable(centreOf(window->okButton())),
                        qPrintable(centreOf(window->exitButton())), qPrintable(centreOf(window->splitModeButton())),
                        qPrintable(centreOf(window->originalButton())), qPrintable(centreOf(grid)));
                if (window->settingsWidget()) {
                    qCDebug(lumetraWindowLog, "presets search=%s",
                            qPrintable(centreOf(window->settingsWidget()->searchButton)));
                    qCDebug(lumetraWindowLog, "presets delete=%s",
                            qPrintable(centreOf(window->settingsWidget()->deleteButton)));
                }
                // The Cooling/Warming slider's track, for a pointer edit.
                for (ParameterControl* c : window->controlsOfKey(kKeyCoolingWarming))
                    if (auto* slider = qobject_cast<SliderControl*>(c)) {
                        QWidget* track = slider->Slider();
                        const QPoint p = track->mapToGlobal(QPoint(0, 0));
                        qCDebug(lumetraWindowLog, "slider warmth=%d,%d,%d,%d", p.x(), p.y(), track->width(),
                                track->height());
                    }
                if (auto* product = qobject_cast<LumetraWindow*>(window)) {
                    logPane(product);
                    logEditTargets(product);
                }
                qCDebug(lumetraWindowLog, "window state maximized=%d split=%d size=%dx%d pos=%d,%d title=%s",
                        window->isMaximized() ? 1 : 0, window->splitMode(), window->width(), window->height(),
                        window->geometry().x(), window->geometry().y(), qPrintable(window->windowTitle()));
                logBrowser(window);
            });
            // Again after each change between the grid and the preview,
            // once the scene has laid itself out.
            if (MainScene* scene = window->mainScene())
                QObject::connect(scene, &MainScene::currentStateChanged, window,
                                 [window] { QTimer::singleShot(0, window, [window] { logBrowser(window); }); });
        }
        return made;
    });
    StandaloneHostApplication::setFileOpenDialog([](StandaloneHostApplication&, QWidget* window) {
        auto* filterWindow = qobject_cast<FilterWindow*>(window);
        if (!filterWindow)
            return;
        filterWindow->openFilesFromDialog();
    });
}
