#pragma once

#include "setup/boxes/CentredMessageBox.h"
#include "setup/engine/InstallJob.h"
#include "setup/engine/InstallModel.h"

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

// Where a control sits on its page: margins from the edges it is anchored
// to; an axis anchored on neither edge is centred. Sizes along an axis
// anchored on one edge only are the control's own.
struct AnchoredLayout
{
    int leftMargin = 0;
    int rightMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;
    bool anchorTop = false;
    bool anchorLeft = false;
    bool anchorRight = false;
    bool anchorBottom = false;
    bool centreVertical = false;
    bool centreHorizontal = false;

    // Anchored at the top, left and right.
    static AnchoredLayout TopLeftRight(int top, int left, int right);
};

// The control's new geometry in a page of width x height.
QRect ApplyAnchoredLayout(const AnchoredLayout& layout, QSize control, int width, int height);

// The size control needs to show text whole, and at least atLeast: the
// text's extent in the control's font (Japanese text takes the lines of a
// taller fallback font) with the style's frame, indicator and margins
// around it. Sized by it, a control never cuts its text at an edge.
QSize SizeForText(const QWidget* control, const QString& text, QSize atLeast);

// A wizard page: lays its anchored controls out again at every size change;
// a word-wrapped label grows to the height its lines need at its width.
class AnchoredPage : public QWidget
{
    Q_OBJECT
public:
    explicit AnchoredPage(QWidget* parent = nullptr);
    void AddAnchoredControl(QWidget* control, const AnchoredLayout& layout);

    struct Anchored
    {
        QWidget* control;
        AnchoredLayout layout;
        QSize madeSize; // the size it had when added
    };

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<Anchored> m_anchored;
};

// A picture of the setup's resources at its own pixel size on the page's
// colour, decoded at the first paint (a failed load is tried again).
class PngControl : public QWidget
{
    Q_OBJECT
public:
    PngControl(const QString& resourceName, const QString& resourceType, QWidget* parent = nullptr);
    static QString ResourcePath(const QString& resourceName, const QString& resourceType);
    bool loaded() const { return !m_picture.isNull(); }
    // Shows another picture of the resources from the next paint on.
    void showResource(const QString& resourceName, const QString& resourceType);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QPixmap m_picture;
};

// The licence agreement and its agree box.
class LicenseView : public AnchoredPage
{
    Q_OBJECT
public:
    LicenseView(InstallModel& model, QWidget* parent = nullptr);
    QCheckBox* agreeBox() const { return m_agree; }

private:
    QCheckBox* m_agree;
};

// The host programs found, each with a check box; a click on a name
// toggles its box as a click on the box does.
class ChooseHostView : public AnchoredPage, public IInstallModelChangedNotify
{
    Q_OBJECT
public:
    // Without a 32-bit build the 32-bit hosts are listed disabled, with the reason.
    ChooseHostView(InstallModel& model, bool has32BitBuild, QWidget* parent = nullptr);
    void OnModelEvent(int code) override;
    QListWidget* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle(QListWidgetItem* item);
    void setChecked(QListWidgetItem* item, bool checked);
    static bool servable(const QListWidgetItem* item);

    InstallModel& m_model;
    QListWidget* m_list;
};

// A plug-in folder for the 32-bit and one for the 64-bit hosts, each behind
// its "Install ... Plug-In to:" box. A row the payload has no build for is
// disabled, with the reason.
class CustomInstallView : public AnchoredPage
{
    Q_OBJECT
public:
    CustomInstallView(InstallModel& model, const RegistryStore& registry, bool has32BitBuild, bool is64BitSystem,
                      QWidget* parent = nullptr);
    // Restores the remembered folders; the frame calls it when the page is entered.
    void refresh();

    QCheckBox* box32() const { return m_row32.box; }
    QCheckBox* box64() const { return m_row64.box; }
    QLineEdit* folder32() const { return m_row32.folder; }
    QLineEdit* folder64() const { return m_row64.folder; }
    QLabel* reason32() const { return m_reason32; }
    // Asked for a folder by Browse; the folder dialog by default.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;

private:
    struct Row
    {
        QCheckBox* box = nullptr;
        QLineEdit* folder = nullptr;
        QPushButton* browse = nullptr;
        CustomHost* host = nullptr;
        bool available = true;
        QString valueName;
    };
    void makeRow(Row& row, int stringId, int top, const QString& name);
    void boxToggled(Row& row, bool checked);
    void folderEdited(Row& row);

    InstallModel& m_model;
    const RegistryStore& m_registry;
    CustomHost m_host32{false};
    CustomHost m_host64{true};
    Row m_row32;
    Row m_row64;
    QLabel* m_reason32 = nullptr;
};

class ChooseShortcutsView : public AnchoredPage
{
    Q_OBJECT
public:
    ChooseShortcutsView(InstallModel& model, QWidget* parent = nullptr);
    void refresh();
    QCheckBox* desktopBox() const { return m_desktop; }
    QCheckBox* startMenuBox() const { return m_startMenu; }

private:
    InstallModel& m_model;
    QCheckBox* m_desktop;
    QCheckBox* m_startMenu;
};

// Says which selected host or the program still runs, and looks again
// every 750 ms while shown; tells the model once when nothing runs any more.
class HostIsRunningView : public AnchoredPage
{
    Q_OBJECT
public:
    HostIsRunningView(InstallModel& model, QWidget* parent = nullptr);
    static constexpr int PollMilliseconds = 750;
    QLabel* text() const { return m_text; }
    bool showingRunningText() const { return m_showingRunningText; }
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showRunning(const RunningHosts& running);

    InstallModel& m_model;
    QLabel* m_text;
    QTimer* m_poll;
    bool m_showingRunningText = true;
};

// Runs the installation and shows its progress.
class ProgressView : public AnchoredPage, public IInstallProgressEventSink
{
    Q_OBJECT
public:
    ProgressView(InstallModel& model, InstallJob& job, QWidget* parent = nullptr);
    void start();
    void OnInstallEvent(int code) override;
    // Asked after a failure with the whole message: whether to go on. A
    // message box by default.
    std::function<bool(const QString&)> askContinue;
    // Told, with the whole message, a failure after which there is nothing
    // to go on with (the payload cannot be read). A message box by default.
    std::function<void(const QString&)> tellFailure;
    // Brings the window forward at a status change.
    std::function<void()> raiseWindow;
    QString lastFailure() const { return m_lastFailure; }
    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }
    // Shows text in the label, a text too long for it shortened in the
    // middle (the whole text in its tool tip).
    void showStatus(const QString& text);

private:
    InstallModel& m_model;
    InstallJob& m_job;
    QLabel* m_label;
    QProgressBar* m_bar;
    QString m_lastFailure;
    // A failure outside the archive entries (a tool, the records, the logs)
    // that names a full or unwritable disk.
    bool m_diskFailureSeen = false;
};

class CompleteView : public AnchoredPage
{
    Q_OBJECT
public:
    CompleteView(RegistryStore& registry, QWidget* parent = nullptr);
    QCheckBox* onlineHelpBox() const { return m_help; }
    PngControl* picture() const { return m_picture; }
    // Once the product was removed from this page (Alt+U), completely or
    // in part: it no longer says the software is ready, nor offers its help.
    void showUninstalled(bool completely);

private:
    PngControl* m_picture;
    QLabel* m_text;
    QCheckBox* m_help;
};

class ErrorView : public AnchoredPage
{
    Q_OBJECT
public:
    explicit ErrorView(QWidget* parent = nullptr);
    QLabel* link() const { return m_link; }
    // The text for a failure of the disk, or the general one.
    void showDiskFailure(bool disk);
    PngControl* picture() const { return m_picture; }
    // Opens an address of the link; as the desktop user by default.
    std::function<void(const QString&)> openUrl;

private:
    PngControl* m_picture;
    QLabel* m_link;
};

class NotAdminView : public AnchoredPage
{
    Q_OBJECT
public:
    explicit NotAdminView(QWidget* parent = nullptr);
    QLabel* link() const { return m_link; }
    std::function<void(const QString&)> openUrl;

private:
    QLabel* m_link;
};

// A label with a string that may hold the support link; a click on the
// link calls *open with its address.
QLabel* MakeSupportLink(int stringId, QWidget* parent, std::function<void(const QString&)>* open);
