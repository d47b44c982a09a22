#pragma once

#include <mutex>

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QThread>

// What the manifest check needs of the library, copied on the GUI thread
// before the check starts, so the check never reads the live entries.
struct ManifestSnapshot
{
    QString factoryRoot;
    QString userRoot;
    QSet<QString> keys;
    QList<QPair<QString, QString>> files; // key and absolute path, in key order
};

// What the check found; acted upon on the GUI thread after it finished.
struct ManifestFindings
{
    bool manifestStale = false;    // a factory file is unknown or a listed file is gone
    bool unknownUserFiles = false; // the user root holds files the library does not know
};

// Checks the folders against the library the manifest gave: lists folders
// and tests whether files exist; reads no setting document.
ManifestFindings verifyManifest(const ManifestSnapshot& snapshot);

class VerifyManifestThread : public QThread
{
public:
    VerifyManifestThread(ManifestSnapshot snapshot, QObject* parent);
    ~VerifyManifestThread() override;
    // Valid once the thread has finished.
    ManifestFindings findings() const;

protected:
    void run() override;

private:
    // Held while the check runs: hands snapshot and findings between the
    // threads in a way the thread checker sees (Qt's wait() it does not).
    mutable std::mutex m_mutex;
    ManifestSnapshot m_snapshot;
    ManifestFindings m_findings;
};
