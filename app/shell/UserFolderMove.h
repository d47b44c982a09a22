#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Copies the user's content (<User Folder>/Quarrow/Lumetra 6) to a new
// user folder. Nothing at the old place is moved or deleted; an existing
// file at the new place is replaced only by a complete copy (copied to a
// temporary name beside it, then renamed over it), so a failed copy never
// costs a file. The usage reports stay behind.
namespace UserFolderMove {

// Whether two spellings name the same folder (separators, "..", links).
bool samePlace(const QString& a, const QString& b);

// Lists what a copy from `from` to `to` needs: the folders to create and
// the files, skipping every "reports" folder and `to` itself when it lies
// inside `from`.
void collectUserFolderContents(const QString& from, const QString& to, QStringList& folders, QList<QFileInfo>& files);

enum class Answer { Stop, Skip, Replace, ReplaceAll };
// Asked for a file that exists at the new place; favourites is true for the
// favourites list, which is asked about even after Replace All.
using AskReplace = std::function<Answer(const QString& destination, bool favourites)>;

struct Result
{
    bool foldersCreated = true; // false: nothing was copied
    bool stopped = false;       // the user stopped the copy
    QStringList failures;       // "<file>: <reason>" per file that did not copy
    int copied = 0;
    bool succeeded() const { return foldersCreated && failures.isEmpty(); }
};
Result copyUserFolderContents(const QString& from, const QString& to, const QStringList& folders,
                              const QList<QFileInfo>& files, const AskReplace& ask);

} // namespace UserFolderMove
