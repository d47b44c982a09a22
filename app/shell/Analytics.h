#pragma once

#include "library/exchange/Exporter.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

class QNetworkAccessManager;
class QNetworkReply;

// The product version text of the running program; "?.?.?" when the build
// carries none.
QString productVersionString();

// The process-wide usage-report collector. Any part of the program records
// named values; at an export, after the machine facts and at quit they
// become one JSON report, stored base64-encoded in a file of the reports
// folder. Only with the user's consent ("AnalyticsEnabled" true at start)
// are the stored reports uploaded, over HTTPS with certificate checks, to
// the endpoint of the preferences; a file is deleted only after a 2xx
// answer. Without a client identifier (the installer's
// "EntityResolver.guid") nothing is recorded, stored or sent.
class Analytics : public QObject, public UsageReportSink
{
    Q_OBJECT
public:
    // Where the collector keeps its files and what its reports name.
    struct Places
    {
        QString clientIdFile;  // <common data>/Quarrow/EntityResolver.guid
        QString reportsFolder; // <roaming data>/Quarrow/Lumetra 6/reports
        QString productName;   // "Lumetra 6"
        QString version;       // the build's product version text
    };
    static Places defaultPlaces();
    static Analytics& instance();

    // Reads the client identifier and the consent; reports are written
    // only after this, uploads only after start().
    explicit Analytics(const Places& places, QObject* parent = nullptr);
    ~Analytics() override;

    void recordEvent(const QString& category, const QString& key, const QString& value) override;
    void writeReport() override;
    // At start-up, before the main window: uploads only with consent.
    void start();
    // Consent withdrawn or refused: nothing more is recorded or sent, the
    // uploads in flight are aborted and the stored reports deleted.
    void disableAndPurge();
    // Writes the last report and waits at most kQuitWaitMs for uploads.
    void flushOnQuit();

    // The report text of what is recorded now (without writing it).
    QByteArray reportText() const;

    bool isRecording() const { return recordingEnabled; }
    bool isSending() const { return sendingEnabled; }
    bool isOffline() const { return offline; }
    int uploadsInFlight() const { return pendingReplies.size(); }
    QUuid clientIdentifier() const { return clientId; }
    QString reportsFolderPath() const { return reportsFolder; }
    QUrl endpoint() const { return endpointUrl; }

    static constexpr int kMaxStoredReports = 500;
    static constexpr int kMaxUploads = 5;
    static constexpr int kQuitWaitMs = 5000;
    // Preferences (group "FilterDialog") naming the report endpoint: an
    // https URL; a URL without a path gets "/api/json". A build whose
    // version begins with "0.0.0.0" reports to the test endpoint.
    static const char* const kEndpointKey;
    static const char* const kTestEndpointKey;
    static QUrl endpointFromSetting(const QString& text);

public slots:
    void replyFinished(QNetworkReply* reply);
    void sendPendingReports();

private:
    QStringList storedReports() const;
    QString createReportFile(const QByteArray& content) const;
    void schedulePass();

    QNetworkAccessManager* manager = nullptr;
    QMap<QString, QMap<QString, QStringList>> events;
    QMap<QNetworkReply*, QString> pendingReplies;
    QNetworkReply* probeReply = nullptr;
    QString reportsFolder;
    bool sendingEnabled = false;
    bool recordingEnabled = false;
    QDateTime startTime;
    QUuid clientId;
    QString productName;
    QString version;
    QUrl endpointUrl;
    bool offline = true;
    bool quitting = false;
};
