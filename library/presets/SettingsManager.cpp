/*
 * Keeps the preset library: a map from key to entry, filled from manifest.xml or, when that cannot
 * be used, from the .f1s files in the factory and user folders. After the manifest was read, a
 * thread checks it, and SanitizeManifestDone reloads the library or scans for new files if needed.
 * Saving, editing and deleting change the file first, then the scene and the map, and end in
 * DumpSettingsInfo, which takes its order from the attached scene. The map and the roots change
 * under m_entriesLock, because the cache asks for parameters through GetSettingParams.
 */
#include "library/presets/SettingsManager.h"

#include <cerrno>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "base/qt/AtomicFileReplacer.h"
#include "base/qt/FileNameCodec.h"
#include "base/qt/FolderListing.h"
#include "base/qt/SourceFile.h"
#include "base/qt/SystemError.h"
#include "library/cache/MediaCacheServices.h"
#include "library/presets/ISettingsScene.h"
#include "library/presets/ISettingsWindow.h"
#include "library/presets/TooltipText.h"
#include "library/presets/UsageCounters.h"
#include "library/presets/VerifyManifestThread.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

Q_LOGGING_CATEGORY(lcPresets, "lumetra.library.presets", QtWarningMsg)

namespace {

// The folder name on disk, the same in each language; the category shown for these copies is the
// translated m_recentLabel. scanFolder tells recently used copies by this name.
const QString kRecentFolder = QStringLiteral("Recently Used");
// Names the recently used copies and is parsed back by PruneRecentlyUsed, so a change here would
// leave older copies unrecognised.
const QString kStampFormat = QStringLiteral("yyyy_MM_dd_hh_mm_ss");
constexpr int kRecentKept = 11; // the copy written next makes twelve
// A manifest line is some 250 bytes: this holds a quarter of a million
// presets. The list of favourites holds one key a line.
constexpr qint64 kMaxManifestBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxFavouritesBytes = 16 * 1024 * 1024;

// True when XML can hold the text as it is: no control character but tab,
// line feed and carriage return, no U+FFFE/U+FFFF, no lone surrogate (which
// is also how a raw byte of a file name is held). The writer would drop
// anything else, and the path read back would name no file.
bool isXmlText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            // The low half was checked together with the high one. Without this step the next
            // round would meet it alone and refuse a valid pair such as D83D DE00.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Reads one of the library's own files: only a regular file (a pipe under
// its name would stop the start for good), never more than `maxBytes`.
bool readLibraryFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    int systemError = 0;
    const SourceFile::Status status = SourceFile::readAll(path, maxBytes, bytes, &systemError);
    switch (status) {
    case SourceFile::Ok: return true;
    // Not logged: before the first save there is neither a manifest nor a list of favourites, and
    // the callers go on without them.
    case SourceFile::Missing: return false;
    case SourceFile::NotRegularFile:
        qCWarning(lcPresets).noquote() << "Cannot read" << path + ": it is not a regular file";
        return false;
    case SourceFile::TooLarge:
        qCWarning(lcPresets).noquote() << "Cannot read" << path + ": it is larger than" << maxBytes / (1024 * 1024)
                                       << "MB";
        return false;
    default:
        qCWarning(lcPresets).noquote() << "Cannot read" << path + ":"
                                       << describeSystemError(systemError ? systemError : EIO);
        return false;
    }
}

// Why the byte scan refused one of the library's own files, for the log.
QString markupProblemText(const MediaParams::ReadFailure& failure)
{
    using Problem = MediaParams::DocumentProblem;
    switch (failure.problem) {
    case Problem::WideEncoding:
        return QStringLiteral("it is written in %1, and the library's files are UTF-8").arg(failure.detail);
    case Problem::HasDtd: return QStringLiteral("it holds a document type declaration (line %1)").arg(failure.line);
    case Problem::TooDeep:
        return QStringLiteral("its elements are nested deeper than %1 levels (line %2)")
            .arg(MediaParams::kMaxElementDepth)
            .arg(failure.line);
    case Problem::TooManyAttributes:
        return QStringLiteral("line %1 holds an element with more than %2 attributes")
            .arg(failure.line)
            .arg(MediaParams::kMaxAttributes);
    case Problem::TooManyNamespaces:
        return QStringLiteral("it declares more than %1 XML namespaces (line %2)")
            .arg(MediaParams::kMaxNamespaceDeclarations)
            .arg(failure.line);
    default: return QStringLiteral("refused on line %1").arg(failure.line);
    }
}

QString factoryDefaultName()
{
    return filterHost().factoryDefaultName();
}

std::shared_ptr<Filter> currentFilter()
{
    return GeneralFilter::current ? GeneralFilter::current->filter() : nullptr;
}

bool boolOrDefault(const MediaParams& params, int key)
{
    // Parameters may lack a key; the registry's default then decides, so a missing key acts like
    // one that holds its default.
    if (params.contains(key))
        return params.value(key).toBool();
    return ParameterRegistry::instance().defaultValue(key).toBool();
}

// Writes a whole file through a temporary file in the same folder, every
// write checked and synced before the rename; `reason` tells why it failed.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason = nullptr)
{
    return AtomicFileReplacer::writeWholeFile(path, bytes, reason);
}

} // namespace

// Counts attempts to read a preset document, failed ones too. Atomic because readDocument also
// runs for the cache, through GetSettingParams.
std::atomic<int> SettingsManager::s_documentReads{0};

// The label is translated once, here, so translators must be installed before the first call of
// instance(). Loading needs no scene: the keys wait in m_order until SetSettingsScene shows them.
SettingsManager::SettingsManager(QObject* parent)
    : QObject(parent)
    , m_recentLabel(tr("Recently Used"))
{
    LoadLibrary();
}

SettingsManager::~SettingsManager()
{
    // The check thread is our child: it must end before we do.
    if (m_verifyThread) {
        // A QThread must not be destroyed while it runs, hence the wait. The findings are dropped,
        // as there is no library left to correct.
        m_verifyThread->wait();
        delete m_verifyThread;
    }
}

SettingsManager* SettingsManager::instance()
{
    // The outer static runs the lambda once, so the cache callback is installed a single time, and
    // only after the constructor has loaded the library.
    static SettingsManager* manager = [] {
        static SettingsManager object;
        object.installCacheServices();
        return &object;
    }();
    return manager;
}

// Hands the cache a callback that holds a plain pointer to this object, so the object must outlive
// the cache's use of it.
void SettingsManager::installCacheServices()
{
    // Set on the GUI thread before the cache starts rendering preset thumbnails.
    MediaCacheServices::instance().settingParams = [this](const QString& key, MediaParams& params) {
        GetSettingParams(key, params);
    };
}

// Works out both roots first and takes the lock only to store them. Each root is a settings folder
// plus the filter name: the user folder /u/S and the filter P give /u/S/P. Entries already loaded
// are not touched, so a caller that changes the folder has to replace them itself.
void SettingsManager::refreshRoots()
{
    const QString name = filterName();
    QString factory;
    QString user;
    if (GeneralFilter::current) {
        factory = GeneralFilter::current->factorySettingsFolder();
        user = GeneralFilter::current->userSettingsFolder();
    } else {
        factory = GeneralFilter::factoryDataFolder();
        const IFilterHost& host = filterHost();
        user = QDir::cleanPath(host.userFolder() + QLatin1Char('/') + GeneralFilter::folderName());
    }
    std::unique_lock<std::shared_mutex> lock(m_entriesLock);
    m_factoryRoot = factory + QLatin1Char('/') + name;
    m_userRoot = user + QLatin1Char('/') + name;
}

QString SettingsManager::filterName() const
{
    return GeneralFilter::current ? GeneralFilter::current->filterName() : filterHost().productName(0);
}

QString SettingsManager::UserSettingsRoot() const
{
    std::shared_lock<std::shared_mutex> lock(m_entriesLock);
    return m_userRoot;
}

QString SettingsManager::FactorySettingsRoot() const
{
    std::shared_lock<std::shared_mutex> lock(m_entriesLock);
    return m_factoryRoot;
}

// Builds the key from a sign and the relative path: a less-than sign for user and recently used
// files, a greater-than sign for factory ones. Files with the same relative path under the two
// roots thus keep separate keys.
QString SettingsManager::SettingKey(const QString& relativePath, bool user, bool recent)
{
    return ((user || recent) ? QStringLiteral("<") : QStringLiteral(">")) + relativePath;
}

QString SettingsManager::relativeToRoot(const QString& path, const QString& root) const
{
    // Only a leading root counts: the root's text may recur inside the path.
    const QString clean = QDir::cleanPath(path);
    // The added slash keeps sibling folders out: for the root /u/P the path /u/P2/a.f1s gives an
    // empty result, while /u/P/a.f1s gives /a.f1s, with the leading slash that keys and entries
    // need.
    if (!clean.startsWith(root + QLatin1Char('/')))
        return QString();
    return clean.mid(root.size());
}

void SettingsManager::clearEntries()
{
    {
        // The lock ends before the scene is called. The mutex is not recursive, so a scene that
        // asked for a root or for a setting's parameters in between would block for ever.
        std::unique_lock<std::shared_mutex> lock(m_entriesLock);
        m_entries.clear();
    }
    m_order.clear();
    if (m_scene)
        m_scene->clearSettings();
}

// m_order keeps the key; SetSettingsScene passes over keys without an entry. A SettingEntryPtr
// that a caller still holds stays valid after the removal.
void SettingsManager::removeEntry(const QString& key)
{
    std::unique_lock<std::shared_mutex> lock(m_entriesLock);
    m_entries.remove(key);
}

// Fills the library from the manifest, or from the folders when the manifest is marked stale or
// cannot be used. Favourites come last, since LoadFavorites can only mark entries that are already
// registered.
void SettingsManager::LoadLibrary()
{
    refreshRoots();
    clearEntries();
    // A manifest found stale but not deletable is not read again: that would
    // start the same check with the same outcome for ever.
    const bool read = !m_manifestInvalid && ReadManifest();
    if (!read) {
        // ReadManifest may have registered some lines before it refused one; these would otherwise
        // stay beside what the scan finds.
        clearEntries();
        const int before = m_scannedDocuments;
        ScanSettingsFolder(FactorySettingsRoot(), false);
        ScanSettingsFolder(UserSettingsRoot(), true);
        qCDebug(lcPresets, "library read %d setting documents from its folders", m_scannedDocuments - before);
        // Called from the constructor, no scene is attached yet and this only notes a pending
        // dump; called from SanitizeManifestDone, the stale flag is still set and it returns at
        // once. Either way Fav.dat is not rewritten without its stars before LoadFavorites has
        // read it; clearing the flag earlier would allow that.
        DumpSettingsInfo();
        m_manifestInvalid = false;
    } else {
        qCDebug(lcPresets, "library read from manifest.xml: %d settings", int(m_entries.size()));
        if (QFileInfo::exists(ManifestPath()))
            startVerification();
    }
    LoadFavorites();
}

// Makes the entry and puts it under its key; an entry already there is replaced by a new one
// without a star. A recently used copy is stored with user false, even when the argument is true.
// Adding the key to m_order or to the scene is left to the caller.
QString SettingsManager::RegisterSetting(const QString& category, const QString& name, const QString& relativePath,
                                         const QString& description, bool user, bool recent, int filterMode)
{
    auto entry = std::make_shared<SettingEntry>();
    entry->relativePath = relativePath;
    entry->description = description;
    entry->user = user && !recent;
    entry->filterMode = filterMode;
    entry->recent = recent;
    entry->category = category;
    entry->name = name;
    const QString key = SettingKey(relativePath, user, recent);
    std::unique_lock<std::shared_mutex> lock(m_entriesLock);
    m_entries.insert(key, entry);
    return key;
}

bool SettingsManager::readDocument(const QString& path, MediaParams& params) const
{
    ++s_documentReads;
    return MediaParams::load(path, MediaParams::FormatXml, params, false);
}

void SettingsManager::ScanSettingsFolder(const QString& folder, bool user)
{
    QSet<QString> visited;
    scanFolder(folder, user, user ? UserSettingsRoot() : FactorySettingsRoot(), visited);
}

// Handles the files of one folder, then its subfolders. The first loop picks the files and fixes
// their order, the second reads the documents. A file whose document cannot be used keeps its
// place in m_order but gets no entry.
void SettingsManager::scanFolder(const QString& folder, bool user, const QString& root, QSet<QString>& visited)
{
    const QDir dir(folder);
    // Folders met twice (a link back up the tree) are scanned once.
    const QString canonical = dir.canonicalPath();
    // The canonical path is empty for a folder that does not exist, such as a user root nothing
    // was saved to yet.
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    const bool recent = folder.endsWith(kRecentFolder);
    const QFileInfoList files = FolderListing::entries(dir.path(), FolderListing::Files, QStringLiteral(".f1s"),
                                                       FolderListing::Order::ByNameIgnoringCase);
    QList<QPair<QString, QString>> kept;
    for (const QFileInfo& file : files) {
        const QString relative = relativeToRoot(file.absoluteFilePath(), root);
        if (relative.isEmpty())
            continue;
        const QString key = SettingKey(relative, user, recent);
        // With a scene attached this is a search for new files: known ones are passed over, so
        // their documents are not read again and their items not added twice. After clearEntries
        // the map is empty and nothing is passed over.
        if (m_sceneAttached && m_entries.contains(key))
            continue;
        m_order.append(key);
        kept.append({key, relative});
    }
    for (const auto& file : kept) {
        MediaParams params;
        QString name;
        QString category;
        QString description;
        ++m_scannedDocuments;
        if (!readDocument(root + file.second, params) || !params.settingInfo(QString(), name, category, description))
            continue;
        const int mode = params.intValue(kKeyFilterMode);
        const QString key = RegisterSetting(category, name, file.second, description, user, recent, mode);
        if (m_sceneAttached)
            AddSettingToScene(key);
    }
    for (const QFileInfo& sub : FolderListing::entries(dir.path(), FolderListing::Folders))
        scanFolder(folder + QLatin1Char('/') + sub.fileName(), user, root, visited);
}

// Gives an empty text for an unknown key. It reads the map and the roots without the lock, so it
// belongs on the thread that changes them; GetSettingParams does the same work under the lock.
QString SettingsManager::SettingAbsolutePath(const QString& key) const
{
    const SettingEntryPtr entry = m_entries.value(key);
    if (!entry)
        return QString();
    return ((entry->user || entry->recent) ? m_userRoot : m_factoryRoot) + entry->relativePath;
}

// Goes through the entries and returns the first match, or an empty text. Recently used copies are
// stored with user false, so a search for user settings never returns one.
QString SettingsManager::FindSettingKey(const QString& category, const QString& name, bool user) const
{
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        const SettingEntry& entry = *it.value();
        if (entry.category == category && entry.name == name && entry.user == user)
            return it.key();
    }
    return QString();
}

// A scene that was already replaced may detach late and must not cut off its successor. The
// entries stay, and a dump asked for from now on waits for the next scene.
void SettingsManager::DetachSettingsScene(ISettingsScene* scene)
{
    if (m_scene != scene)
        return;
    m_scene = nullptr;
    m_sceneAttached = false;
}

// Fills the scene from m_order, then does the work that had to wait for one. The pending dump must
// follow the loop, because DumpSettingsInfo writes the keys the scene lists. The scene must not be
// null.
void SettingsManager::SetSettingsScene(ISettingsScene* scene)
{
    m_scene = scene;
    m_scene->clearSettings();
    for (const QString& key : qAsConst(m_order)) {
        if (m_entries.contains(key))
            AddSettingToScene(key);
    }
    m_sceneAttached = true;
    m_scene->showAll();
    if (m_dumpPending)
        DumpSettingsInfo();
    if (m_importScanPending) {
        m_importScanPending = false;
        // The scan runs from the event loop, so attaching the scene does not wait for documents to
        // be read.
        QTimer::singleShot(10, this, &SettingsManager::scanForImportedSettings);
    }
}

void SettingsManager::AddSettingToScene(const QString& key)
{
    const SettingEntryPtr entry = m_entries.value(key);
    if (!entry || !m_scene)
        return;
    m_scene->addSetting(key, entry->category, entry->name, wrapToolTipText(entry->description));
    m_scene->setSettingData(key, kSettingDataFavourite, entry->favourite);
    m_scene->setSettingData(key, kKeyUserSetting, entry->user);
    m_scene->setSettingData(key, kKeyFilterMode, entry->filterMode);
    m_scene->setSettingData(key, kSettingDataRecent, entry->recent);
    m_scene->setSettingData(key, kSettingDataKey, key);
}

// Finds the preset by the category and name the parameters carry, not by file. Modified parameters
// select nothing, since they no longer match the stored preset.
void SettingsManager::onNewParameters(MediaParamsPtr params)
{
    if (!params || !params->contains(kKeySettingName) || !params->contains(kKeySettingCategory))
        return;
    const bool user = boolOrDefault(*params, kKeyUserSetting);
    const QString key =
        FindSettingKey(params->value(kKeySettingCategory).toString(), params->value(kKeySettingName).toString(), user);
    // Only shown: the window already holds these parameters, and applying
    // them again would add an undo step for merely switching images.
    if (!key.isEmpty() && !boolOrDefault(*params, kKeyModified) && m_scene)
        m_scene->showSelection(key);
}

// ---- Manifest -------------------------------------------------------------

QString SettingsManager::ManifestPath() const
{
    return UserSettingsRoot() + QStringLiteral("/manifest.xml");
}

// Returns false to have LoadLibrary scan the folders, and true when the entries may serve until
// the check has run. A false can come after some entries were registered, so the caller has to
// clear them.
bool SettingsManager::ReadManifest()
{
    clearEntries();
    // Whatever keeps the manifest from being read rebuilds the library from
    // the folders, and the rebuild writes a sound manifest in its place.
    const QString manifest = ManifestPath();
    QByteArray bytes;
    if (!readLibraryFile(manifest, kMaxManifestBytes, bytes)) {
        // The manifest is only a record of the folders: a pipe or a device
        // under its name goes, or no sound one could ever be written there.
        const QFileInfo info(manifest);
        if ((info.exists() || info.isSymLink()) && !info.isFile() && !info.isDir())
            QFile::remove(manifest);
        return false;
    }
    MediaParams::ReadFailure failure;
    if (!MediaParams::checkMarkup(bytes, &failure)) {
        qCWarning(lcPresets).noquote() << "Cannot read" << manifest + ":" << markupProblemText(failure);
        return false;
    }
    // Text handed over first holds the reader to UTF-8, the encoding the
    // scan read the bytes in, whatever the declaration names.
    QXmlStreamReader xml;
    xml.addData(QString());
    xml.addData(bytes);
    xml.readNext();
    if (xml.readNext() != QXmlStreamReader::StartElement)
        return true; // garbled: the check repairs it
    // The root element bears the UI language the manifest was written under. After a change of
    // language the recorded names and tooltips are refused, and the folders are read again.
    if (xml.name() != filterHost().uiLanguage())
        return false;
    const QString userRoot = UserSettingsRoot();
    const QString factoryRoot = FactorySettingsRoot();
    // A syntax error ends the loop just as the end of the file does: the entries before it stay
    // and the result is still true, so LoadLibrary starts the check on them.
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("s"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString category = a.value(QLatin1String("cat")).toString();
        const QString name = a.value(QLatin1String("set")).toString();
        const QString path = a.hasAttribute(QLatin1String("pathBytes"))
                                 ? FileNameCodec::fromPercentEncoded(a.value(QLatin1String("pathBytes")).toLatin1())
                                 : a.value(QLatin1String("path")).toString();
        // A preset without a category is what the folder scan registered
        // for such a document: refusing it here would rebuild the library at
        // every start, reading every document again.
        if (name.isEmpty() || path.isEmpty())
            return false;
        const bool user = a.value(QLatin1String("user")) == QLatin1String("YES");
        const bool recent = a.value(QLatin1String("recent")) == QLatin1String("YES");
        // A listed path must name a setting file inside its own root.
        const QString root = (user || recent) ? userRoot : factoryRoot;
        // Cleaning changes a path that climbs out: /u/P plus /../x.f1s becomes /u/x.f1s, which
        // differs from the joined text, and the manifest is refused. Doubled slashes fail in the
        // same way.
        if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(root + path) != root + path ||
            !path.endsWith(QLatin1String(".f1s"), Qt::CaseInsensitive))
            return false;
        const int mode = a.value(QLatin1String("filterMode")).toInt();
        m_order.append(
            RegisterSetting(category, name, path, a.value(QLatin1String("tooltip")).toString(), user, recent, mode));
    }
    return true;
}

// Writes the manifest in the scene's display order, then the favourites. Without an attached scene
// there is no order to write, so it only sets m_dumpPending, and SetSettingsScene calls it again.
// While the manifest is marked stale nothing is written.
void SettingsManager::DumpSettingsInfo()
{
    if (m_manifestInvalid)
        return;
    if (!m_sceneAttached) {
        m_dumpPending = true;
        return;
    }
    m_dumpPending = false;
    const QString path = ManifestPath();
    filterHost().makePath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(filterHost().uiLanguage());
    for (const QString& key : m_scene->settingKeysInOrder()) {
        const SettingEntryPtr entry = m_entries.value(key);
        if (!entry)
            continue;
        xml.writeEmptyElement(QStringLiteral("s"));
        xml.writeAttribute(QStringLiteral("cat"), entry->category);
        xml.writeAttribute(QStringLiteral("set"), entry->name);
        xml.writeAttribute(QStringLiteral("tooltip"), entry->description);
        xml.writeAttribute(QStringLiteral("user"), entry->user ? QStringLiteral("YES") : QStringLiteral("NO"));
        xml.writeAttribute(QStringLiteral("recent"), entry->recent ? QStringLiteral("YES") : QStringLiteral("NO"));
        xml.writeAttribute(QStringLiteral("filterMode"), QString::number(entry->filterMode));
        // A name byte that is not UTF-8, a control character or U+FFFE/U+FFFF
        // is no XML character: the writer would drop it and the path would
        // name no file. Such a path goes byte for byte into "pathBytes", and
        // "path" stays empty, so that a reader that knows no "pathBytes"
        // rebuilds the library from the folders, marks included. Other
        // paths are written as ever.
        if (!isXmlText(entry->relativePath)) {
            xml.writeAttribute(QStringLiteral("path"), QString());
            xml.writeAttribute(QStringLiteral("pathBytes"),
                               QString::fromLatin1(FileNameCodec::percentEncoded(entry->relativePath)));
        } else {
            xml.writeAttribute(QStringLiteral("path"), entry->relativePath);
        }
    }
    xml.writeEndElement();
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    QString reason;
    if (!writeFileAtomically(path, bytes, &reason)) {
        qCWarning(lcPresets).noquote() << "Cannot write" << path + ":" << reason;
        return;
    }
    // Fav.dat is written from the flags in memory, so whoever registers files found on disk must
    // run LoadFavorites before the dump, or their stars are lost.
    SaveFavorites();
}

// Copies keys, paths and roots into a snapshot, so the thread works on its own data and not on the
// map. The finished signal brings the result back to SanitizeManifestDone on the thread this
// object lives on.
void SettingsManager::startVerification()
{
    ManifestSnapshot snapshot;
    snapshot.factoryRoot = FactorySettingsRoot();
    snapshot.userRoot = UserSettingsRoot();
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        snapshot.keys.insert(it.key());
        snapshot.files.append({it.key(), SettingAbsolutePath(it.key())});
    }
    auto* thread = new VerifyManifestThread(std::move(snapshot), this);
    m_verifyThread = thread;
    connect(thread, &QThread::finished, this, &SettingsManager::SanitizeManifestDone);
    thread->start();
}

// Only sets flags and removes a stale manifest; reloading and scanning are left to the caller.
// Should the removal fail, m_manifestInvalid still keeps LoadLibrary from reading the old file.
void SettingsManager::applyFindings(const ManifestFindings& findings)
{
    if (findings.unknownUserFiles)
        m_importScanPending = true;
    if (findings.manifestStale) {
        // Deleted here, on the GUI thread, so it never overlaps a write.
        QFile::remove(ManifestPath());
        m_manifestInvalid = true;
    }
}

// Runs the same check on the calling thread. Unlike SanitizeManifestDone it does not reload the
// library, but leaves the flags set for later calls.
void SettingsManager::SanitizeManifest()
{
    ManifestSnapshot snapshot;
    snapshot.factoryRoot = FactorySettingsRoot();
    snapshot.userRoot = UserSettingsRoot();
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        snapshot.keys.insert(it.key());
        snapshot.files.append({it.key(), SettingAbsolutePath(it.key())});
    }
    applyFindings(verifyManifest(snapshot));
}

// Runs when the check thread has finished, or earlier from waitForVerification; the finished
// signal that arrives after that finds m_verifyThread empty and does nothing.
void SettingsManager::SanitizeManifestDone()
{
    VerifyManifestThread* thread = m_verifyThread;
    if (!thread)
        return;
    thread->wait();
    m_verifyThread = nullptr;
    applyFindings(thread->findings());
    qCDebug(lcPresets, "manifest check found it %s%s", m_manifestInvalid ? "stale" : "valid",
            m_importScanPending ? ", with new user settings" : "");
    thread->deleteLater();
    // LoadLibrary clears m_manifestInvalid again, so a pending import scan can still run below; it
    // then reads only files that have no entry yet.
    if (m_manifestInvalid)
        LoadLibrary();
    if (m_importScanPending && !m_manifestInvalid) {
        // Without a scene the flag stays set, and SetSettingsScene starts the scan.
        if (m_scene) {
            m_importScanPending = false;
            scanForImportedSettings();
        }
    }
}

// Blocks until the check has ended and applies its findings at once, without waiting for the event
// loop to deliver the signal.
void SettingsManager::waitForVerification()
{
    if (m_verifyThread) {
        m_verifyThread->wait();
        SanitizeManifestDone();
    }
}

void SettingsManager::scanForImportedSettings()
{
    if (!m_scene) {
        m_importScanPending = true;
        return;
    }
    const int before = m_scannedDocuments;
    ScanSettingsFolder(UserSettingsRoot(), true);
    qCDebug(lcPresets, "library read %d new setting documents of the user", m_scannedDocuments - before);
    // The stars are read before the dump, because DumpSettingsInfo ends by rewriting Fav.dat from
    // memory; in the other order the new presets' stars would be overwritten.
    LoadFavorites();
    DumpSettingsInfo();
}

// ---- Favourites -----------------------------------------------------------

void SettingsManager::LoadFavorites()
{
    QByteArray bytes;
    if (!readLibraryFile(UserSettingsRoot() + QStringLiteral("/Fav.dat"), kMaxFavouritesBytes, bytes))
        return;
    // Keys name files byte for byte, Latin-1 names too.
    const QStringList lines = FileNameCodec::instance()->toUnicode(bytes).split(QLatin1Char('\n'));
    bool skipped = false;
    for (QString line : lines) {
        // Accepts Windows line ends; a carriage return left on the line would make the key
        // unknown.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const SettingEntryPtr entry = m_entries.value(line);
        if (!entry) {
            // A line whose preset is not registered is dropped: the list is written again from the
            // entries, once, after the last line.
            skipped = true;
            continue;
        }
        entry->favourite = true;
        if (m_scene)
            m_scene->setSettingData(line, kSettingDataFavourite, true);
    }
    if (skipped)
        SaveFavorites();
}

void SettingsManager::SaveFavorites()
{
    const QString path = UserSettingsRoot() + QStringLiteral("/Fav.dat");
    filterHost().makePath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    {
        // The stream hands its buffered text to bytes at the latest when this block ends, so the
        // write to the file must stay outside the block.
        QTextStream stream(&bytes);
        stream.setCodec(FileNameCodec::instance());
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
            if (it.value()->favourite)
                stream << it.key() << '\n';
        }
    }
    QString reason;
    if (writeFileAtomically(path, bytes, &reason)) {
        m_toldFavouritesUnsaved = false;
        return;
    }
    qCWarning(lcPresets).noquote() << "Cannot write" << path + ":" << reason;
    // The stars stay on screen but are lost at the next start: said once,
    // not at every star, until a write succeeds again.
    if (m_window && !m_toldFavouritesUnsaved) {
        m_toldFavouritesUnsaved = true;
        m_window->showWarning(tr("The favourites could not be saved and will be lost when the program ends.") +
                              QStringLiteral("\n\n") + cannotWriteMessage(path, reason));
    }
}

// The flag changes in the shared entry, then in the scene, and the whole list is written at once,
// so a star does not depend on a proper end of the program.
void SettingsManager::ToggleFavorite(const QString& key)
{
    const SettingEntryPtr entry = m_entries.value(key);
    if (!entry)
        return;
    entry->favourite = !entry->favourite;
    if (m_scene)
        m_scene->setSettingData(key, kSettingDataFavourite, entry->favourite);
    SaveFavorites();
}

// ---- File names -----------------------------------------------------------

QString SettingsManager::EscapeFileName(QString text)
{
    // Applied in turn to the whole text: A/B: C becomes A-5-B-2- C. The replacements hold only
    // digits, hyphens and an underscore, so no later row matches them; a new row has to keep to
    // that. Three spaces become an underscore and one space.
    static const QPair<QString, QString> escapes[] = {
        {QStringLiteral("\\"), QStringLiteral("-1-")}, {QStringLiteral(":"), QStringLiteral("-2-")},
        {QStringLiteral("<"), QStringLiteral("-3-")},  {QStringLiteral(">"), QStringLiteral("-4-")},
        {QStringLiteral("/"), QStringLiteral("-5-")},  {QStringLiteral("|"), QStringLiteral("-6-")},
        {QStringLiteral("\""), QStringLiteral("-7-")}, {QStringLiteral("*"), QStringLiteral("-8-")},
        {QStringLiteral("?"), QStringLiteral("-9-")},  {QStringLiteral("'"), QStringLiteral("-10-")},
        {QStringLiteral("  "), QStringLiteral("_")},
    };
    for (const auto& escape : escapes)
        text.replace(escape.first, escape.second);
    return text;
}

// The category Film and the name Black/White give Film__Black-5-White.f1s; without a category the
// name stands alone. The name is trimmed, the category is not.
QString SettingsManager::SettingFileName(QString category, QString name)
{
    const QString trimmed = name.trimmed();
    const QString text = category.isEmpty() ? trimmed + QStringLiteral(".f1s")
                                            : category + QStringLiteral("__") + trimmed + QStringLiteral(".f1s");
    return EscapeFileName(text);
}

// Category and name play no part in the folder. A mode folder equal to the filter folder is left
// out: the root /u, filter F and mode M give /u/F/M/, while mode F gives /u/F/. The result ends in
// a slash, because callers append the file name directly.
QString SettingsManager::SettingFolder(QString, QString, QString root, QString filterFolder, QString modeFolder,
                                       bool recent)
{
    if (recent)
        return root + QLatin1Char('/') + filterFolder + QLatin1Char('/') + kRecentFolder + QLatin1Char('/');
    if (modeFolder == filterFolder)
        modeFolder.clear();
    QString folder = root + QLatin1Char('/') + filterFolder + QLatin1Char('/');
    if (!modeFolder.isEmpty())
        folder += modeFolder + QLatin1Char('/');
    return folder;
}

QString SettingsManager::SettingFilePath(QString category, QString name, QString root, QString filterFolder,
                                         QString modeFolder, bool recent)
{
    return SettingFolder(category, name, root, filterFolder, modeFolder, recent) + SettingFileName(category, name);
}

// An empty result means the name can be used. With a category the file name begins with the
// category, so the full stop is refused there, while a name such as .x passes.
QString SettingsManager::FileNameProblem(const QString& category, const QString& name)
{
    if (name.trimmed().isEmpty())
        return tr("The Name cannot be empty");
    // A leading full stop would hide the file, and the library lists no hidden files.
    if (SettingFileName(category, name).startsWith(QLatin1Char('.')))
        return tr("A preset name or category cannot begin with a full stop.");
    return QString();
}

// ---- Messages -------------------------------------------------------------

void SettingsManager::critical(const QString& text)
{
    if (m_window)
        m_window->showCritical(text);
    else
        qCWarning(lcPresets).noquote() << text;
}

bool SettingsManager::ask(const QString& text)
{
    return m_window && m_window->askQuestion(text);
}

// Where no file exists there is nothing to ask. Otherwise a missing window counts as No, and the
// file stays.
bool SettingsManager::confirmReplace(const QString& path, const QString& name)
{
    if (!QFileInfo::exists(path))
        return true;
    return m_window && m_window->confirmReplace(path, name);
}

// True means that nothing is left at path, also when nothing was there before. exists() follows
// links and reports a dangling one as missing, so links are looked at separately.
bool SettingsManager::removeFileOrWarn(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    critical(tr("The file '%1' could not be deleted.\n Please make sure it is writable and that is not "
                "opened by another process.")
                 .arg(path));
    return false;
}

// ---- Saving ---------------------------------------------------------------

bool SettingsManager::writeUserPreset(MediaParams& params, const QString& path, QString* reason)
{
    return MediaParams::save(params, MediaParams::FormatXml, path, filterName(), false, reason);
}

QString SettingsManager::cannotWriteMessage(const QString& path, const QString& reason)
{
    return tr("The file %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason);
}

// Saves the window's current look, either as a preset the user names in the dialog or, for
// recentlyUsed, as a stamped copy without any question. It settles name, category and description,
// chooses the path, writes the file and then updates scene, map and manifest. The new preset is
// registered only after its write has succeeded.
bool SettingsManager::SaveCurrent(bool recentlyUsed)
{
    if (!recentlyUsed)
        countUsage(QStringLiteral("Setting Saved"));
    if (!m_window || !m_window->currentParameters())
        return false;
    // A copy, so that names, mode and description come from one state even if the window's
    // parameters change while the dialog is open.
    const MediaParams source(*m_window->currentParameters());
    const int mode = source.contains(kKeyFilterMode) ? source.value(kKeyFilterMode).toInt() : 0;
    MediaParams toSave;
    m_window->currentParametersForSave(toSave);
    const QDateTime now = QDateTime::currentDateTime();
    const std::shared_ptr<Filter> filter = currentFilter();
    const QString localName = filter ? filter->localizedName(source, mode) : source.getString(kKeySettingName);
    const QString localCategory =
        filter ? filter->localizedCategory(source, mode) : source.getString(kKeySettingCategory);
    QString name;
    QString category;
    QString description;
    QString fileName;
    if (!recentlyUsed) {
        // The untouched default look is no one's category: the dialog then
        // proposes a new category of the user's own.
        const bool fromDefault = localName == factoryDefaultName();
        name = fromDefault ? tr("New Preset") : localName;
        category = fromDefault ? QString() : localCategory;
        description = source.value(kKeySettingDescription).toString();
        if (!ShowEditDialog(name, category, description, toSave, true, QString()))
            return false;
        const QString problem = FileNameProblem(category, name);
        if (!problem.isEmpty()) {
            critical(problem);
            return false;
        }
    } else {
        name = now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
        fileName = now.toString(kStampFormat) + QStringLiteral(".f1s");
        category = m_recentLabel;
        QString base = localName;
        // The text becomes, for example, Based on Film | Soft (modified); the default look appears
        // without a category.
        if (base != factoryDefaultName())
            base = localCategory + QStringLiteral(" | ") + base;
        base = tr("Based on ") + base;
        if (filter ? filter->isModified(source, mode) : source.boolValue(kKeyModified))
            base += QLatin1Char(' ') + tr("(modified)");
        description = base + QStringLiteral("\n\n") + tr("Applied on: ") +
                      QLocale::system().toString(now.date(), QLocale::LongFormat);
    }
    const QString userFolder =
        GeneralFilter::current ? GeneralFilter::current->userSettingsFolder() : QFileInfo(UserSettingsRoot()).path();
    const QString folder = SettingFolder(category, name, userFolder, filterName(),
                                         filter ? filter->modeFolderName(mode) : QString(), recentlyUsed);
    // Recently used copies are thinned out before the new one is written, so the limit holds with
    // the new copy counted.
    if (!recentlyUsed)
        fileName = SettingFileName(category, name);
    else
        PruneRecentlyUsed(folder);
    QString path = folder + fileName;
    QDir().mkpath(folder);
    QString replacedKey;
    if (!recentlyUsed) {
        // The preset is found by the name the list shows, as the user picked
        // it: its file name may differ from the one the name would give now
        // (a Latin-1 name of an older program), and that file is the one
        // replaced rather than a second preset beside it. The preset that
        // replaces it is a new one and starts without a star.
        replacedKey = FindSettingKey(category, name, true);
        if (m_entries.value(replacedKey)) {
            const QString replacedPath = SettingAbsolutePath(replacedKey);
            // Only a match in the target folder is overwritten in place; one in another folder
            // leaves path as it is and loses its entry further down.
            if (QFileInfo(replacedPath).absolutePath() == QFileInfo(path).absolutePath())
                path = replacedPath;
        }
        // Any file at the target is someone's setting: ask before replacing it.
        if (!confirmReplace(path, name))
            return false;
    } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
        // Two copies within the same second share a name; if the earlier one cannot be removed,
        // this one is given up.
        return false;
    }
    SetSettingMetadata(toSave, name, category, description);
    QString reason;
    if (!writeUserPreset(toSave, path, &reason)) {
        if (!recentlyUsed)
            critical(cannotWriteMessage(path, reason));
        return false;
    }
    const QString relative = relativeToRoot(path, UserSettingsRoot());
    // The replaced preset has another key, for instance because it lies in another mode folder.
    // Its item and entry go, or the list would show the same category and name twice.
    if (!replacedKey.isEmpty() && replacedKey != SettingKey(relative, true, false)) {
        if (m_scene)
            m_scene->removeSetting(replacedKey);
        removeEntry(replacedKey);
    }
    const QString key = SettingKey(relative, true, recentlyUsed);
    // Saving over a known file gives the same key again, so the old item goes before
    // AddSettingToScene adds the new one.
    if (m_scene && m_entries.contains(key))
        m_scene->removeSetting(key);
    RegisterSetting(category, name, relative, description, true, recentlyUsed, toSave.intValue(kKeyFilterMode));
    // Must come before the dump, which writes only keys the scene lists.
    AddSettingToScene(key);
    DumpSettingsInfo();
    if (!recentlyUsed) {
        // Reads the saved file back and emits its parameters, so receivers get the new name and
        // category too.
        ApplySetting(key, true);
        if (m_scene) {
            m_scene->refreshThumbnail(key);
            m_scene->showUser();
        }
        if (filter) {
            filter->setSettingCategory(category, mode);
            filter->setSettingName(name, mode);
        }
    }
    return true;
}

// Deletes the oldest stamped copies until kRecentKept are left, which makes room for the one
// SaveCurrent writes next. The map sorts by time, oldest first: of 13 stamped files the first two
// go and 11 stay. Files whose names are not stamps are neither counted nor deleted.
void SettingsManager::PruneRecentlyUsed(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QString userRoot = UserSettingsRoot();
    const QFileInfoList files =
        FolderListing::entries(dir.path(), FolderListing::Files | FolderListing::Hidden, QStringLiteral(".f1s"),
                               FolderListing::Order::ByNameIgnoringCaseReversed);
    QMap<QDateTime, QString> stamped;
    auto deleteCopy = [&](const QString& path) {
        const QString relative = relativeToRoot(path, userRoot);
        // DeleteSetting also clears the item and the entry, but it finds no path for a copy that
        // is not registered; the removal below takes care of that file.
        if (!relative.isEmpty())
            DeleteSetting(QStringLiteral("<") + relative, true);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    };
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const QString base = name.left(name.size() - 4);
        const QDateTime stamp = QDateTime::fromString(base, kStampFormat);
        // Only names this library made: a stamp and the extension in any case.
        if (!stamp.isValid() || stamp.toString(kStampFormat) != base)
            continue;
        // Two names can carry one stamp when only the case of the extension differs; the first one
        // listed stands for it.
        if (!stamped.contains(stamp))
            stamped.insert(stamp, file.absoluteFilePath());
    }
    int remaining = stamped.size();
    for (auto it = stamped.constBegin(); it != stamped.constEnd() && remaining > kRecentKept; ++it, --remaining)
        deleteCopy(it.value());
}

// ---- Browser file operations ---------------------------------------------

bool SettingsManager::ShowEditDialog(QString& name, QString& category, QString& description, MediaParams&, bool,
                                     const QString& title)
{
    // Without a window, or after Cancel, the caller's texts stay as they were; they are written
    // back only once the dialog was accepted.
    if (!m_window)
        return false;
    SettingEditRequest request;
    request.title = title;
    request.name = name;
    request.category = category;
    request.description = description;
    request.categories = UserCategories();
    if (!m_window->runEditDialog(request))
        return false;
    name = request.name;
    category = request.category;
    description = request.description.trimmed();
    return true;
}

// Collects each category once. Recently used copies have user false, so their category is not
// offered.
QStringList SettingsManager::UserCategories() const
{
    QStringList result;
    for (const SettingEntryPtr& entry : m_entries) {
        if (entry->user && !result.contains(entry->category))
            result.append(entry->category);
    }
    return result;
}

// Writes each text as the plain value and as the entry for the present UI language. Both have to
// agree, or the document would carry two different names.
void SettingsManager::SetSettingMetadata(MediaParams& params, const QString& name, const QString& category,
                                         const QString& description)
{
    params.setValue(kKeySettingName, name);
    params.setValue(kKeySettingCategory, category);
    params.setValue(kKeySettingDescription, description);
    const QString lang = filterHost().uiLanguage();
    params.setLanguageEntry(kKeyLanguageNames, lang, name);
    params.setLanguageEntry(kKeyLanguageCategories, lang, category);
    if (description != QLatin1String("emptydesc"))
        params.setLanguageEntry(kKeyLanguageDescriptions, lang, description);
}

// Copies the stored document of a preset, a factory one included, into the user folder under a
// name from the dialog. Unlike SaveCurrent it starts from the file and not from the window's
// parameters.
void SettingsManager::SaveAsUserPreset(const QString& key)
{
    countUsage(QStringLiteral("Setting Saved"));
    MediaParams params;
    if (!readDocument(SettingAbsolutePath(key), params))
        return;
    QString name = params.getString(kKeySettingName);
    QString category = params.getString(kKeySettingCategory);
    if (name == factoryDefaultName()) {
        name = tr("New Preset");
        category.clear(); // as for saving the current look
    }
    QString description = params.getString(kKeySettingDescription);
    if (!ShowEditDialog(name, category, description, params, false, QString()))
        return;
    const QString problem = FileNameProblem(category, name);
    if (!problem.isEmpty()) {
        critical(problem);
        return;
    }
    const int mode = params.intValue(kKeyFilterMode);
    const std::shared_ptr<Filter> filter = currentFilter();
    const QString target = QFileInfo(UserSettingsRoot()).path() + QLatin1Char('/') + filterName() + QLatin1Char('/') +
                           SettingFileName(category, name);
    if (!confirmReplace(target, name))
        return;
    SetSettingMetadata(params, name, category, description);
    QString reason;
    if (!writeUserPreset(params, target, &reason)) {
        critical(cannotWriteMessage(target, reason));
        return;
    }
    if (m_window)
        m_window->setModifiedFlag(false);
    const QString relative = relativeToRoot(target, UserSettingsRoot());
    const QString newKey = SettingKey(relative, true, false);
    if (m_scene && m_entries.contains(newKey))
        m_scene->removeSetting(newKey);
    // Another user setting of this category and name now has a stale twin.
    const QString twin = FindSettingKey(category, name, true);
    if (!twin.isEmpty() && twin != newKey) {
        if (m_scene)
            m_scene->removeSetting(twin);
        removeEntry(twin);
    }
    RegisterSetting(category, name, relative, description, true, false, mode);
    AddSettingToScene(newKey);
    DumpSettingsInfo();
    if (m_scene) {
        m_scene->refreshThumbnail(newKey);
        m_scene->selectSetting(newKey);
        m_scene->showUser();
    }
    (void)filter;
}

// Changes name, category or description by writing a new document and then, if the path has
// changed, removing the old one. The entry is not altered in place, because the key holds the
// path: the old key is removed and the new one registered.
void SettingsManager::EditSetting(const QString& key)
{
    countUsage(QStringLiteral("Setting Edited"));
    const SettingEntryPtr entry = m_entries.value(key);
    if (!entry)
        return;
    const QString oldName = entry->name;
    QString category = entry->category;
    const QString oldPath = SettingAbsolutePath(key);
    MediaParams params;
    if (!readDocument(oldPath, params)) {
        critical(tr("The preset file '%1' could not be read.").arg(oldPath));
        return;
    }
    QString description = params.getString(kKeySettingDescription);
    QString name = oldName;
    if (!ShowEditDialog(name, category, description, params, false, QString()))
        return;
    const QString problem = FileNameProblem(category, name);
    if (!problem.isEmpty()) {
        critical(problem);
        return;
    }
    const int mode = params.intValue(kKeyFilterMode);
    // The target is built without a mode folder, so a preset from such a subfolder counts as moved
    // even if its name stays, and ends up directly in the filter's folder.
    const QString newPath = QFileInfo(UserSettingsRoot()).path() + QLatin1Char('/') + filterName() + QLatin1Char('/') +
                            SettingFileName(category, name);
    const bool moves = newPath != oldPath;
    // Writing over the preset's own file needs no question; another file under the new name does.
    if (moves && QFileInfo::exists(newPath) && !confirmReplace(newPath, name))
        return;
    // The new file first: a failed write must not lose the old setting.
    SetSettingMetadata(params, name, category, description);
    QString reason;
    if (!writeUserPreset(params, newPath, &reason)) {
        critical(cannotWriteMessage(newPath, reason));
        return;
    }
    if (moves && !removeFileOrWarn(oldPath)) {
        // The old file is still there and still listed, so the new one goes again and the preset
        // does not exist as two files.
        QFile::remove(newPath);
        return;
    }
    const bool favourite = entry->favourite;
    if (m_scene)
        m_scene->removeSetting(key);
    removeEntry(key);
    const QString relative = relativeToRoot(newPath, UserSettingsRoot());
    const QString newKey = SettingKey(relative, true, false);
    if (m_scene && m_entries.contains(newKey))
        m_scene->removeSetting(newKey);
    RegisterSetting(category, name, relative, description, true, false, mode);
    // A newly registered entry has no star. The old one is carried over here, before
    // AddSettingToScene passes it to the scene and DumpSettingsInfo writes Fav.dat.
    m_entries.value(newKey)->favourite = favourite;
    AddSettingToScene(newKey);
    DumpSettingsInfo();
    ApplySetting(newKey, true);
    if (m_scene) {
        m_scene->refreshThumbnail(newKey);
        m_scene->showUser();
    }
    if (const std::shared_ptr<Filter> filter = currentFilter()) {
        filter->setSettingCategory(category, mode);
        filter->setSettingName(name, mode);
    }
}

// Writes a preset into a folder the user picks. A recently used copy is first given a name and
// category, and its changed document is written; any other preset is copied byte for byte under
// its own file name. The library itself stays as it is.
void SettingsManager::ExportSetting(const QString& key)
{
    countUsage(QStringLiteral("Setting Exported"));
    const SettingEntryPtr entry = m_entries.value(key);
    if (!entry || !m_window)
        return;
    QSettings settings;
    const QString group = QStringLiteral("FilterDialog/") + filterName();
    QString folder = settings.value(group + QStringLiteral("/Export Folder")).toString();
    if (folder.isEmpty()) {
        const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
        folder = documents.isEmpty() ? QString() : documents.first();
    }
    const QString source = SettingAbsolutePath(key);
    MediaParams params;
    const bool read = readDocument(source, params);
    bool rename = false;
    QString name;
    QString category;
    // Recently used copies are known here by the category in the document, compared with the
    // translated label; their stored name is only a time.
    if (read && params.getString(kKeySettingCategory) == m_recentLabel) {
        name = tr("Exported Preset Name");
        category = params.getString(kKeySettingCategory);
        QString description = params.getString(kKeySettingDescription);
        if (!ShowEditDialog(name, category, description, params, false, tr("Enter Preset Details")))
            return;
        const QString problem = FileNameProblem(category, name);
        if (!problem.isEmpty()) {
            critical(problem);
            return;
        }
        SetSettingMetadata(params, name, category, description);
        rename = true;
    }
    const QString chosen = m_window->chooseFolder(folder);
    if (chosen.isEmpty())
        return;
    // Remembered for each filter as soon as a folder is chosen, even if the export then fails or
    // is declined.
    settings.setValue(group + QStringLiteral("/Export Folder"), chosen);
    const QString fileName = rename ? SettingFileName(category, name) : QFileInfo(source).fileName();
    const QString target = chosen + QLatin1Char('/') + fileName;
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (!rename && targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath()) {
        // The setting's own file: it already holds what an export would write.
        m_window->showInformation(tr("The preset file was exported successfully."));
        return;
    }
    if (targetInfo.exists() &&
        !ask(
            tr(" '%1' already exists. Would you like to replace it? This operation cannot be undone").arg(entry->name)))
        return;
    bool ok = false;
    QString reason;
    if (rename) {
        ok = writeUserPreset(params, target, &reason);
    } else {
        QFile in(source);
        if (in.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = in.readAll();
            // readAll returns what it got before an error, so the error state is checked too;
            // otherwise a cut-off preset could be exported.
            ok = in.error() == QFileDevice::NoError && writeFileAtomically(target, bytes, &reason);
        }
    }
    if (ok)
        m_window->showInformation(tr("The preset file was exported successfully."));
    else if (!reason.isEmpty())
        m_window->showWarning(tr("The preset file could not be exported.") + QStringLiteral("\n\n") +
                              cannotWriteMessage(target, reason));
    else
        m_window->showWarning(tr("The preset file could not be exported."));
}

// Removes the file first, then the item, the entry and the manifest line; when the file cannot be
// deleted, the preset stays listed. The silent flag drops the question and the usage count, but
// not the error message. An unknown key has no path, so no file is touched, yet the scene is still
// told to remove the key.
void SettingsManager::DeleteSetting(const QString& key, bool silent)
{
    const SettingEntryPtr entry = m_entries.value(key);
    if (!silent) {
        countUsage(QStringLiteral("Setting Deleted"));
        // Whole sentences, so that each language quotes the name its own way.
        const QString question =
            entry ? tr("Are you sure you want to delete '%1'? This operation cannot be undone.").arg(entry->name)
                  : tr("Are you sure you want to delete this setting? This operation cannot be undone.");
        if (!ask(question))
            return;
    }
    const QString path = SettingAbsolutePath(key);
    if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) {
        critical(tr("The file '%1' could not be deleted.\n Please make sure it is writable and that is not "
                    "opened by another process.")
                     .arg(path));
        return;
    }
    if (m_scene)
        m_scene->removeSetting(key);
    removeEntry(key);
    // With a scene attached the dump also rewrites Fav.dat without the deleted key, so the star
    // does not pass to a later preset at the same path.
    DumpSettingsInfo();
}

void SettingsManager::deleteSelectedSetting()
{
    if (!m_scene)
        return;
    DeleteSetting(m_scene->currentKey(), false);
    m_scene->clearSelection();
}

// ---- Applying -------------------------------------------------------------

void SettingsManager::ApplySetting(const QString& key, bool select)
{
    // An unknown key or an unreadable document changes nothing: no parameters are emitted and no
    // item is selected.
    const SettingEntryPtr entry = m_entries.value(key);
    if (!entry)
        return;
    MediaParams params;
    if (!readDocument(SettingAbsolutePath(key), params))
        return;
    params.setValue(kKeyUserSetting, entry->user);
    // An applied look changes the images it lands on; their sets take the
    // document's values over their own, so the mark is set here and not
    // left to whatever a preview under the pointer put there.
    params.setValue(kKeyUnsavedChanges, true);
    emit newParametersFromSettingsManager(std::make_shared<MediaParams>(params));
    if (select && m_scene)
        m_scene->selectSetting(key);
}

// Loads a preset's parameters for the cache while the library may change on another thread. The
// path is put together under a shared lock and the document is read after its release, so slow
// reading does not hold up a change. A recently used copy counts as a user setting here.
void SettingsManager::GetSettingParams(const QString& key, MediaParams& params) const
{
    QString path;
    bool user = false;
    {
        std::shared_lock<std::shared_mutex> lock(m_entriesLock);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return; // deleted while the request ran: the caller renders what it has
        const SettingEntry& entry = *it.value();
        user = entry.user || entry.recent;
        path = (user ? m_userRoot : m_factoryRoot) + entry.relativePath;
    }
    readDocument(path, params);
    params.setValue(kKeyUserSetting, user);
}

// Sends a copy of the given parameters as they are; unlike ApplySetting it adds no marks.
void SettingsManager::EmitParameters(const MediaParams& params)
{
    emit newParametersFromSettingsManager(std::make_shared<MediaParams>(params));
}

// Swaps the user part of the library for that of the new folder, while factory presets stay. The
// old user entries must go before the scan: keys hold only relative paths and the scan passes over
// known keys, so a preset at the same place in both folders would keep its old entry. refreshRoots
// also comes before the scan, which starts at the new root.
void SettingsManager::OnUserFolderChanged()
{
    const QStringList all = m_entries.keys();
    QStringList removed;
    for (const QString& key : all) {
        const SettingEntryPtr entry = m_entries.value(key);
        if (entry->user || entry->recent)
            removed.append(key);
        // The stars belong to the old folder's Fav.dat. Factory presets keep their entries, so
        // their stars must be cleared before the new list is read.
        if (entry->favourite) {
            entry->favourite = false;
            if (m_scene)
                m_scene->setSettingData(key, kSettingDataFavourite, false);
        }
    }
    for (const QString& key : removed) {
        if (m_scene)
            m_scene->removeSetting(key);
        removeEntry(key);
    }
    refreshRoots();
    if (m_scene) {
        ScanSettingsFolder(UserSettingsRoot(), true);
        // Comes before the dump, which would otherwise write the cleared stars over the new
        // folder's Fav.dat.
        LoadFavorites();
        DumpSettingsInfo();
    } else {
        // The next scene starts the scan; until then the library holds factory presets only.
        m_importScanPending = true;
    }
}
