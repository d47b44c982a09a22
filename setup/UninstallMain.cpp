#include "setup/boxes/CentredMessageBox.h"
#include "setup/engine/HeadlessSetup.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/Hosts.h"
#include "setup/engine/SystemUtilities.h"
#include "setup/engine/UninstallSequence.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// How the uninstaller talks to its user.
enum class Asking { Nobody, Window, Terminal, Impossible };

Asking AskingFor(bool yes, const QStringList& arguments)
{
    if (yes)
        return Asking::Nobody;
    // A display that does not answer (a stale DISPLAY, offscreen) is none:
    // the terminal is asked instead.
    if (SystemUtilities::HasDisplay(arguments))
        return Asking::Window;
    return ::isatty(STDIN_FILENO) ? Asking::Terminal : Asking::Impossible;
}

// The command that removes without asking what this run was asked to
// remove: the root and the product of the run, as the registered command
// carries them.
QString commandWithoutAsking(const QString& root, const QString& product)
{
    QString command = ShellQuoted(QCoreApplication::applicationFilePath()) + QStringLiteral(" --yes");
    if (QDir::cleanPath(root) != QLatin1String("/"))
        command += QStringLiteral(" --root ") + ShellQuoted(root);
    if (product != SetupContext::defaultProduct())
        command += QLatin1Char(' ') + ShellQuoted(product);
    return command;
}

// y or yes in either case, or the Japanese yes; anything else keeps the product.
bool AskOnTerminal(const QString& question)
{
    std::fprintf(stdout, "%s [y/N] ", qUtf8Printable(question));
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    const QString answer = QString::fromLocal8Bit(line.c_str()).trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QStringLiteral("はい");
}

// Shows text in a box of its own (the uninstaller has no window); the
// answer.
int Tell(QMessageBox::Icon icon, const QString& caption, const QString& text,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    return CentredMessageBox(icon, caption, text, buttons, nullptr).exec();
}

} // namespace

// lumetra-uninstall [--root DIR] [--yes] [PRODUCT]: removes what the install
// of PRODUCT (default "Lumetra 6") recorded. Installed next to the logs it reads.
int main(int argc, char** argv)
{
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    // The toolkit's own options are not a product, with or without a window.
    const QStringList args = SystemUtilities::WithoutToolkitOptions(given);
    const Asking asking = AskingFor(args.mid(1).contains(QStringLiteral("--yes")), given);
    std::unique_ptr<QCoreApplication> app;
    if (asking == Asking::Window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const bool windows = asking == Asking::Window;

    // Chosen first: what is said about the arguments is said in it too.
    SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
    QString root;
    QString product;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--root")) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "lumetra-uninstall: %s\nUsage: lumetra-uninstall [--root DIR] [--yes] [PRODUCT]\n",
                             qUtf8Printable(LoadResString(IdsOptionNeedsValue).arg(args[i])));
                return 2;
            }
            root = args[++i];
        } else if (args[i] == QLatin1String("--yes")) {
            continue;
        } else if (args[i].startsWith(QLatin1Char('-')) || !product.isNull()) {
            // An option it does not know is no product name.
            std::fprintf(stderr, "lumetra-uninstall: %s\nUsage: lumetra-uninstall [--root DIR] [--yes] [PRODUCT]\n",
                         qUtf8Printable(LoadResString(IdsUnknownArgument).arg(args[i])));
            return 2;
        } else {
            product = args[i];
        }
    }
    if (product.isNull())
        product = SetupContext::defaultProduct();
    if (root.isEmpty()) {
        // Installed as <root>/opt/Quarrow/<product>/lumetra-uninstall.
        QDir dir(QCoreApplication::applicationDirPath());
        root = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../../..")));
    }
    if (windows) {
        SetupStrings::InstallQtTranslation(*app);
        QIcon icon;
        for (int size : {16, 32, 48, 128})
            icon.addFile(QStringLiteral(":/setup/ICON/301_%1").arg(size), QSize(size, size));
        QApplication::setWindowIcon(icon);
    }
    const QString caption = LoadResString(IdsUninstallCaption);
    SetupEnvironment env = SetupEnvironment::fromSystem(root);
    RegistryStore registry(env);
    QString reason;
    if (!UninstallSequence::IsAcceptableProductName(env, product, &reason)) {
        std::fprintf(stderr, "lumetra-uninstall: %s\n", qUtf8Printable(reason));
        if (windows)
            Tell(QMessageBox::Critical, caption, reason);
        return 2;
    }
    const int why = ::access(QFile::encodeName(env.programFolder()).constData(), W_OK) == 0 ? 0 : errno;
    if (why != 0 && QFileInfo::exists(env.programFolder())) {
        if (::geteuid() == 0) {
            // Root may change any folder but one made immutable or on a
            // read-only disk: being root is not what is missing.
            const QString text =
                LoadResString(IdsCannotChangeFolder).arg(env.programFolder(), SystemUtilities::SystemErrorText(why));
            std::fprintf(stderr, "lumetra-uninstall: %s\n", qUtf8Printable(text));
            if (windows)
                Tell(QMessageBox::Critical, caption, text);
            return 1;
        }
        // Without root the removal cannot change the program folder.
        std::fprintf(stderr, "lumetra-uninstall: %s (%s)\n", qUtf8Printable(LoadResString(IdsUninstallNotAdmin)),
                     qUtf8Printable(LoadResString(IdsUninstallRunWithSudo).arg(env.programFolder())));
        if (windows)
            Tell(QMessageBox::Critical, caption, LoadResString(IdsUninstallNotAdmin));
        return 13;
    }
    const QString question = ReplaceAll(LoadResString(IdsUninstallQuestion), QStringLiteral("%PRODUCT%"), product);
    switch (asking) {
    case Asking::Window:
        if (Tell(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return 0;
        break;
    case Asking::Terminal:
        if (!AskOnTerminal(question))
            return 0;
        break;
    case Asking::Impossible:
        // Nobody to ask and no window to ask in: removing unasked would
        // surprise a script, so say how to.
        std::fprintf(stderr, "lumetra-uninstall: %s\n",
                     qUtf8Printable(LoadResString(IdsUninstallNoOneToAsk).arg(commandWithoutAsking(root, product))));
        return 2;
    case Asking::Nobody: break;
    }
    QString failure;
    if (UninstallSequence::UninstallProduct(env, registry, product, &failure) != 0) {
        std::fprintf(stderr, "lumetra-uninstall: %s\n", qUtf8Printable(failure));
        if (windows)
            Tell(QMessageBox::Critical, caption, failure);
        return 1;
    }
    if (windows)
        Tell(QMessageBox::Information, caption, LoadResString(IdsUninstallComplete));
    else if (asking == Asking::Terminal)
        std::fprintf(stdout, "%s\n", qUtf8Printable(LoadResString(IdsUninstallComplete).trimmed()));
    return 0;
}
