#pragma once

#include "library/media/MediaItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QString>
#include <QTime>
#include <QTranslator>

#include <memory>

class ApplicationFilterHost;
class Exporter;
class IHostAdapter;
class Importer;
class QDir;
class QWidget;

// The application object every part of the program reaches through qApp:
// names, folders, the interface language, DPI scaling, the main window and
// its flags, the exporter and the importer.
class BaseGraphicsApplication : public QApplication
{
    Q_OBJECT
public:
    BaseGraphicsApplication(int& argc, char** argv);
    ~BaseGraphicsApplication() override;

    virtual Qt::WindowFlags mainWindowFlags() const;
    virtual QWidget* mainWindow() const { return nullptr; }
    virtual std::shared_ptr<QWidget> mainWindowPtr() const { return {}; }
    virtual IHostAdapter* hostAdapter() const = 0;

    static QString organizationName() { return QStringLiteral("Quarrow"); }
    static QString organizationDomain() { return QStringLiteral("quarrow.example"); }
    static QString applicationName() { return QStringLiteral("Lumetra 6"); }
    static QString productName() { return QStringLiteral("Lumetra"); }
    static QString helpUrl();
    static QString legalNotice();
    static QString factoryDefaultName();
    static QString defaultName();
    static QIcon applicationIcon();
    static QString uiLanguage();
    static QString normalizeLanguageCode(const QString& code);
    // Root of the machine-wide data: <prefix>/share of the installation.
    static QString commonAppDataPath();
    // The factory data folder ("AppData" search path): LUMETRA_FACTORY_DIR
    // when set, else <commonAppDataPath>/Quarrow/Lumetra 6.
    static QString factoryDataPath();
    // Where the translation files lie: the factory data's "translations"
    // folder when there is one, else the factory data folder itself.
    static QString translationsFolder();
    static QString roamingAppDataPath();
    static QString userFolder();
    static bool makePath(const QString& path);
    static bool makeDirPath(const QDir& dir, const QString& path);

    // Size scaled for the horizontal DPI of the primary screen.
    int scaleForDpi(int size);
    static int scaleForDpi(int size, int dpi);
    double devicePixelRatio() const { return highDpiEnabled ? highDpiFactor : 1.0; }
    bool isHighDpiEnabled() const { return highDpiEnabled; }
    void setHighDpiEnabled(bool enabled);

    void exportMedia(MediaListPtr items);

    Exporter& exporter() const { return *m_exporter; }
    Importer& importer() const { return *m_importer; }
    // Milliseconds since the program started (also across midnight).
    qint64 sessionElapsedMs() const { return m_sessionClock.elapsed(); }
    ApplicationFilterHost& filterHostImpl() const { return *m_filterHost; }

public slots:
    // Applies the palette and the style sheet (built in, or the override
    // files of AppData:styles); may run any number of times.
    void initApplicationStyle();

public:
    // True while the key that shows the unprocessed image is held.
    bool originalShown = false;

private:
    void loadTranslators();

    QTranslator translator;
    QTranslator qtTranslator;
    int screenDpi = -1;
    float highDpiFactor = 1.0f;
    bool highDpiEnabled = false;
    std::unique_ptr<ApplicationFilterHost> m_filterHost;
    std::shared_ptr<Exporter> m_exporter;
    std::shared_ptr<Importer> m_importer;
    QElapsedTimer m_sessionClock;
};
