#pragma once

#include <QDir>
#include <QObject>
#include <QSet>
#include <QStringList>

class RemoteHostAdapter;

// Paths the importer turned down, for the caller to report in one message.
struct RejectedFiles
{
    bool rejected = false;
    QStringList paths;
};

// Turns paths into media items of the library: supported files directly,
// folders recursively.
class Importer : public QObject
{
    Q_OBJECT
public:
    Importer() = default;

    static QStringList SupportedExtensions();

    void ImportPath(const QString& path, QStringList& imported, RejectedFiles* rejected);
    void ImportPath(const QString& path, RejectedFiles* rejected);
    void ImportFolder(const QDir& folder, QStringList& imported, RejectedFiles* rejected);
    void ImportFiles(const QStringList& paths, RejectedFiles* rejected);
    void ImportFileList(const QStringList& paths, RejectedFiles* rejected);
    // The plug-in session's document as the library's one host item, sized
    // from the host's image rectangle.
    void ImportHostImage(RemoteHostAdapter& adapter);

    // The message shown for rejected files (joined by a comma, no blank).
    static QString rejectedFilesMessage(const RejectedFiles& rejected);

signals:
    void FilesAdded();

private:
    void importFolder(const QDir& folder, QStringList& imported, RejectedFiles* rejected, QSet<QString>& visiting);
};
