#pragma once

#include <QApplication>
#include <QString>
#include <QTime>

#include <memory>

class Exporter;
class IHostAdapter;
class Importer;

// The application object every part of the program reaches through qApp:
// names, folders, the interface language, the exporter and the importer.
class BaseGraphicsApplication : public QApplication
{
    Q_OBJECT
public:
    BaseGraphicsApplication(int& argc, char** argv);
    ~BaseGraphicsApplication() override;

    static QString organizationName() { return QStringLiteral("Quarrow"); }
    static QString applicationName() { return QStringLiteral("Lumetra 6"); }
    static QString productName() { return QStringLiteral("Lumetra"); }
    static QString factoryDefaultName();
    static QString defaultName();
    static QString uiLanguage();
    static QString normalizeLanguageCode(const QString& code);
    static QString roamingAppDataPath();
    static QString userFolder();
    static bool makePath(const QString& path);

    virtual IHostAdapter* hostAdapter() const = 0;

    Exporter& exporter() const { return *m_exporter; }
    Importer& importer() const { return *m_importer; }

private:
    std::shared_ptr<Exporter> m_exporter;
    std::shared_ptr<Importer> m_importer;
    QTime m_sessionStart;
};
