#include "BrowserTestSupport.h"

#include <QGraphicsSceneHoverEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <QAction>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "library/presets/UsageCounters.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/EditSettingsDlg.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsView.h"
#include "ui/presets/SettingsWidget.h"

namespace {

constexpr int kFeather = fourCharCode("Lxvf");

// A photograph whose own set, named "Before", holds a feather of 50: what
// leaving the browser after a hover must give back.
std::shared_ptr<ImageMediaItem> photoSetToBefore()
{
    auto photo = photoOfSize(600, 400);
    MediaParams before;
    before.setValue(kFeather, 50);
    before.setValue(kKeySettingName, "Before");
    photo->SetParams(std::make_shared<MediaParams>(before));
    return photo;
}

// The window's side of the hover preview: every parameter set the library
// sends becomes the window's current parameters (a copy, replacing the old
// ones) and is handed to the photograph. Its controls, as the effect
// window's, are shown only the values of the keys a set holds.
class PreviewWindow : public QObject
{
public:
    PreviewWindow(SettingsManager* library, std::shared_ptr<ImageMediaItem> photo)
        : photo(std::move(photo))
    {
        connect(library, &SettingsManager::newParametersFromSettingsManager, this, [this](MediaParamsPtr params) {
            current = *params;
            this->photo->SetParams(std::make_shared<MediaParams>(*params));
            received.append(*params);
            for (int key : params->keys())
                controls.insert(key, params->value(key));
        });
    }
    std::shared_ptr<ImageMediaItem> photo;
    MediaParams current;
    QList<MediaParams> received;
    QMap<int, QVariant> controls;
};

class PanelTest : public ::testing::Test
{
protected:
    PanelTest()
    {
        QSettings().clear();
        writeLook(folders.factoryRoot + "/Film__Warm.f1s", "Warm", "Film", kModeColorFilm,
                  QStringLiteral("        <param keyid=\"%1\">25</param>\n").arg(kFeather));
        writeLook(folders.factoryRoot + "/Film__Cold.f1s", "Cold", "Film", kModeColorFilm,
                  QStringLiteral("        <param keyid=\"%1\">75</param>\n").arg(kFeather));
        writeLook(folders.userRoot + "/Mine__Soft.f1s", "Soft", "Mine", kModeColorFilm);
        library = std::make_unique<SettingsManager>();
        warm = library->FindSettingKey("Film", "Warm", false);
        cold = library->FindSettingKey("Film", "Cold", false);
        soft = library->FindSettingKey("Mine", "Soft", true);
    }

    ~PanelTest() override
    {
        delete widget;
        // The scene outlives its panel and tells the library when it goes.
        delete scene;
        library.reset();
    }

    void build()
    {
        widget = new SettingsWidget(&host, nullptr, &server, library.get());
        widget->resize(340, 700);
        widget->show();
        scene = widget->scene();
    }

    void hoverEnter(const QString& key)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverEnter);
        scene->sendEvent(itemOf(*scene, key), &event);
    }

    void enterView()
    {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(widget->view, &event);
    }

    void leaveView()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget->view, &event);
    }

    BrowserFolders folders;
    FakeThumbnailServer server;
    FakeBrowserHost host;
    std::unique_ptr<SettingsManager> library;
    SettingsWidget* widget = nullptr;
    SettingsScene* scene = nullptr;
    QString warm, cold, soft;
};

} // namespace

TEST_F(PanelTest, StoredWidthAndColumnModeAreRestoredWithinTheirLimits)
{
    struct Case
    {
        QVariant width;
        int preferred;
        QVariant columns;
        int mode;
    };
    const Case cases[] = {
        {QVariant(), 300, QVariant(), 2}, {40, 100, 0, 2}, {100, 100, 5, 2}, {101, 101, 1, 1}, {320, 320, 3, 3},
    };
    for (const Case& c : cases) {
        // The panel writes its width when it goes.
        delete widget;
        widget = nullptr;
        QSettings settings;
        settings.clear();
        if (c.width.isValid())
            settings.setValue("FilterDialog/SettingsWidgetWidth", c.width);
        if (c.columns.isValid())
            settings.setValue("FilterDialog/PresetNumberColumns", c.columns);
        uiUsageCounters().clear();
        delete scene;
        library.reset();
        library = std::make_unique<SettingsManager>();
        widget = new SettingsWidget(&host, nullptr, &server, library.get());
        scene = widget->scene();
        EXPECT_EQ(widget->preferredWidth, c.preferred);
        EXPECT_EQ(scene->numberColumns, c.mode);
        EXPECT_EQ(widget->twoColumnsButton->isChecked(), c.mode == 2);
        EXPECT_EQ(widget->threeColumnsButton->isChecked(), c.mode == 3);
        EXPECT_EQ(widget->namesOnlyButton->isChecked(), c.mode == 1);
        EXPECT_EQ(QSettings().value("FilterDialog/PresetNumberColumns").toInt(), c.mode);
        EXPECT_FALSE(uiUsageCounters().contains("ToggleNumberColumns"));
        EXPECT_TRUE(widget->allButton->isChecked());
        EXPECT_FALSE(widget->deleteButton->isEnabled());
    }
    widget->twoColumnsButton->click();
    EXPECT_EQ(uiUsageCounters().value("ToggleNumberColumns"), 1);
}

TEST_F(PanelTest, TheLibraryFillsTheSceneAndFilterButtonsFollowTheView)
{
    build();
    EXPECT_EQ(scene->settingKeysInOrder().size(), 3);
    widget->colorButton->defaultAction()->trigger();
    EXPECT_TRUE(widget->colorButton->isChecked());
    for (QToolButton* b : {widget->allButton, widget->blackAndWhiteButton, widget->userButton, widget->favoriteButton,
                           widget->recentButton})
        EXPECT_FALSE(b->isChecked());
    widget->blackAndWhiteButton->defaultAction()->trigger();
    EXPECT_TRUE(widget->blackAndWhiteButton->isChecked());
    EXPECT_FALSE(widget->colorButton->isChecked());
}

TEST_F(PanelTest, UndoShowsTheRestoredSettingWithoutANewStepAndNewParametersOnlyShow)
{
    build();
    QSignalSpy undo(widget, &SettingsWidget::AddUndoStep);
    uiUsageCounters().clear();
    widget->selectSetting("Mine", "Soft", true);
    EXPECT_EQ(scene->currentKey(), soft);
    EXPECT_TRUE(widget->deleteButton->isEnabled());
    EXPECT_EQ(uiUsageCounters().value("UserSettingsTried"), 1);
    widget->selectSetting("Mine", "Nothing", true);
    EXPECT_TRUE(scene->currentKey().isEmpty());
    EXPECT_FALSE(widget->deleteButton->isEnabled());

    // A photograph's own parameters name a setting: shown, not applied.
    QSignalSpy emitted(library.get(), &SettingsManager::newParametersFromSettingsManager);
    auto params = std::make_shared<MediaParams>();
    params->setValue(kKeySettingName, "Warm");
    params->setValue(kKeySettingCategory, "Film");
    params->setValue(kKeyUserSetting, false);
    library->onNewParameters(params);
    EXPECT_EQ(scene->currentKey(), warm);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(emitted.count(), 0);

    // A click applies it as one undo step.
    widget->selectNextSetting();
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(emitted.count(), 1);
}

TEST_F(PanelTest, HoveringPreviewsOnTopOfTheSnapshotAndLeavingRestoresIt)
{
    build();
    auto photo = photoSetToBefore();
    PreviewWindow window(library.get(), photo);
    widget->setCurrentImage(photo);
    const MediaParams original = photo->GetParams();
    window.current = original;

    // Entering and leaving without a thumbnail sends nothing.
    enterView();
    leaveView();
    EXPECT_TRUE(window.received.isEmpty());

    enterView();
    hoverEnter(warm);
    ASSERT_EQ(window.received.size(), 1);
    EXPECT_EQ(window.current.value(kFeather).toInt(), 25);
    EXPECT_FALSE(window.current.value(kKeyModified).toBool());
    EXPECT_TRUE(window.current.contains(kKeyModified));
    hoverEnter(cold);
    EXPECT_EQ(window.current.value(kFeather).toInt(), 75);
    leaveView();
    ASSERT_EQ(window.received.size(), 3);
    const MediaParams restored = window.current;
    for (int key : original.keys())
        EXPECT_EQ(restored.value(key), original.value(key)) << fourCharCodeText(key).toStdString();
    EXPECT_EQ(restored.value(kFeather).toInt(), 50);

    // A click while hovering keeps the clicked setting after leaving.
    enterView();
    hoverEnter(cold);
    scene->selectSetting(cold);
    leaveView();
    EXPECT_EQ(window.current.value(kFeather).toInt(), 75);

    // Switched off: nothing is previewed or restored.
    QSettings().setValue("FilterDialog/hoverWholePreviewEnabled", false);
    widget->readHoverPreviewPreference();
    const int count = window.received.size();
    enterView();
    hoverEnter(warm);
    leaveView();
    EXPECT_EQ(window.received.size(), count);
}

// A photograph whose set lacks keys a hovered look sets (a black-and-white
// look over a colour photograph): leaving the browser must put the controls
// back as well as the preview, or a save would store what they do not show.
TEST_F(PanelTest, LeavingTheBrowserRestoresTheControlsOfKeysThePhotographLacks)
{
    constexpr int kContrast = fourCharCode("CFbc");
    writeLook(folders.factoryRoot + "/BW__Pan.f1s", "Pan", "BW", kModeBlackAndWhite,
              QStringLiteral("        <param keyid=\"%1\">10</param>\n"
                             "        <param keyid=\"%2\">15</param>\n")
                  .arg(kFeather)
                  .arg(kContrast));
    library = std::make_unique<SettingsManager>();
    const QString pan = library->FindSettingKey("BW", "Pan", false);
    ASSERT_FALSE(pan.isEmpty());
    build();
    auto photo = photoSetToBefore();
    PreviewWindow window(library.get(), photo);
    widget->setCurrentImage(photo);
    const ParameterRegistry& registry = ParameterRegistry::instance();
    ASSERT_TRUE(registry.isRegistered(kContrast));
    ASSERT_NE(registry.defaultValue(kKeyFilterMode).toInt(), kModeBlackAndWhite);

    enterView();
    hoverEnter(pan);
    ASSERT_EQ(window.controls.value(kKeyFilterMode).toInt(), kModeBlackAndWhite);
    ASSERT_EQ(window.controls.value(kContrast).toDouble(), 15);
    leaveView();

    EXPECT_EQ(window.current.value(kFeather).toInt(), 50);
    EXPECT_EQ(window.controls.value(kKeyFilterMode), registry.defaultValue(kKeyFilterMode));
    EXPECT_EQ(window.controls.value(kContrast).toDouble(), registry.defaultValue(kContrast).toDouble());
    // Whatever the controls show is what the window holds, and so what a save writes.
    QStringList differing;
    for (auto it = window.controls.constBegin(); it != window.controls.constEnd(); ++it) {
        if (window.current.value(it.key()) != it.value())
            differing << fourCharCodeText(it.key());
    }
    EXPECT_EQ(differing.join(' ').toStdString(), "");

    // After a click while hovering, the next visit restores the clicked look
    // in full, although the hovered one sets keys it lacks.
    enterView();
    hoverEnter(warm);
    scene->selectSetting(warm);
    hoverEnter(pan);
    leaveView();
    EXPECT_EQ(window.current.value(kFeather).toInt(), 25);
    EXPECT_EQ(window.controls.value(kKeyFilterMode).toInt(), kModeColorFilm);
    EXPECT_EQ(window.controls.value(kContrast).toDouble(), registry.defaultValue(kContrast).toDouble());
}

TEST_F(PanelTest, WithoutAPhotographNothingIsPreviewed)
{
    build();
    QSignalSpy emitted(library.get(), &SettingsManager::newParametersFromSettingsManager);
    enterView();
    hoverEnter(warm);
    leaveView();
    EXPECT_EQ(emitted.count(), 0);
}

TEST_F(PanelTest, TheSceneOutlivesThePanelSafely)
{
    build();
    scene->showSelection(soft);
    delete widget;
    widget = nullptr;
    EXPECT_EQ(SettingsWidget::current(), nullptr);
    scene->clearSelection();
    scene->showColor();
    scene->hoverPreview(warm);
    scene->hoverLeft();
    EXPECT_TRUE(scene->currentKey().isEmpty());
}

// The window owns the scene and deletes it before the panel and its view;
// the view's scroll bar moves back to the top as the scene leaves it. That
// move must not reach the scene half destroyed (it started a timer the scene
// had already destroyed, and the heap was corrupted at quit), nor may the
// panel, resized afterwards, reach the dead scene.
TEST_F(PanelTest, TheSceneGoingBeforeItsViewLeavesTheViewFirst)
{
    build();
    QTest::qWait(200);
    // Scrolled down a long list (three looks fill no view: the range is the
    // one a long list gets).
    QScrollBar* bar = widget->view->verticalScrollBar();
    bar->setRange(0, 400);
    bar->setValue(300);
    QSignalSpy moved(bar, &QScrollBar::valueChanged);
    // An observer ahead of the scene's scroll slot: a move while the scene
    // is being destroyed must find the slot no longer connected. Taking the
    // connection away here, when it is still there, both tells the fault and
    // keeps the slot from running on the scene's destroyed members.
    SettingsScene* const dying = scene;
    ASSERT_TRUE(QObject::disconnect(bar, &QScrollBar::valueChanged, dying, &SettingsScene::viewScrolled));
    bool destroying = false;
    int reachedWhileDestroyed = 0;
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [&] {
        if (destroying && QObject::disconnect(bar, &QScrollBar::valueChanged, dying, &SettingsScene::viewScrolled))
            ++reachedWhileDestroyed;
    });
    QObject::connect(bar, &QScrollBar::valueChanged, dying, &SettingsScene::viewScrolled);
    destroying = true;
    delete scene;
    destroying = false;
    scene = nullptr;
    EXPECT_GE(moved.count(), 1) << "the scroll bar did not move as the scene left";
    EXPECT_EQ(reachedWhileDestroyed, 0) << "the scroll bar's move reached the scene's slot during its destruction";
    EXPECT_EQ(widget->view->scene(), nullptr);
    // A timer the dead scene started would fire now.
    QTest::qWait(200);
    bar->setValue(0);
    widget->resize(340, 300);
    QTest::qWait(100);
}

TEST_F(PanelTest, ClickingTheStarTogglesTheFavourite)
{
    build();
    openAll(*scene);
    SettingThumbnail* item = itemOf(*scene, warm);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    scene->sendEvent(item->star, &focus);
    item = itemOf(*scene, warm);
    EXPECT_TRUE(item->data(kDataFavorite).toBool());
    EXPECT_TRUE(library->entry(warm)->favourite);
    EXPECT_TRUE(item->star->isVisible());
    EXPECT_EQ(item->star->toolTip(), "Remove this preset from favorites");
    scene->sendEvent(item->star, &focus);
    EXPECT_FALSE(itemOf(*scene, warm)->data(kDataFavorite).toBool());
    EXPECT_FALSE(itemOf(*scene, warm)->star->isVisible());
}

// A real click on the star, through the view: the scene gives the star focus
// (the toggle), and the same press must not go on to the thumbnail beneath.
TEST_F(PanelTest, AClickOnTheStarTogglesTheFavouriteAndNothingElse)
{
    build();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    openAll(*scene);
    QSignalSpy applied(library.get(), &SettingsManager::newParametersFromSettingsManager);
    QGraphicsView* view = widget->view;
    auto pointOn = [&](QGraphicsItem* item) {
        return item->deviceTransform(view->viewportTransform()).map(item->boundingRect().center()).toPoint();
    };
    for (bool favourite : {true, false}) {
        SettingThumbnail* item = itemOf(*scene, warm);
        item->star->show(); // as while the pointer is over the thumbnail
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOn(item->star));
        EXPECT_EQ(itemOf(*scene, warm)->data(kDataFavorite).toBool(), favourite);
        EXPECT_EQ(library->entry(warm)->favourite, favourite);
        EXPECT_TRUE(scene->currentKey().isEmpty()) << "the star's click selected the look";
        EXPECT_EQ(applied.count(), 0) << "the star's click applied the look";
    }
    // Beside the star the thumbnail takes the click as ever.
    SettingThumbnail* item = itemOf(*scene, warm);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      item->deviceTransform(view->viewportTransform()).map(QPointF(10, 10)).toPoint());
    EXPECT_EQ(scene->currentKey(), warm);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FALSE(itemOf(*scene, warm)->data(kDataFavorite).toBool());
}

TEST_F(PanelTest, DroppedFilesAreImportedOnlyWhenStandalone)
{
    build();
    openAll(*scene);
    for (int kind : {1, 2, 3}) {
        host.kind = kind;
        host.dropped.clear();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});
        QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
        enter.setMimeData(&mime);
        scene->sendEvent(itemOf(*scene, warm), &enter);
        EXPECT_EQ(enter.isAccepted(), kind == 1);
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setMimeData(&mime);
        scene->sendEvent(itemOf(*scene, warm), &drop);
        EXPECT_EQ(host.dropped.size(), kind == 1 ? 1 : 0) << kind;
    }
}

TEST(EditSettingsDialog, InitialCategoryChoiceTable)
{
    struct Case
    {
        QString category;
        QStringList categories;
        bool existing;
        QString comboText;
        QString newText;
    };
    const Case cases[] = {
        {"", {"Mine", "Other"}, false, "Mine", "My Presets"},
        {"Recently Used", {"Mine", "Recently Used"}, false, "Mine", "My Presets"},
        {"mine", {"Mine"}, false, "Mine", "mine"},
        {"Other", {"mine", "Other", "Alpha"}, true, "Other", ""},
        {"Mine", {}, false, "", "Mine"},
    };
    for (const Case& c : cases) {
        EditSettingsDlg dialog(nullptr, "Name", c.category, c.categories, "  about  ");
        EXPECT_EQ(dialog.existingRadio->isChecked(), c.existing) << c.category.toStdString();
        EXPECT_EQ(dialog.newRadio->isChecked(), !c.existing);
        EXPECT_EQ(dialog.categoryCombo->currentText(), c.comboText);
        EXPECT_EQ(dialog.newCategoryEdit->text(), c.newText);
        EXPECT_EQ(dialog.categoryCombo->isEnabled(), c.existing);
        EXPECT_EQ(dialog.description(), "about");
        for (int i = 0; i < dialog.categoryCombo->count(); ++i)
            EXPECT_NE(dialog.categoryCombo->itemText(i), "Recently Used");
        if (c.categories.isEmpty())
            EXPECT_FALSE(dialog.existingRadio->isEnabled());
    }
    EditSettingsDlg sorted(nullptr, "Name", "", {"beta", "Alpha", "gamma"}, "");
    EXPECT_EQ(sorted.categoryCombo->itemText(0), "Alpha");
    EXPECT_EQ(sorted.categoryCombo->itemText(1), "beta");
}

TEST(EditSettingsDialog, AcceptRefusesEmptyNamesAndTheProtectedCategory)
{
    struct Case
    {
        QString name;
        QString newCategory;
        bool accepted;
        QString message;
    };
    const Case cases[] = {
        {"", "Mine", false, "The Name cannot be empty"},
        {"Soft", "", false, "The Category name cannot be empty"},
        {"Soft", "recently USED", false, "\"Recently Used\" is a protected category and cannot be used."},
        {"  ", "Mine", true, ""},
    };
    for (const Case& c : cases) {
        EditSettingsDlg dialog(nullptr, c.name, "", {"Mine"}, "");
        dialog.newCategoryEdit->setText(c.newCategory);
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        dialog.accept();
        // An accepted case shows no box: its answering timer must not be left
        // for a later box (it would write to `shown` of a finished case).
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name.toStdString();
        EXPECT_EQ(shown, c.message);
        if (c.accepted)
            EXPECT_EQ(dialog.name(), c.name);
    }
    EXPECT_TRUE(EditSettingsDlg::confirmReplace(nullptr, "/nonexistent/file.f1s", "x"));
    EXPECT_TRUE(EditSettingsDlg::removeFileOrWarn(nullptr, "/nonexistent/file.f1s"));
}

// What the window's check refuses (a name that makes no file) and an
// "Existing" choice without any category are refused in the dialog, which
// stays open with what was typed; a preset without a category is not offered.
TEST(EditSettingsDialog, RefusalsKeepTheDialogOpenAndNoChoiceGivesNoCategory)
{
    auto answerBox = [](QString& shown, QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&shown, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->done(button);
            }
        });
    };
    EditSettingsDlg withEmpty(nullptr, "Name", "Mine", {"", "Mine", ""}, "");
    ASSERT_EQ(withEmpty.categoryCombo->count(), 1);
    EXPECT_EQ(withEmpty.categoryCombo->itemText(0), "Mine");
    EXPECT_EQ(withEmpty.category(), "Mine");

    // Offered only a preset without a category: "Existing" has nothing to give.
    EditSettingsDlg onlyEmpty(nullptr, "Name", "", {""}, "");
    onlyEmpty.existingRadio->setChecked(true);
    ASSERT_EQ(onlyEmpty.category(), QString());
    QString shown;
    answerBox(shown, QMessageBox::Ok);
    onlyEmpty.accept();
    EXPECT_EQ(shown, "The Category name cannot be empty");
    EXPECT_NE(onlyEmpty.result(), QDialog::Accepted);

    EditSettingsDlg checked(nullptr, ".hidden", "", {}, "");
    QStringList asked;
    checked.setInputCheck([&asked](const QString& name, const QString& category) {
        asked << name + "|" + category;
        return name.startsWith('.') ? QStringLiteral("no full stop") : QString();
    });
    shown.clear();
    answerBox(shown, QMessageBox::Ok);
    checked.accept();
    EXPECT_EQ(shown, "no full stop");
    EXPECT_NE(checked.result(), QDialog::Accepted);
    EXPECT_EQ(checked.name(), ".hidden") << "what was typed stays";
    checked.nameEdit->setText("Visible");
    checked.accept();
    EXPECT_EQ(checked.result(), QDialog::Accepted);
    EXPECT_EQ(asked, QStringList({".hidden|My Presets", "Visible|My Presets"}));
}

TEST(EditSettingsDialog, ConfirmReplaceAsksOnlyForAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Mine__Soft.f1s");
    EXPECT_TRUE(EditSettingsDlg::confirmReplace(nullptr, path, "Soft"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QPair<QMessageBox::StandardButton, bool> answers[] = {
        {QMessageBox::Yes, true}, {QMessageBox::No, false}, {QMessageBox::Escape, false}};
    for (const auto& answer : answers) {
        QString shown;
        QTimer::singleShot(0, [&shown, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            if (answer.first == QMessageBox::Escape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            } else {
                box->button(answer.first)->click();
            }
        });
        EXPECT_EQ(EditSettingsDlg::confirmReplace(nullptr, path, "Soft"), answer.second) << answer.first;
        EXPECT_EQ(shown, " 'Soft' already exists. Would you like to replace it? This operation cannot be undone");
    }
}

TEST_F(PanelTest, DraggingTheHandleResizesWithinTheLimits)
{
    build();
    // Narrowing acts while the panel is wider than its layout's minimum.
    const int wide = widget->layout()->minimumSize().width() + 60;
    struct Case
    {
        int start, dx, spare, expected;
    };
    const Case cases[] = {
        {wide, 250 - wide, 1000, 300},                                              // never below 300 by dragging
        {wide, -20, 1000, wide - 20},  {320, 100, 1000, 420}, {320, 500, 500, 500}, // stops at the window's spare width
        {400, 50, 350, 350}, // a spare width below the panel narrows it
    };
    for (const Case& c : cases) {
        widget->resize(c.start, 700);
        widget->preferredWidth = c.start;
        host.spare = c.spare;
        uiUsageCounters().remove("VisualBrowser-NewSize");
        const QPoint from = widget->resizeHandler->mapToGlobal(QPoint(3, 300));
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 300), from, Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget->resizeHandler, &down);
        QMouseEvent move(QEvent::MouseMove, QPointF(3 + c.dx, 300), from + QPoint(c.dx, 0), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->resizeHandler, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3 + c.dx, 300), from + QPoint(c.dx, 0), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->resizeHandler, &up);
        EXPECT_EQ(widget->preferredWidth, c.expected) << c.start << " " << c.dx;
        EXPECT_EQ(uiUsageCounters().value("VisualBrowser-NewSize"), 1);
        EXPECT_EQ(scene->resizeAnchorItem, nullptr);
    }
}

TEST_F(PanelTest, TheSearchFieldOpensClosesAndClearsTheSearch)
{
    build();
    openAll(*scene);
    uiUsageCounters().clear();
    widget->onSearch();
    ASSERT_TRUE(waitFor([&] { return widget->searchField->maximumHeight() > 0 && widget->searchField->hasFocus(); }));
    EXPECT_EQ(uiUsageCounters().value("searchBoxUsed"), 1);
    EXPECT_TRUE(widget->searchField->clearButton->icon().isNull());
    widget->searchField->setText("Warm");
    EXPECT_FALSE(widget->searchField->clearButton->icon().isNull());
    EXPECT_FALSE(itemOf(*scene, cold)->isVisible());
    widget->searchField->clearButton->click();
    EXPECT_TRUE(widget->searchField->text().isEmpty());
    EXPECT_TRUE(itemOf(*scene, cold)->isVisible());
    widget->searchField->setText("Warm");
    widget->onSearch(); // closing clears the search too
    EXPECT_TRUE(itemOf(*scene, cold)->isVisible());
    ASSERT_TRUE(waitFor([&] { return widget->searchField->maximumHeight() == 0; }));
    EXPECT_EQ(uiUsageCounters().value("searchBoxUsed"), 1);
}

TEST_F(PanelTest, AColumnModeOpensTheSelectedSettingsCategoryAndRevealsItAfterTheAnimation)
{
    build();
    scene->showSelection(soft);
    scene->collapseAll();
    waitFor([&] { return !scene->isAnimating(); });
    CategoryObject* mine = categoryOf(*scene, "Mine");
    ASSERT_TRUE(mine->isCollapsed());
    widget->threeColumnsButton->click();
    EXPECT_EQ(scene->numberColumns, 3);
    EXPECT_TRUE(widget->threeColumnsButton->isChecked());
    EXPECT_FALSE(widget->twoColumnsButton->isChecked());
    EXPECT_EQ(QSettings().value("FilterDialog/PresetNumberColumns").toInt(), 3);
    EXPECT_EQ(mine->animDirection, 1);
    EXPECT_TRUE(scene->revealPending);
    waitFor([&] { return !scene->isAnimating(); });
    EXPECT_FALSE(scene->revealPending);
    EXPECT_FALSE(mine->isCollapsed());

    delete widget;
    widget = nullptr;
    EXPECT_GT(QSettings().value("FilterDialog/SettingsWidgetWidth").toInt(), 100) << "the width is kept";
}
