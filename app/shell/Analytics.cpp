#include "app/shell/Analytics.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "base/qt/SourceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#ifndef LUMETRA_PRODUCT_VERSION
#define LUMETRA_PRODUCT_VERSION ""
#endif

namespace {

const QString kReportFilter = QStringLiteral("*.txt");

// One text as a JSON string, quotation marks included. Qt writes a lone
// value only inside an array or object, so the brackets are cut off.
QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool isSuccess(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

QNetworkRequest makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // An answer that points elsewhere is not followed: it could lead off
    // HTTPS, and it is no delivery either.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration ssl = request.sslConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    return request;
}

} // namespace

const char* const Analytics::kEndpointKey = "Usage Report Endpoint";
const char* const Analytics::kTestEndpointKey = "Usage Report Test Endpoint";

QString productVersionString()
{
    const QString version = QStringLiteral(LUMETRA_PRODUCT_VERSION);
    return version.isEmpty() ? QStringLiteral("?.?.?") : version;
}

Analytics::Places Analytics::defaultPlaces()
{
    Places places;
    const QString organization = BaseGraphicsApplication::organizationName();
    // The identifier lies in the organisation's folder, beside the
    // application's machine-wide data folder (<common>/Quarrow/Lumetra 6).
    const QString factory = BaseGraphicsApplication::factoryDataPath();
    if (!factory.isEmpty())
        places.clientIdFile = QFileInfo(factory).path() + QStringLiteral("/EntityResolver.guid");
    const QString roaming = BaseGraphicsApplication::roamingAppDataPath();
    if (!roaming.isEmpty())
        places.reportsFolder = roaming + QLatin1Char('/') + organization + QLatin1Char('/') +
                               BaseGraphicsApplication::applicationName() + QStringLiteral("/reports");
    places.productName = BaseGraphicsApplication::applicationName();
    places.version = QStringLiteral(LUMETRA_PRODUCT_VERSION);
    return places;
}

Analytics& Analytics::instance()
{
    // Never destroyed: the network objects must not go after the
    // application object at process exit.
    static Analytics* collector = new Analytics(defaultPlaces());
    return *collector;
}

QUrl Analytics::endpointFromSetting(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    // Reports travel over HTTPS only; anything else is no endpoint.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QUrl();
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(QStringLiteral("/api/json"));
    return url;
}

Analytics::Analytics(const Places& places, QObject* parent)
    : QObject(parent)
{
    // Only a regular file: a pipe under its name would stop the start.
    QFile idFile;
    if (!places.clientIdFile.isEmpty() && SourceFile::open(places.clientIdFile, idFile) == SourceFile::Ok)
        clientId = QUuid(QString::fromUtf8(idFile.read(256)).trimmed().left(38));
    if (clientId.isNull() || places.reportsFolder.isEmpty())
        return;

    startTime = QDateTime::currentDateTimeUtc();
    productName = places.productName;
    version = places.version.isEmpty() ? productVersionString() : places.version;
    reportsFolder = places.reportsFolder;
    QDir().mkpath(reportsFolder);

    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    const char* endpointKey = places.version.startsWith(QLatin1String("0.0.0.0")) ? kTestEndpointKey : kEndpointKey;
    endpointUrl = endpointFromSetting(settings.value(QLatin1String(endpointKey)).toString());
    const QString consentKey = QLatin1String(Preferences::kAnalyticsEnabled);
    recordingEnabled = !settings.contains(consentKey) || settings.value(consentKey, false).toBool();
    if (recordingEnabled && storedReports().size() >= kMaxStoredReports) {
        recordingEnabled = false;
        const QString limitKey = QLatin1String(Preferences::kReportCountLimitReached);
        settings.setValue(limitKey, settings.value(limitKey, 0).toInt() + 1);
    }
}

Analytics::~Analytics()
{
    for (QNetworkReply* reply : pendingReplies.keys())
        reply->abort();
}

QStringList Analytics::storedReports() const
{
    if (reportsFolder.isEmpty())
        return {};
    return QDir(reportsFolder).entryList({kReportFilter}, QDir::Files, QDir::Time);
}

void Analytics::recordEvent(const QString& category, const QString& key, const QString& value)
{
    events[category][key].append(QString::fromUtf8(jsonString(value)));
}

QByteArray Analytics::reportText() const
{
    // Written by hand: the members keep this order, which a JSON document
    // of Qt 5 (sorting every object's keys) would not.
    QByteArray text;
    text += "{\"Session\":{\"client\":" + jsonString(clientId.toString(QUuid::WithoutBraces).toLower());
    text += ",\"timestamp\":" + jsonString(QString::number(startTime.toMSecsSinceEpoch()));
    text += ",\"product\":" + jsonString(productName);
    text += ",\"version\":" + jsonString(version);
    text += ",\"entries\":{";
    bool firstCategory = true;
    for (auto category = events.cbegin(); category != events.cend(); ++category) {
        if (!firstCategory)
            text += ',';
        firstCategory = false;
        text += jsonString(category.key()) + ":{";
        bool firstKey = true;
        for (auto key = category->cbegin(); key != category->cend(); ++key) {
            if (!firstKey)
                text += ',';
            firstKey = false;
            text += jsonString(key.key()) + ":[" + key->join(QLatin1Char(',')).toUtf8() + ']';
        }
        text += '}';
    }
    text += "}}}";
    return text;
}

QString Analytics::createReportFile(const QByteArray& content) const
{
    // A fresh name that no other report (of this or another run) holds;
    // NewOnly makes sure an existing file is never written over.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = reportsFolder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                             QStringLiteral(".txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return QString();
        }
        if (file.write(content) != content.size() || !file.flush()) {
            file.close();
            file.remove();
            return QString();
        }
        file.close();
        return path;
    }
    return QString();
}

void Analytics::writeReport()
{
    const bool due = recordingEnabled && !events.isEmpty();
    // The limit holds for the whole run: a full folder takes no report.
    if (due && storedReports().size() < kMaxStoredReports) {
        if (!createReportFile(reportText().toBase64()).isEmpty())
            schedulePass();
    }
    events.clear();
}

void Analytics::schedulePass()
{
    QTimer::singleShot(0, this, &Analytics::sendPendingReports);
}

void Analytics::start()
{
    if (clientId.isNull())
        return;
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    const QString consentKey = QLatin1String(Preferences::kAnalyticsEnabled);
    if (!settings.contains(consentKey) || !settings.value(consentKey, false).toBool())
        return;
    recordingEnabled = storedReports().size() < kMaxStoredReports;
    // No endpoint configured, or no TLS: nothing may leave the machine.
    if (!endpointUrl.isValid() || !QSslSocket::supportsSsl())
        return;
    sendingEnabled = true;
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        connect(manager, &QNetworkAccessManager::finished, this, &Analytics::replyFinished);
    }
    probeReply = manager->get(makeRequest(endpointUrl));
}

void Analytics::sendPendingReports()
{
    if (pendingReplies.size() >= kMaxUploads || !sendingEnabled || offline || !manager)
        return;
    const QString folder = QDir(reportsFolder).absolutePath();
    const QStringList pendingPaths = pendingReplies.values();
    for (const QString& name : storedReports()) {
        if (pendingReplies.size() >= kMaxUploads)
            break;
        const QString path = folder + QLatin1Char('/') + name;
        if (pendingPaths.contains(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray body = file.readAll();
        file.close();
        if (body.isEmpty()) {
            QFile::remove(path);
            continue;
        }
        QNetworkRequest request = makeRequest(endpointUrl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        pendingReplies.insert(manager->post(request, body), path);
    }
}

void Analytics::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply == probeReply)
        probeReply = nullptr;
    const auto pending = pendingReplies.find(reply);
    const bool wasPending = pending != pendingReplies.end();
    const QString path = wasPending ? pending.value() : QString();
    if (wasPending)
        pendingReplies.erase(pending);
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        return; // aborted on purpose: no word about the endpoint
    // Only a 2xx answer counts as delivered; the file stays otherwise.
    if (!isSuccess(reply)) {
        offline = true;
        return;
    }
    if (wasPending)
        QFile::remove(path);
    offline = false;
    if (!quitting)
        schedulePass();
}

void Analytics::disableAndPurge()
{
    sendingEnabled = false;
    recordingEnabled = false;
    events.clear();
    // Nothing more leaves the machine, also not what is on its way.
    const QList<QNetworkReply*> inFlight = pendingReplies.keys();
    pendingReplies.clear();
    for (QNetworkReply* reply : inFlight)
        reply->abort();
    if (probeReply)
        probeReply->abort();
    if (reportsFolder.isEmpty() || !QFileInfo(reportsFolder).isDir())
        return;
    QDir folder(reportsFolder);
    for (const QString& name : folder.entryList({kReportFilter}, QDir::Files))
        folder.remove(name);
}

void Analytics::flushOnQuit()
{
    quitting = true;
    writeReport();
    if (!sendingEnabled || offline)
        return;
    sendPendingReports();
    if (pendingReplies.isEmpty())
        return;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    connect(manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire a little early; each wake-up arms it again
    // for what is left, so the loop never waits on a timer that has gone.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 left = kQuitWaitMs; !pendingReplies.isEmpty() && left > 0; left = kQuitWaitMs - clock.elapsed()) {
        timer.start(int(left));
        loop.exec();
    }
    // What has not arrived by now stays stored for the next run.
    const QList<QNetworkReply*> late = pendingReplies.keys();
    pendingReplies.clear();
    for (QNetworkReply* reply : late)
        reply->abort();
}
