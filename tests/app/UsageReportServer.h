/*
 * Runs a Python HTTPS endpoint as a child process and lets a test read back what that process
 * wrote to a folder. The constructor starts it and takes the port from the first line on its
 * stdout, url() builds on that port, and received() and body() read the disk anew at each call.
 * The certificate and key must exist before a ReportServer is constructed with their folder and
 * name.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A self-signed certificate for 127.0.0.1, made with openssl.
inline bool makeCertificate(const QString& folder, const QString& name)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                              folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem"});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// The local HTTPS endpoint of tests/app/tools/usage_report_server.py.
class ReportServer
{
public:
    ReportServer(const QString& certFolder, const QString& certName, const QString& postMode, const QString& out)
        : outFolder(out)
    {
        QDir().mkpath(out);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("python3"),
                      {QStringLiteral(LUMETRA_SOURCE_DIR "/tests/app/tools/usage_report_server.py"), "--cert",
                       certFolder + "/" + certName + ".pem", "--key", certFolder + "/" + certName + ".key", "--out",
                       out, "--post", postMode});
        // port stays 0 when python3 does not start, prints nothing within 20 seconds or prints a
        // line that is no number.
        if (process.waitForStarted() && process.waitForReadyRead(20000))
            port = process.readLine().trimmed().toInt();
    }
    ~ReportServer()
    {
        // Closing stdin comes first, which leaves the child 2 seconds to end by itself before it
        // is killed.
        process.closeWriteChannel();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port); }
    QStringList received(const QString& prefix = QStringLiteral("post-")) const
    {
        return QDir(outFolder).entryList({prefix + "*.txt"}, QDir::Files, QDir::Name);
    }
    QByteArray body(const QString& name) const
    {
        QFile file(outFolder + "/" + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    int port = 0;

private:
    QProcess process;
    QString outFolder;
};
