// The preset browser on screen with fifty factory looks and a photograph,
// for looking at it under Xvfb:  preset_browser_demo PHOTO [SECONDS]
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "BrowserTestSupport.h"
#include "RenderCheckSupport.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsWidget.h"

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Both variables are redirected before QApplication and the settings manager exist, so paths
    // resolved from them land in the temporary directory, which is removed on return.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Lumetra 6"));
    if (argc < 2) {
        fprintf(stderr, "usage: preset_browser_demo PHOTO [SECONDS]\n");
        return 2;
    }
    // Text that is not a number makes atoi give 0, and the demo then quits as soon as the event
    // loop runs.
    const int seconds = argc > 2 ? atoi(argv[2]) : 10;
    BrowserFolders folders;
    QFile::link(builtFactoryData() + "/Textures", folders.factoryData + "/Textures");
    // The looks are in place before the manager is constructed, so anything it reads at
    // construction is already there.
    copyFactoryLooks(builtFactoryData(), folders.factoryRoot, 50);
    SettingsManager library;
    FakeBrowserHost host;
    // Declared after host and library, the widget is destroyed before the objects it points to.
    SettingsWidget widget(&host, nullptr, nullptr, &library);
    widget.setWindowTitle(QStringLiteral("Presets"));
    widget.move(0, 0);
    widget.resize(360, 760);
    widget.show();
    auto photo = std::make_shared<ImageMediaItem>();
    photo->SetPath(QString::fromLocal8Bit(argv[1]));
    widget.setCurrentImage(photo);
    SettingsScene* scene = widget.scene();
    // Open the first two categories and select a setting, as a user would.
    for (int i = 0; i < 2 && i < scene->categories.size(); ++i)
        scene->categories[i]->expand();
    if (!scene->settingKeysInOrder().isEmpty()) {
        const QString key = scene->settingKeysInOrder().value(1);
        scene->setSettingData(key, kDataFavorite, true);
        scene->showSelection(key);
    }
    // The timer can only fire inside exec(), so the time spent setting up does not shorten the
    // loop: an argument of 3 waits 3000 ms.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
