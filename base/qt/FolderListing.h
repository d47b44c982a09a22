#pragma once

#include <QFileInfo>
#include <QFlags>
#include <QString>

// Lists a folder by reading it directly, name by name through the local
// codec (FileNameCodec), so a name that is not valid UTF-8 is listed like
// any other. QDir's name filters never match such a name: Qt hands the
// name, with its stand-ins for raw bytes, to a regular expression that
// refuses text that is not valid UTF-16, and a preset named in Latin-1
// would vanish from its library without a word. Matching by suffix here
// works on the name's code units and keeps it.
class FolderListing
{
public:
    enum Kind {
        Files = 0x1,   // regular files, also through a link
        Folders = 0x2, // folders, also through a link; never "." and ".."
        Hidden = 0x4,  // names that begin with "." too
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    enum class Order {
        Unsorted,           // as the folder holds them
        ByName,             // by the name's code units
        ByNameIgnoringCase, // without regard to case; names equal so are ordered by code units
        ByNameReversed,     // ByName, last first
        ByNameIgnoringCaseReversed,
    };

    // The entries of `folder` of the given kinds whose names end with
    // `suffix` (compared without regard to case; an empty suffix takes every
    // name). Empty when the folder cannot be read.
    static QFileInfoList entries(const QString& folder, Kinds kinds, const QString& suffix = QString(),
                                 Order order = Order::ByName);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FolderListing::Kinds)
