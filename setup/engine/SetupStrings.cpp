/*
 * Looks up the setup's texts by number, in English or Japanese. A lookup starts in kEnglish, which
 * find() searches; the entry's English words and number then form the key into the Japanese
 * catalogue that tables() holds. SelectLanguage sets the flag that LoadResString and
 * InstallQtTranslation read, so it belongs before both; until it runs, texts come out in English.
 * A Japanese text that cannot be had is replaced by the English one, text by text. The flag has no
 * lock, so the language must not be switched while another thread looks up texts.
 */
#include "setup/engine/SetupStrings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cstring>
#include <memory>

// The catalogue and the pictures are compiled into the setup library.
static void initSetupResources()
{
    // Q_INIT_RESOURCE declares a function at the point of use and so has to stand outside every
    // namespace, which is why this wrapper is not among the helpers below. Its argument is the
    // base name of the .qrc file. Resources in a static library need the call, because the linker
    // may otherwise drop the object that registers them.
    Q_INIT_RESOURCE(setup);
}

namespace {

// clang-format off
// The English texts. QT_TRANSLATE_NOOP3 lets lupdate collect them with
// their numbers into the Japanese catalogue (setup/strings/update.sh).
const QList<SetupStrings::Entry> kEnglish{
    {IdsBack, QT_TRANSLATE_NOOP3("SetupStrings", "Back", "199")},
    {IdsNext, QT_TRANSLATE_NOOP3("SetupStrings", "Next", "202")},
    {IdsAgree, QT_TRANSLATE_NOOP3("SetupStrings", "I agree to the terms of the License", "206")},
    {IdsQuit, QT_TRANSLATE_NOOP3("SetupStrings", "Quit", "207")},
    {IdsHostSelection, QT_TRANSLATE_NOOP3("SetupStrings", "Host Selection", "210")},
    {IdsChoosePluginPath, QT_TRANSLATE_NOOP3("SetupStrings", "Choose Plug-in Path", "215")},
    {IdsInstall32, QT_TRANSLATE_NOOP3("SetupStrings", "Install 32-bit Plug-In to:", "216")},
    {IdsInstall64, QT_TRANSLATE_NOOP3("SetupStrings", "Install 64-bit Plug-In to:", "217")},
    {IdsBrowse, QT_TRANSLATE_NOOP3("SetupStrings", "Browse...", "219")},
    {IdsCustomInstallButton, QT_TRANSLATE_NOOP3("SetupStrings", "Custom Install...", "220")},
    {IdsInstallation, QT_TRANSLATE_NOOP3("SetupStrings", "Installation", "231")},
    {IdsFileOperationError, QT_TRANSLATE_NOOP3("SetupStrings", "File  operation error with file: %s", "234")},
    {IdsLicenseAgreement, QT_TRANSLATE_NOOP3("SetupStrings", "License Agreement", "238")},
    {IdsCustomInstallation, QT_TRANSLATE_NOOP3("SetupStrings", "Custom Installation", "240")},
    {IdsError, QT_TRANSLATE_NOOP3("SetupStrings", "Error", "241")},
    {IdsCopyingFiles, QT_TRANSLATE_NOOP3("SetupStrings", "Installer is Copying Files...", "243")},
    {IdsInstallingFile, QT_TRANSLATE_NOOP3("SetupStrings", "Installing file ", "249")},
    {IdsInstallingRuntime, QT_TRANSLATE_NOOP3("SetupStrings", "Installing run-time components", "252")},
    {IdsRuntime32, QT_TRANSLATE_NOOP3("SetupStrings", "32-bit run-time components", "253")},
    {IdsRuntime64, QT_TRANSLATE_NOOP3("SetupStrings", "64-bit run-time components", "254")},
    {IdsConfirmUninstall, QT_TRANSLATE_NOOP3("SetupStrings", "Are you sure you want to uninstall %s?", "256")},
    {IdsUninstallCompleted, QT_TRANSLATE_NOOP3("SetupStrings", "Uninstall has completed. ", "257")},
    {IdsContinueInstallation, QT_TRANSLATE_NOOP3("SetupStrings", "Do you want to continue installation?", "259")},
    {IdsErrorSupportText, QT_TRANSLATE_NOOP3("SetupStrings",
        "There was a problem installing your software. Please close all plug-in host applications and try again or "
        "<a href=\"https://quarrow.example/support/\">contact Quarrow for technical support.</a>", "260")},
    // The installer needs root here, as it needs an administrator on Windows.
    {IdsNotAdminSupportText, QT_TRANSLATE_NOOP3("SetupStrings",
        "You must run the installer as an administrator (root) to install this software. Please start it again "
        "with sudo and try again or "
        "<a href=\"https://quarrow.example/support/\">contact Quarrow for technical support.</a>", "261")},
    {IdsNotAnAdministrator, QT_TRANSLATE_NOOP3("SetupStrings", "Not an Administrator", "262")},
    {IdsChooseShortcuts, QT_TRANSLATE_NOOP3("SetupStrings", "Choose Shortcuts", "265")},
    {IdsStartMenuShortcut, QT_TRANSLATE_NOOP3("SetupStrings", "Create Start Menu Shortcut", "267")},
    {IdsQuickLaunchShortcut, QT_TRANSLATE_NOOP3("SetupStrings", "Create Quick Launch Shortcut", "268")},
    {IdsDesktopShortcut, QT_TRANSLATE_NOOP3("SetupStrings", "Create Desktop Shortcut", "269")},
    {IdsInstallComplete, QT_TRANSLATE_NOOP3("SetupStrings", "Install Complete", "273")},
    {IdsFinish, QT_TRANSLATE_NOOP3("SetupStrings", "Finish", "274")},
    {IdsOnlineHelpAddress, QT_TRANSLATE_NOOP3("SetupStrings", "https://help.quarrow.example/%1/", "275")},
    {IdsShowOnlineHelp, QT_TRANSLATE_NOOP3("SetupStrings", "Show Online Help", "276")},
    {IdsUninstallNotAdmin, QT_TRANSLATE_NOOP3("SetupStrings",
        "Uninstall cannot proceed unless an Administrator is logged on. Please log on as an Administrator and try "
        "again", "302")},
    {IdsUninstallQuestion, QT_TRANSLATE_NOOP3("SetupStrings", "Are you sure you want to uninstall %PRODUCT%?", "303")},
    {IdsUninstallComplete, QT_TRANSLATE_NOOP3("SetupStrings", "Uninstall Complete", "304")},
    {IdsUninstallCaption, QT_TRANSLATE_NOOP3("SetupStrings", "Uninstall", "305")},
    {IdsLicenseText, QT_TRANSLATE_NOOP3("SetupStrings",
        "<h3>Quarrow Lumetra 6 License Agreement</h3>"
        "<p>Please read this agreement before you install the software. By installing it you accept these terms.</p>"
        "<p><b>1. License.</b> Quarrow grants you a non-exclusive license to install and use Lumetra 6 on computers "
        "you own or control, for your own photographs and those of your clients.</p>"
        "<p><b>2. Restrictions.</b> You may not rent, lease or sell copies of the software, nor remove its notices.</p>"
        "<p><b>3. Your images.</b> Images you make with the software are yours. The factory looks and textures may "
        "be used in your images without further permission.</p>"
        "<p><b>4. No warranty.</b> The software is provided as it is, without warranty of any kind, to the extent "
        "the law allows.</p>"
        "<p><b>5. Limitation of liability.</b> Quarrow is not liable for lost data or profits arising from the use "
        "of the software, to the extent the law allows.</p>", "500")},
    {IdsHostRunningText, QT_TRANSLATE_NOOP3("SetupStrings",
        "<p><b>%HOSTNAME% is running.</b></p><p>To continue installing:</p>"
        "<ul><li>Save your work</li><li>Shut down %HOSTNAME%</li></ul>", "501")},
    {IdsReadyToProceedText, QT_TRANSLATE_NOOP3("SetupStrings",
        "<p><b>%PRODUCTNAME% Installer is ready to proceed.</b></p><p>&#x27a4; Press Next to Continue</p>", "502")},
    {IdsCompletionText, QT_TRANSLATE_NOOP3("SetupStrings",
        "<p align=\"center\" style=\"margin:0\"><b>Your software is ready to use.</b></p>"
        "<p align=\"center\" style=\"margin:0\">Restart your image editor (usually Photoshop) to access it.</p>",
        "503")},
    {IdsNo32BitBuildReason, QT_TRANSLATE_NOOP3("SetupStrings",
        "There is no 32-bit build of the plug-ins for Linux: 32-bit hosts cannot load this product.", "504")},
    {IdsRuntimePackagesMissing, QT_TRANSLATE_NOOP3("SetupStrings",
        "These packages are missing: %1\nInstall them with: %2", "505")},
    {IdsRuntimePackagesInstalling, QT_TRANSLATE_NOOP3("SetupStrings", "Installing the packages %1", "506")},
    {IdsRuntimePackagesFailed, QT_TRANSLATE_NOOP3("SetupStrings",
        "%1 could not install the packages %2 (exit code %3):\n%4", "507")},
    {IdsNo32BitBuildSkipped, QT_TRANSLATE_NOOP3("SetupStrings",
        "There is no 32-bit build of the plug-ins: nothing was installed into %1", "508")},
    {IdsNoProductName, QT_TRANSLATE_NOOP3("SetupStrings", "No product name given", "510")},
    {IdsNotAProductName, QT_TRANSLATE_NOOP3("SetupStrings", "\"%1\" is not a product name", "511")},
    {IdsProductNotInstalled, QT_TRANSLATE_NOOP3("SetupStrings", "\"%1\" is not installed here (no %2)", "512")},
    {IdsPayloadUnreadable, QT_TRANSLATE_NOOP3("SetupStrings",
        "Nothing was installed: the installer's files in %1 cannot be read.", "513")},
    {IdsUninstallNoOneToAsk, QT_TRANSLATE_NOOP3("SetupStrings",
        "There is no display to ask on and no terminal to ask in. %1 removes it without asking.",
        "514")},
    {IdsWizardNeedsDisplay, QT_TRANSLATE_NOOP3("SetupStrings",
        "There is no display for the installer's window. %1 installs without it.", "515")},
    {IdsArchiveCannotRead, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot read %1: %2", "540")},
    {IdsArchiveNotReadable, QT_TRANSLATE_NOOP3("SetupStrings", "%1 is not a readable zip archive", "541")},
    {IdsArchiveEmpty, QT_TRANSLATE_NOOP3("SetupStrings", "%1 holds no files", "542")},
    {IdsArchiveLacksEntry, QT_TRANSLATE_NOOP3("SetupStrings", "%1 does not hold the file \"%2\"", "543")},
    {IdsEntryUnsafeName, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 would be written outside its folder", "544")},
    {IdsEntryNotAFile, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 is a folder, a link or a special file, not a plain file", "545")},
    {IdsEntryTwice, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 is there twice, or as a file and as a folder", "546")},
    {IdsEntryOverlaps, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 shares its data with another entry", "547")},
    {IdsEntryStoredUnknown, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 is encrypted or packed in a way the installer cannot unpack", "548")},
    {IdsEntryChecksum, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry %1 of %2 is damaged: its checksum does not match its data", "549")},
    {IdsEntryCannotUnpack, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry %1 of %2 is damaged: its data cannot be unpacked", "550")},
    {IdsEntryWrongSize, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry %1 of %2 is damaged: it unpacks to %3 bytes, not the %4 it declares", "551")},
    {IdsEntryTooLarge, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry %1 of %2 unpacks to %3 bytes from %4: far more than any file of the installer", "552")},
    {IdsNotEnoughRoom, QT_TRANSLATE_NOOP3("SetupStrings",
        "Nothing was installed: there is not enough free space for the installation.", "553")},
    {IdsRoomNeeded, QT_TRANSLATE_NOOP3("SetupStrings",
        "%1 needs %2 MB of free space; its disk has %3 MB.", "554")},
    {IdsCannotWrite, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot write %1: %2", "555")},
    {IdsCannotRecord, QT_TRANSLATE_NOOP3("SetupStrings",
        "Cannot record %1 for the uninstaller in %2: %3", "556")},
    {IdsCannotReplace, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot replace %1: %2", "557")},
    {IdsUninstallRecordsKept, QT_TRANSLATE_NOOP3("SetupStrings",
        "The uninstall did not finish: %1. The uninstall entry and the install logs are kept; run the uninstaller again once this is mended.", "558")},
    {IdsFilesNeeded, QT_TRANSLATE_NOOP3("SetupStrings",
        "%1 needs room for %2 new files and folders; its disk has room for %3.", "559")},
    {IdsStoppedBySignal, QT_TRANSLATE_NOOP3("SetupStrings", "The installation was stopped by signal %1", "560")},
    {IdsInstallIncomplete, QT_TRANSLATE_NOOP3("SetupStrings",
        "The installation is incomplete; %1 removes what it wrote.", "561")},
    {IdsCannotCreateFolder, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot create %1: %2", "562")},
    {IdsCannotRemove, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot remove %1: %2", "563")},
    {IdsEntryNameTooLong, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 has a name part longer than 255 bytes, which no file can have", "564")},
    {IdsEntryZip64, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry %1 of %2 uses Zip64 fields, which the installer does not support", "565")},
    {IdsArchiveTooLarge, QT_TRANSLATE_NOOP3("SetupStrings",
        "%1 unpacks to %2 bytes from %3: far more than any archive of the installer", "566")},
    {IdsUnknownArgument, QT_TRANSLATE_NOOP3("SetupStrings", "Unknown argument \"%1\"", "567")},
    {IdsErrorDiskSupportText, QT_TRANSLATE_NOOP3("SetupStrings",
        "There was a problem installing your software: its disk is full or cannot be written. Please free some "
        "space and try again or <a href=\"https://quarrow.example/support/\">contact Quarrow for technical "
        "support.</a>", "568")},
    {IdsBillOfMaterials, QT_TRANSLATE_NOOP3("SetupStrings", "Bill of Materials", "570")},
    {IdsCannotReadStore, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot read %1: %2", "575")},
    {IdsInstallDidNotFinish, QT_TRANSLATE_NOOP3("SetupStrings", "The installation did not finish", "576")},
    {IdsOptionNeedsValue, QT_TRANSLATE_NOOP3("SetupStrings", "The option %1 needs a value", "577")},
    {IdsCannotChangeFolder, QT_TRANSLATE_NOOP3("SetupStrings",
        "%1 cannot be changed: %2. Nothing was removed.", "578")},
    {IdsEntryNulInName, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 has a NUL character in its name, which no file can have", "579")},
    {IdsSystemPermissionDenied, QT_TRANSLATE_NOOP3("SetupStrings", "Permission denied", "580")},
    {IdsSystemOperationNotPermitted, QT_TRANSLATE_NOOP3("SetupStrings", "Operation not permitted", "581")},
    {IdsSystemNoSuchFile, QT_TRANSLATE_NOOP3("SetupStrings", "No such file or directory", "582")},
    {IdsSystemNotADirectory, QT_TRANSLATE_NOOP3("SetupStrings", "Not a directory", "583")},
    {IdsSystemIsADirectory, QT_TRANSLATE_NOOP3("SetupStrings", "Is a directory", "584")},
    {IdsSystemFileExists, QT_TRANSLATE_NOOP3("SetupStrings", "File exists", "585")},
    {IdsSystemNoSpace, QT_TRANSLATE_NOOP3("SetupStrings", "No space left on device", "586")},
    {IdsSystemQuotaExceeded, QT_TRANSLATE_NOOP3("SetupStrings", "Disk quota exceeded", "587")},
    {IdsSystemReadOnlyFileSystem, QT_TRANSLATE_NOOP3("SetupStrings", "Read-only file system", "588")},
    {IdsSystemTooManyOpenFiles, QT_TRANSLATE_NOOP3("SetupStrings", "Too many open files", "589")},
    {IdsSystemNameTooLong, QT_TRANSLATE_NOOP3("SetupStrings", "File name too long", "590")},
    {IdsSystemLinkLoop, QT_TRANSLATE_NOOP3("SetupStrings", "Too many levels of symbolic links", "591")},
    {IdsSystemInputOutput, QT_TRANSLATE_NOOP3("SetupStrings", "Input/output error", "592")},
    {IdsSystemNoMemory, QT_TRANSLATE_NOOP3("SetupStrings", "Cannot allocate memory", "593")},
    {IdsSystemFileTooLarge, QT_TRANSLATE_NOOP3("SetupStrings", "File too large", "594")},
    {IdsSystemNotEmpty, QT_TRANSLATE_NOOP3("SetupStrings", "Directory not empty", "595")},
    {IdsSystemBusy, QT_TRANSLATE_NOOP3("SetupStrings", "Device or resource busy", "596")},
    {IdsSystemTextFileBusy, QT_TRANSLATE_NOOP3("SetupStrings", "Text file busy", "597")},
    {IdsSystemCrossDevice, QT_TRANSLATE_NOOP3("SetupStrings", "Invalid cross-device link", "598")},
    {IdsSystemInvalidArgument, QT_TRANSLATE_NOOP3("SetupStrings", "Invalid argument", "599")},
    {IdsSystemTryAgain, QT_TRANSLATE_NOOP3("SetupStrings", "Resource temporarily unavailable", "600")},
    {IdsSystemInterrupted, QT_TRANSLATE_NOOP3("SetupStrings", "Interrupted system call", "601")},
    {IdsSystemSystemTooManyFiles, QT_TRANSLATE_NOOP3("SetupStrings", "Too many open files in system", "602")},
    {IdsSystemTooManyLinks, QT_TRANSLATE_NOOP3("SetupStrings", "Too many links", "603")},
    {IdsSystemBadDescriptor, QT_TRANSLATE_NOOP3("SetupStrings", "Bad file descriptor", "604")},
    {IdsSystemExecFormat, QT_TRANSLATE_NOOP3("SetupStrings", "Exec format error", "605")},
    {IdsSystemArgumentsTooLong, QT_TRANSLATE_NOOP3("SetupStrings", "Argument list too long", "606")},
    {IdsSystemNoDevice, QT_TRANSLATE_NOOP3("SetupStrings", "No such device", "607")},
    {IdsSystemNoDeviceOrAddress, QT_TRANSLATE_NOOP3("SetupStrings", "No such device or address", "608")},
    {IdsSystemNotSupported, QT_TRANSLATE_NOOP3("SetupStrings", "Operation not supported", "609")},
    {IdsSystemNotImplemented, QT_TRANSLATE_NOOP3("SetupStrings", "Function not implemented", "610")},
    {IdsSystemBrokenPipe, QT_TRANSLATE_NOOP3("SetupStrings", "Broken pipe", "611")},
    {IdsSystemTimedOut, QT_TRANSLATE_NOOP3("SetupStrings", "Connection timed out", "612")},
    {IdsSystemConnectionRefused, QT_TRANSLATE_NOOP3("SetupStrings", "Connection refused", "613")},
    {IdsSystemStaleHandle, QT_TRANSLATE_NOOP3("SetupStrings", "Stale file handle", "614")},
    {IdsSystemNeedsCleaning, QT_TRANSLATE_NOOP3("SetupStrings", "Structure needs cleaning", "615")},
    {IdsSystemOverflow, QT_TRANSLATE_NOOP3("SetupStrings", "Value too large for defined data type", "616")},
    {IdsSystemNoLocks, QT_TRANSLATE_NOOP3("SetupStrings", "No locks available", "617")},
    {IdsSystemNoMedium, QT_TRANSLATE_NOOP3("SetupStrings", "No medium found", "618")},
    {IdsSystemNoProcess, QT_TRANSLATE_NOOP3("SetupStrings", "No such process", "619")},
    {IdsSystemNoChild, QT_TRANSLATE_NOOP3("SetupStrings", "No child processes", "620")},
    {IdsSystemBadCharacter, QT_TRANSLATE_NOOP3("SetupStrings", "Invalid or incomplete multibyte or wide character", "621")},
    {IdsSystemCanceled, QT_TRANSLATE_NOOP3("SetupStrings", "Operation canceled", "622")},
    {IdsArchiveZip64, QT_TRANSLATE_NOOP3("SetupStrings",
        "%1 has a Zip64 directory, which the installer does not support: only classic zip archives are installed", "623")},
    {IdsEntryPathTooLong, QT_TRANSLATE_NOOP3("SetupStrings",
        "The archive entry \"%1\" of %2 would be written as %3, a path longer than the %4 bytes the system allows", "624")},
    {IdsUninstallSeveralKept, QT_TRANSLATE_NOOP3("SetupStrings",
        "The uninstall did not finish:\n%1\nThe uninstall entry and the install logs are kept; run the uninstaller again once these are mended.", "630")},
    {IdsAndMoreFailures, QT_TRANSLATE_NOOP3("SetupStrings", "and %1 more", "631")},
    {IdsUninstallPartlyText, QT_TRANSLATE_NOOP3("SetupStrings",
        "<p align=\"center\" style=\"margin:0\"><b>Your software is only partly removed.</b></p>"
        "<p align=\"center\" style=\"margin:0\">Mend what the uninstall named, then press Alt+U again to finish.</p>",
        "632")},
    // A desktop tool's failure: the tool, its folder and the reason (641,
    // 642 or the tool's own words).
    {IdsToolFailed, QT_TRANSLATE_NOOP3("SetupStrings", "%1 %2 failed: %3", "640")},
    {IdsToolStopped, QT_TRANSLATE_NOOP3("SetupStrings", "stopped", "641")},
    {IdsToolExitStatus, QT_TRANSLATE_NOOP3("SetupStrings", "exit status %1", "642")},
    {IdsUninstallRunWithSudo, QT_TRANSLATE_NOOP3("SetupStrings", "cannot change %1; run it again with sudo", "643")},
};
// clang-format on

struct Tables
{
    // Japanese() queries this translator directly. It is not installed in the application here, so
    // tr() and QCoreApplication::translate do not reach the setup's texts through it.
    QTranslator japanese;
    // Filled only by InstallQtTranslation. installTranslator keeps a pointer and takes no
    // ownership, so this object has to live as long as the application uses it.
    QTranslator qtJapanese;
    // Set once, while tables() builds the object, and not changed after that. While it is false,
    // Japanese() returns "" for every number.
    bool japaneseLoaded = false;
    // Holds the language asked for, not whether it can be served: it can be true while
    // japaneseLoaded is false, and LoadResString then uses the English texts.
    bool japaneseSelected = false;
};

// Gives out the one shared object and builds it on the first call, so whichever function gets here
// first also registers the resources.
Tables& tables()
{
    // The initialiser of a local static runs once, even when two threads arrive together. The
    // object is made with new and not deleted, so the translators are still there at exit for an
    // application that points to one of them.
    static Tables* instance = [] {
        // This has to come before the load: a path that begins with ":/" exists only once its
        // resources are registered. In the other order the load could fail, and since it is not
        // tried again, the whole run would stay in English.
        initSetupResources();
        auto* t = new Tables;
        // A catalogue that cannot be loaded is not treated as an error. The result is only kept in
        // the flag, and the setup goes on with its English texts.
        t->japaneseLoaded = t->japanese.load(QStringLiteral(":/setup/strings/setup_ja.qm"));
        return t;
    }();
    return *instance;
}

// A binary search, so kEnglish must stay sorted by id, with each id there once; an entry out of
// order could be missed although it is in the table. The pointer leads into that constant list: it
// stays valid as long as the list does and is not the caller's to delete.
const SetupStrings::Entry* find(int id)
{
    // Finds the first entry whose id is not below the one asked for. For 202 that is the entry
    // itself. For 200 the search passes 199 and stops at 202 as well. For 700 it gives end(), as
    // the last id is 643.
    auto it = std::lower_bound(kEnglish.begin(), kEnglish.end(), id,
                               [](const SetupStrings::Entry& e, int value) { return e.id < value; });
    // The end test comes first because end() must not be dereferenced. The id test then turns away
    // a gap: 200 stopped at 202, so the answer is null and not the neighbour's text.
    return it != kEnglish.end() && it->id == id ? &*it : nullptr;
}

} // namespace

namespace SetupStrings {

// Returns the table itself and not a copy, so a caller can walk all the numbers and ask Japanese()
// for each. The list is filled during static initialisation; a static initialiser in another
// source file cannot count on it yet.
const QList<Entry>& EnglishTable()
{
    return kEnglish;
}

// Reads only the constant table. It neither looks at the language picked nor registers the
// resources, so it gives the same text in either language. A number that is not in the table gives
// a null string, for which isEmpty() is true.
QString English(int id)
{
    const Entry* e = find(id);
    // The bytes are taken as UTF-8, so a text may go beyond ASCII. Placeholders such as %1, %s or
    // %PRODUCT% come back as they stand, for the caller to fill in.
    return e ? QString::fromUtf8(e->text.english) : QString();
}

// Does not ask which language is selected; that is left to LoadResString. An empty result has
// three possible causes: a number that is not in kEnglish, a catalogue that did not load, or an
// entry without a translation.
QString Japanese(int id)
{
    const Entry* e = find(id);
    // The null test stands first, so an unknown number does not build tables(), and e can be read
    // without a further test below.
    if (!e || !tables().japaneseLoaded)
        return QString();
    // Context, English words and number together are the key, and they must equal what lupdate
    // collected. Changing the English words of an entry therefore loses its translation until the
    // catalogue is updated. The number keeps apart entries with the same words, such as 540 and
    // 575, which are both "Cannot read %1: %2".
    return tables().japanese.translate("SetupStrings", e->text.english, e->text.number);
}

// Brings the session's language into one form, so that "ja_JP" and "ja-JP" both become "ja-jp". It
// only reports: nothing is selected until the result is passed to SelectLanguage.
QString UiLanguage()
{
    // The list is in order of preference and only its first entry counts. With French first and
    // Japanese second the result is French, for which SelectLanguage picks English.
    const QStringList languages = QLocale::system().uiLanguages();
    // isEmpty() is asked first because first() must not be called on an empty list. A missing or
    // blank first entry counts as US English.
    if (languages.isEmpty() || languages.first().isEmpty())
        return QStringLiteral("en-us");
    // The QString around first() makes a copy to work on, since replace() changes the string it is
    // called on and the list is const.
    return QString(languages.first()).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

// May be called again to switch, as LoadResString reads the flag at each call; texts fetched
// before keep their language. A later switch to English does not remove a translator that
// InstallQtTranslation has installed.
bool SelectLanguage(const QString& uiLanguage)
{
    const QString language = uiLanguage.toLower();
    // The separator is part of the test: "ja-jp" and "ja_jp" match, while a longer code with the
    // same first letters, such as "jav", does not. Case is already levelled, so "JA-JP" matches
    // too. An empty string matches nothing and selects English.
    tables().japaneseSelected = language == QLatin1String("ja") || language.startsWith(QLatin1String("ja-")) ||
                                language.startsWith(QLatin1String("ja_"));
    return tables().japaneseSelected;
}

// False until SelectLanguage has picked Japanese. A true result does not promise that a given text
// has a translation.
bool JapaneseSelected()
{
    return tables().japaneseSelected;
}

// Needed before a ":/setup/" path is opened when no other call has built tables() yet; English()
// alone does not do so. Further calls change nothing, as the object is built only once.
void RegisterResources()
{
    tables();
}

// Has to follow SelectLanguage, since it acts on the flag as it is at the call and is not repeated
// when the language changes.
void InstallQtTranslation(QCoreApplication& app)
{
    // The flag is tested first, so Qt's catalogue is loaded only for Japanese. If it cannot be
    // loaded, nothing is installed or reported: Qt's own texts stay as they were while the setup's
    // are Japanese.
    if (tables().japaneseSelected && tables().qtJapanese.load(QStringLiteral(":/setup/strings/qtbase_ja.qm")))
        app.installTranslator(&tables().qtJapanese);
}

// Goes back from the words to their number and then has LoadResString say that number in the
// language picked. "No space left on device" is met at 586. The comparison is exact, case
// included, so wording that differs in any way from the table comes back unchanged. The argument
// must not be null, as strcmp reads it.
QString SystemReason(const char* english)
{
    // Walks the numbers 580 to 622, so each system reason has to lie in this range and other texts
    // outside it: 623 is about an archive and is not tried. A reason added beyond 622 is found
    // only once the upper bound is moved.
    for (int id = IdsSystemPermissionDenied; id <= IdsSystemCanceled; ++id) {
        const Entry* e = find(id);
        // A number in the range that has no entry gives null and is passed over, so the range may
        // have gaps.
        if (e && std::strcmp(e->text.english, english) == 0)
            return LoadResString(id);
    }
    return QString::fromUtf8(english);
}

} // namespace SetupStrings

// Chooses the table anew at each call. A number that neither table knows gives "" and no error, so
// a caller that mistypes one shows an empty text.
QString LoadResString(int id)
{
    if (SetupStrings::JapaneseSelected()) {
        const QString text = SetupStrings::Japanese(id);
        // Empty is taken to mean "no translation", so a missing entry costs only that one text. It
        // also means that a translation cannot be left blank on purpose: the English words would
        // appear.
        if (!text.isEmpty())
            return text;
    }
    // Reached both when English is selected and when the Japanese text is missing.
    return SetupStrings::English(id);
}
