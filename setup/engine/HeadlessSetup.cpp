/*
 * Runs an install or uninstall from the command line and reports problems on stderr.
 * ParseSetupArguments fills a HeadlessOptions, which RunHeadless then carries out. An uninstall
 * goes straight to UninstallSequence; an install gathers detected and custom hosts in an
 * InstallModel, hands them to an InstallJob and listens through a ConsoleSink. The exit code
 * combines what the sink counted, what the job counted and whether a stop signal arrived.
 */
#include "setup/engine/HeadlessSetup.h"

#include "setup/engine/InstallJob.h"
#include "setup/engine/InstallModel.h"
#include "setup/engine/Payload.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"
#include "setup/engine/UninstallSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

QString SetupUsage()
{
    return QStringLiteral(
        "Usage: lumetra-setup [--root DIR] [--payload DIR] [--plugin-folder DIR]... [--plugin-folder32 DIR]...\n"
        "                     [--no-desktop] [--no-start-menu] [--no-detected-hosts] [install | uninstall [PRODUCT]]\n"
        "Without a command the installer wizard opens.\n");
}

// Reads the arguments left to right and stops at the first bad one; whatever was read before it
// stays in *options. Defaults for the product and the payload are filled in only after the loop,
// so a null product or an empty payload means "not given" until then.
bool ParseSetupArguments(const QStringList& arguments, HeadlessOptions* options, QString* error)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option. A missing or empty value fails.
        auto value = [&](QString* out) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                *error = a + QStringLiteral(" needs a folder");
                return false;
            }
            *out = arguments.at(++i);
            return true;
        };
        QString folder;
        if (a == QLatin1String("--root")) {
            if (!value(&options->root))
                return false;
        } else if (a == QLatin1String("--payload")) {
            if (!value(&options->payload))
                return false;
        } else if (a == QLatin1String("--plugin-folder")) {
            if (!value(&folder))
                return false;
            // Made absolute against the current folder now, so a later change of directory cannot
            // alter its meaning: "plugins" given in /home/u becomes /home/u/plugins.
            options->pluginFolders.append(QDir::cleanPath(QDir::current().absoluteFilePath(folder)));
        } else if (a == QLatin1String("--plugin-folder32")) {
            if (!value(&folder))
                return false;
            options->pluginFolders32.append(QDir::cleanPath(QDir::current().absoluteFilePath(folder)));
        } else if (a == QLatin1String("--no-desktop")) {
            options->desktopShortcut = false;
        } else if (a == QLatin1String("--no-start-menu")) {
            options->startMenuShortcut = false;
        } else if (a == QLatin1String("--no-detected-hosts")) {
            options->detectedHosts = false;
        } else if (options->command.isEmpty() && (a == QLatin1String("install") || a == QLatin1String("uninstall"))) {
            // Accepted only while no command is set, so "install uninstall" ends as an unknown
            // argument.
            options->command = a;
        } else if (options->command == QLatin1String("uninstall") && options->product.isNull()) {
            options->product = a;
        } else {
            *error = LoadResString(IdsUnknownArgument).arg(a);
            return false;
        }
    }
    if (options->product.isNull())
        options->product = SetupContext::defaultProduct();
    // applicationDirPath() needs an application object, so a caller that parses before creating
    // one has to fill in payload beforehand.
    if (options->payload.isEmpty())
        options->payload = QCoreApplication::applicationDirPath() + QStringLiteral("/payload");
    return true;
}

namespace {

// Prints the failures of the job it refers to; the job must outlive it. Codes other than
// OperationFailed are ignored, and the text comes from the job's own fields at the time of the
// event.
class ConsoleSink : public IInstallProgressEventSink
{
public:
    explicit ConsoleSink(InstallJob& job)
        : m_job(job)
    {
    }
    void OnInstallEvent(int code) override
    {
        if (code != OperationFailed)
            return;
        ++failures;
        if (m_job.payloadUnreadable) {
            // The sentence, then each archive's or disk's reason on a line of its own.
            for (const QString& line : m_job.errorText.split(QLatin1Char('\n')))
                std::fprintf(stderr, "lumetra-setup: %s\n", qUtf8Printable(line));
            return;
        }
        std::fprintf(stderr, "lumetra-setup: %s: %s\n", qUtf8Printable(m_job.currentItem),
                     qUtf8Printable(m_job.errorText));
    }
    int failures = 0;

private:
    InstallJob& m_job;
};

} // namespace

// Returns 0 on success, 2 for a failed uninstall, 1 for a failed install and 128 plus the signal
// number for an interrupted one, except that an unreadable payload gives 1 whatever the signal.
int RunHeadless(const HeadlessOptions& options)
{
    SetupEnvironment env = SetupEnvironment::fromSystem(options.root);
    env.setPayloadFolder(options.payload);
    RegistryStore registry(env);
    if (options.command == QLatin1String("uninstall")) {
        QString reason;
        if (UninstallSequence::UninstallProduct(env, registry, options.product, &reason) != 0) {
            std::fprintf(stderr, "lumetra-setup: %s\n", qUtf8Printable(reason));
            return 2;
        }
        return 0;
    }
    PayloadSource payload(options.payload);
    QByteArray probe;
    // Read once, before the hosts are walked, because the answer decides for each detected 32-bit
    // host whether it can be installed for.
    const bool has32BitBuild = payload.read(PayloadNames::plugins32(), &probe);
    InstallModel model(registry);
    model.SetInfo(DesktopShortcut, options.desktopShortcut ? QStringLiteral("1") : QStringLiteral("0"));
    model.SetInfo(StartMenuShortcut, options.startMenuShortcut ? QStringLiteral("1") : QStringLiteral("0"));
    if (options.detectedHosts) {
        for (IQuarrowHost* host : model.GetPresentHosts()) {
            // As the wizard does: a detected host the payload has no build for
            // is left out, with the reason; a folder asked for is not.
            if (!host->Is64Bit() && !has32BitBuild) {
                std::fprintf(stderr, "lumetra-setup: %s: %s\n", qUtf8Printable(host->GetPath(PluginFolder)),
                             qUtf8Printable(LoadResString(IdsNo32BitBuildReason)));
                continue;
            }
            model.SelectHost(host);
        }
    }
    // Owns the custom hosts while the model refers to them by raw pointer. The unique_ptr keeps
    // each host at its address when the vector grows, and the vector has to live until the job has
    // run.
    std::vector<std::unique_ptr<CustomHost>> custom;
    auto addCustom = [&](const QString& folder, bool is64) {
        custom.push_back(std::make_unique<CustomHost>(is64));
        custom.back()->SetPath(PluginFolder, folder);
        model.SelectHost(custom.back().get());
    };
    for (const QString& folder : options.pluginFolders)
        addCustom(folder, true);
    for (const QString& folder : options.pluginFolders32)
        addCustom(folder, false);

    InstallJob job(env, registry, payload);
    job.Init(&model);
    // The selection is complete only here, after the detected and the custom hosts were added; the
    // steps are counted after it is handed over.
    job.hosts = model.GetSelectedHosts();
    job.ComputeTotalSteps();
    ConsoleSink sink(job);
    job.stopAtFirstFailure = true;
    // Set up before Run, so that a signal during the install can be read back afterwards through
    // StopSignal().
    SystemUtilities::StopOnSignals();
    job.Run(&sink);
    if (job.payloadUnreadable)
        return 1; // told by the failure itself: nothing was installed
    const int signal = SystemUtilities::StopSignal();
    if (signal != 0)
        std::fprintf(stderr, "lumetra-setup: %s\n", qUtf8Printable(LoadResString(IdsStoppedBySignal).arg(signal)));
    // Any failure, told or not, is a failed install.
    if (job.finished && signal == 0 && sink.failures == 0 && job.failures == 0)
        return 0;
    // An existing uninstall entry means there is something to remove, so the user gets the exact
    // command for it; --root is added only when the root is not "/".
    const QString entry = UninstallSequence::UninstallEntryFile(env, SetupContext().product);
    if (QFileInfo::exists(entry)) {
        QString command = ShellQuoted(env.programFolder() + QLatin1Char('/') + PayloadNames::uninstallerFile()) +
                          QStringLiteral(" --yes");
        if (QDir::cleanPath(env.root()) != QLatin1String("/"))
            command += QStringLiteral(" --root ") + ShellQuoted(env.root());
        std::fprintf(stderr, "lumetra-setup: %s\n", qUtf8Printable(LoadResString(IdsInstallIncomplete).arg(command)));
    } else if (!job.finished) {
        std::fprintf(stderr, "lumetra-setup: %s\n", qUtf8Printable(LoadResString(IdsInstallDidNotFinish)));
    }
    // The shell convention for a death by signal: SIGINT, number 2, gives 130.
    return signal != 0 ? 128 + signal : 1;
}

// A word as a POSIX shell reads it back.
QString ShellQuoted(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // A single quote cannot appear inside single quotes, so each one closes the quotes, adds an
    // escaped quote and reopens them: it's becomes 'it'\''s'. An empty word does not match the
    // pattern above and comes out as ''.
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
