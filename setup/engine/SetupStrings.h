#pragma once

#include <QList>
#include <QCoreApplication>
#include <QString>

// The setup programs' string table: every text they show, under its number.
// English is the table itself; the Japanese table holds the same numbers
// (a Qt catalogue of context "SetupStrings" with the number as the
// disambiguation), and the interface language picks one.
enum SetupStringId {
    IdsBack = 199,
    IdsNext = 202,
    IdsAgree = 206,
    IdsQuit = 207,
    IdsHostSelection = 210,
    IdsChoosePluginPath = 215,
    IdsInstall32 = 216,
    IdsInstall64 = 217,
    IdsBrowse = 219,
    IdsCustomInstallButton = 220,
    IdsInstallation = 231,
    IdsFileOperationError = 234,
    IdsLicenseAgreement = 238,
    IdsCustomInstallation = 240,
    IdsError = 241,
    IdsCopyingFiles = 243,
    IdsInstallingFile = 249,
    IdsInstallingRuntime = 252,
    IdsRuntime32 = 253,
    IdsRuntime64 = 254,
    IdsConfirmUninstall = 256,
    IdsUninstallCompleted = 257,
    IdsContinueInstallation = 259,
    IdsErrorSupportText = 260,
    IdsNotAdminSupportText = 261,
    IdsNotAnAdministrator = 262,
    IdsChooseShortcuts = 265,
    IdsStartMenuShortcut = 267,
    IdsQuickLaunchShortcut = 268,
    IdsDesktopShortcut = 269,
    IdsInstallComplete = 273,
    IdsFinish = 274,
    IdsOnlineHelpAddress = 275,
    IdsShowOnlineHelp = 276,
    // The uninstaller's texts.
    IdsUninstallNotAdmin = 302,
    IdsUninstallQuestion = 303,
    IdsUninstallComplete = 304,
    IdsUninstallCaption = 305,
    // Texts the Windows installer keeps as rich-text resources, and the
    // texts of this platform's own steps.
    IdsLicenseText = 500,
    IdsHostRunningText = 501,
    IdsReadyToProceedText = 502,
    IdsCompletionText = 503,
    IdsNo32BitBuildReason = 504,
    IdsRuntimePackagesMissing = 505,
    IdsRuntimePackagesInstalling = 506,
    IdsRuntimePackagesFailed = 507,
    IdsNo32BitBuildSkipped = 508,
    IdsNoProductName = 510,
    IdsNotAProductName = 511,
    IdsProductNotInstalled = 512,
    IdsPayloadUnreadable = 513,
    IdsUninstallNoOneToAsk = 514,
    IdsWizardNeedsDisplay = 515,
    // What is wrong with an archive of the payload or one of its entries,
    // and the writes of the install.
    IdsArchiveCannotRead = 540,
    IdsArchiveNotReadable = 541,
    IdsArchiveEmpty = 542,
    IdsArchiveLacksEntry = 543,
    IdsEntryUnsafeName = 544,
    IdsEntryNotAFile = 545,
    IdsEntryTwice = 546,
    IdsEntryOverlaps = 547,
    IdsEntryStoredUnknown = 548,
    IdsEntryChecksum = 549,
    IdsEntryCannotUnpack = 550,
    IdsEntryWrongSize = 551,
    IdsEntryTooLarge = 552,
    IdsNotEnoughRoom = 553,
    IdsRoomNeeded = 554,
    IdsCannotWrite = 555,
    IdsCannotRecord = 556,
    IdsCannotReplace = 557,
    IdsUninstallRecordsKept = 558,
    IdsFilesNeeded = 559,
    IdsStoppedBySignal = 560,
    IdsInstallIncomplete = 561,
    IdsCannotCreateFolder = 562,
    IdsCannotRemove = 563,
    IdsEntryNameTooLong = 564,
    IdsEntryZip64 = 565,
    IdsArchiveTooLarge = 566,
    IdsUnknownArgument = 567,
    IdsErrorDiskSupportText = 568,
    IdsBillOfMaterials = 570,
    IdsCannotReadStore = 575,
    IdsInstallDidNotFinish = 576,
    IdsOptionNeedsValue = 577,
    IdsCannotChangeFolder = 578,
    IdsEntryNulInName = 579,
    // The system's reasons that the setup says in its language, as the
    // program does (describeSystemError).
    IdsSystemPermissionDenied = 580,
    IdsSystemOperationNotPermitted = 581,
    IdsSystemNoSuchFile = 582,
    IdsSystemNotADirectory = 583,
    IdsSystemIsADirectory = 584,
    IdsSystemFileExists = 585,
    IdsSystemNoSpace = 586,
    IdsSystemQuotaExceeded = 587,
    IdsSystemReadOnlyFileSystem = 588,
    IdsSystemTooManyOpenFiles = 589,
    IdsSystemNameTooLong = 590,
    IdsSystemLinkLoop = 591,
    IdsSystemInputOutput = 592,
    IdsSystemNoMemory = 593,
    IdsSystemFileTooLarge = 594,
    IdsSystemNotEmpty = 595,
    IdsSystemBusy = 596,
    IdsSystemTextFileBusy = 597,
    IdsSystemCrossDevice = 598,
    IdsSystemInvalidArgument = 599,
    IdsSystemTryAgain = 600,
    IdsSystemInterrupted = 601,
    IdsSystemSystemTooManyFiles = 602,
    IdsSystemTooManyLinks = 603,
    IdsSystemBadDescriptor = 604,
    IdsSystemExecFormat = 605,
    IdsSystemArgumentsTooLong = 606,
    IdsSystemNoDevice = 607,
    IdsSystemNoDeviceOrAddress = 608,
    IdsSystemNotSupported = 609,
    IdsSystemNotImplemented = 610,
    IdsSystemBrokenPipe = 611,
    IdsSystemTimedOut = 612,
    IdsSystemConnectionRefused = 613,
    IdsSystemStaleHandle = 614,
    IdsSystemNeedsCleaning = 615,
    IdsSystemOverflow = 616,
    IdsSystemNoLocks = 617,
    IdsSystemNoMedium = 618,
    IdsSystemNoProcess = 619,
    IdsSystemNoChild = 620,
    IdsSystemBadCharacter = 621,
    IdsSystemCanceled = 622,
    IdsArchiveZip64 = 623,
    IdsEntryPathTooLong = 624,
    // An uninstall that could not remove everything.
    IdsUninstallSeveralKept = 630,
    IdsAndMoreFailures = 631,
    IdsUninstallPartlyText = 632,
    IdsToolFailed = 640,
    IdsToolStopped = 641,
    IdsToolExitStatus = 642,
    IdsUninstallRunWithSudo = 643,
};

namespace SetupStrings {

struct Entry
{
    int id;
    // The text and its number as the catalogue keys it.
    struct
    {
        const char* english;
        const char* number;
    } text;
};

// Every entry of the English table, in number order.
const QList<Entry>& EnglishTable();
QString English(int id);
// The entry of the Japanese table; "" when it has none.
QString Japanese(int id);

// The user-interface language of the session ("ja-jp", "en-us"...), from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
QString UiLanguage();
// Picks the table for a language: Japanese for "ja" and its regions,
// English for every other. Returns whether the Japanese table is in use.
bool SelectLanguage(const QString& uiLanguage);
bool JapaneseSelected();
// Registers the setup's compiled-in resources (the catalogues and the
// pictures); the string loader does so on first use.
void RegisterResources();
// Installs Qt's own Japanese texts (the buttons of message boxes and the
// folder dialog) when the Japanese table is in use.
void InstallQtTranslation(QCoreApplication& app);

// A system reason's English words (describeSystemError's) in the table the
// language picked; the English itself when the table lacks them.
QString SystemReason(const char* english);

} // namespace SetupStrings

// The text of the table the language picked; "" for a number it lacks.
QString LoadResString(int id);
