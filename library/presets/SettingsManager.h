#pragma once

#include <atomic>
#include <shared_mutex>

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "library/presets/SettingEntry.h"
#include "params/MediaParams.h"

class ISettingsScene;
class ISettingsWindow;
class VerifyManifestThread;
struct ManifestFindings;

// The preset library: every factory and user setting document (.f1s) keyed
// by its setting key ("<" user root, ">" factory root, then the path relative
// to that root). Lives on the GUI thread; the manifest check runs on a thread
// of its own and the media cache's workers read settings through
// GetSettingParams, both without seeing the entries change (see entriesLock).
class SettingsManager : public QObject
{
    Q_OBJECT

public:
    explicit SettingsManager(QObject* parent = nullptr);
    ~SettingsManager() override;

    // The process-wide library, made on first use on the GUI thread; it also
    // becomes the media cache's source of setting parameters.
    static SettingsManager* instance();
    // Lets the media cache's workers read settings of this library.
    void installCacheServices();

    void LoadLibrary();
    QString UserSettingsRoot() const;
    QString FactorySettingsRoot() const;
    static QString SettingKey(const QString& relativePath, bool user, bool recent);
    QString RegisterSetting(const QString& category, const QString& name, const QString& relativePath,
                            const QString& description, bool user, bool recent, int filterMode);
    void ScanSettingsFolder(const QString& folder, bool user);
    QString SettingAbsolutePath(const QString& key) const;
    QString FindSettingKey(const QString& category, const QString& name, bool user) const;
    void SetSettingsScene(ISettingsScene* scene);
    // The scene is going: forget it (a manifest waits for the next scene).
    void DetachSettingsScene(ISettingsScene* scene);
    void AddSettingToScene(const QString& key);
    // The window whose parameters are saved and whose dialogs ask the user.
    void SetWindow(ISettingsWindow* window) { m_window = window; }

    // Manifest.
    QString ManifestPath() const;
    bool ReadManifest();

    // Saving.
    void PruneRecentlyUsed(const QString& folder);

    // File names.
    static QString SettingFileName(QString category, QString name);
    static QString EscapeFileName(QString text);
    static QString SettingFolder(QString category, QString name, QString root, QString filterFolder, QString modeFolder,
                                 bool recent);
    static QString SettingFilePath(QString category, QString name, QString root, QString filterFolder,
                                   QString modeFolder, bool recent);
    // Why a setting cannot be saved under this category and name (a file
    // name that would be hidden or empty); empty when it can.
    static QString FileNameProblem(const QString& category, const QString& name);

    // Favourites.
    void LoadFavorites();
    void SaveFavorites();
    void ToggleFavorite(const QString& key);

    // File operations of the browser.
    void SaveAsUserPreset(const QString& key);
    void EditSetting(const QString& key);
    void ExportSetting(const QString& key);
    void DeleteSetting(const QString& key, bool silent);
    bool ShowEditDialog(QString& name, QString& category, QString& description, MediaParams& params, bool autoRotate,
                        const QString& title);
    QStringList UserCategories() const;
    static void SetSettingMetadata(MediaParams& params, const QString& name, const QString& category,
                                   const QString& description);

    // Applying.
    void ApplySetting(const QString& key, bool select);
    // Any thread.
    void GetSettingParams(const QString& key, MediaParams& params) const;
    void EmitParameters(const MediaParams& params);
    void OnUserFolderChanged();

    // Read-only views for the browser and tests.
    SettingEntryPtr entry(const QString& key) const { return m_entries.value(key); }
    QStringList keys() const { return m_entries.keys(); }
    const QStringList& order() const { return m_order; }
    const QString& recentLabel() const { return m_recentLabel; }
    bool verificationRunning() const { return m_verifyThread != nullptr; }
    // Waits for a running manifest check and handles its findings.
    void waitForVerification();
    // How many setting documents the library has read since the process started.
    static int documentReads() { return s_documentReads.load(); }

signals:
    void newParametersFromSettingsManager(MediaParamsPtr params);

public slots:
    void deleteSelectedSetting();
    // True when a setting was written; false when the user cancelled or
    // writing failed.
    bool SaveCurrent(bool recentlyUsed);
    void SaveCurrent() { SaveCurrent(false); }
    void DumpSettingsInfo();
    void SanitizeManifest();
    void scanForImportedSettings();
    void SanitizeManifestDone();
    void onNewParameters(MediaParamsPtr params);

private:
    void scanFolder(const QString& folder, bool user, const QString& root, QSet<QString>& visited);
    void removeEntry(const QString& key);
    void clearEntries();
    void refreshRoots();
    void startVerification();
    void applyFindings(const ManifestFindings& findings);
    bool readDocument(const QString& path, MediaParams& params) const;
    QString relativeToRoot(const QString& path, const QString& root) const;
    bool writeUserPreset(MediaParams& params, const QString& path, QString* reason = nullptr);
    // "The file ... could not be written: <the system's reason>."
    static QString cannotWriteMessage(const QString& path, const QString& reason);
    void critical(const QString& text);
    bool ask(const QString& text);
    bool confirmReplace(const QString& path, const QString& name);
    bool removeFileOrWarn(const QString& path);
    QString filterName() const;

    QString m_recentLabel;
    bool m_sceneAttached = false;
    ISettingsScene* m_scene = nullptr;
    QMap<QString, SettingEntryPtr> m_entries;
    QStringList m_order;
    bool m_dumpPending = false;
    bool m_importScanPending = false;
    bool m_manifestInvalid = false;
    bool m_toldFavouritesUnsaved = false; // the user knows Fav.dat cannot be written

    ISettingsWindow* m_window = nullptr;
    // Changes of m_entries and the roots happen on the GUI thread under the
    // write lock; readers on other threads take the read lock. The GUI
    // thread reads without it.
    // (std::shared_mutex, which the thread checker sees, unlike Qt's own locks.)
    mutable std::shared_mutex m_entriesLock;
    QString m_userRoot;
    QString m_factoryRoot;
    VerifyManifestThread* m_verifyThread = nullptr; // our child while it runs
    int m_scannedDocuments = 0;                     // read by the folder scans, for the log

    static std::atomic<int> s_documentReads;
};
