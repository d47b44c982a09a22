#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/Hosts.h"
#include "setup/engine/UninstallSequence.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>

// lumetra-uninstall [--root DIR] [--yes] [PRODUCT]: removes what the install
// of PRODUCT (default "Lumetra 6") recorded. Installed next to the logs it reads.
int main(int argc, char** argv)
{
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
        quiet = quiet || QByteArray(argv[i]) == "--yes";
    std::unique_ptr<QCoreApplication> app;
    if (quiet)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);

    QString root;
    QString product;
    const QStringList args = app->arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--root") && i + 1 < args.size())
            root = args[++i];
        else if (args[i] != QLatin1String("--yes") && product.isNull())
            product = args[i];
    }
    if (product.isNull())
        product = SetupContext::defaultProduct();
    if (root.isEmpty()) {
        // Installed as <root>/opt/Quarrow/<product>/lumetra-uninstall.
        QDir dir(QCoreApplication::applicationDirPath());
        root = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../../..")));
    }
    SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
    if (!quiet) {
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
        if (!quiet)
            QMessageBox::critical(nullptr, caption, reason);
        return 2;
    }
    if (::access(QFile::encodeName(env.programFolder()).constData(), W_OK) != 0 &&
        QFileInfo::exists(env.programFolder())) {
        // Without root the removal cannot change the program folder.
        std::fprintf(stderr, "lumetra-uninstall: %s (cannot change %s; run it again with sudo)\n",
                     qUtf8Printable(LoadResString(IdsUninstallNotAdmin)), qUtf8Printable(env.programFolder()));
        if (!quiet) {
            QMessageBox box(QMessageBox::Critical, caption, LoadResString(IdsUninstallNotAdmin), QMessageBox::Ok);
            box.exec();
        }
        return 13;
    }
    if (!quiet) {
        const QString question = ReplaceAll(LoadResString(IdsUninstallQuestion), QStringLiteral("%PRODUCT%"), product);
        QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return 0;
    }
    UninstallSequence::UninstallProduct(env, registry, product);
    if (!quiet)
        QMessageBox::information(nullptr, caption, LoadResString(IdsUninstallComplete));
    return 0;
}
