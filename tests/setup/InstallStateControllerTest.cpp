/*
 * Checks the order of the wizard's pages and the notices sent by the install model, without a
 * window. Next and Previous pick the page from the model's licence, hosts and requests, and a step
 * that is not allowed leaves the state where it is. The tests go through one chain of states, so
 * each call depends on those before it and their order matters.
 */
#include "SetupTestSupport.h"

#include "setup/engine/InstallStateController.h"

#include <gtest/gtest.h>

namespace {

// Listens to the model and the states at once. The tests compare the number of selection notices
// before and after a call, so those sent earlier do not matter.
struct Recorder : IStateChangeNotify, IInstallModelChangedNotify
{
    QList<QPair<int, int>> changes;
    int selections = 0;
    void OnStateChanged(int from, int to) override { changes.append({from, to}); }
    void OnSelectedHostsChanged() override { ++selections; }
};

// Connects the parts as the tests need them. Members are built in the order of their declaration,
// and the controller is made from the model, the states and the registry, so these have to stand
// before it. The addresses of the controller and the recorder are handed out as observers, so a
// Wizard must stay where it was built.
struct Wizard
{
    explicit Wizard(SetupSandbox& sandbox)
        : registry(sandbox.env())
        , model(registry)
        , controller(model, states, registry)
    {
        model.AddObserver(&controller);
        states.AddListener(&controller);
        model.AddObserver(&recorder);
        states.AddListener(&recorder);
    }
    RegistryStore registry;
    InstallModel model;
    InstallStateController states;
    InstallModelController controller;
    Recorder recorder;
};

// No host is seeded, so the host page is left out and the licence leads straight to the shortcuts.
TEST(InstallStateControllerTest, PagesWithoutHosts)
{
    SetupSandbox sandbox;
    Wizard w(sandbox);
    EXPECT_EQ(w.states.Next(w.model), StateLicense);
    EXPECT_EQ(w.states.Next(w.model), StateLicense); // licence not accepted
    w.model.SetLicenseAccepted(true);
    EXPECT_EQ(w.states.Next(w.model), StateShortcuts);
    EXPECT_EQ(w.states.Previous(w.model), StateLicense);
    // The same step from the licence now goes to the custom page, which asks for a host with a
    // folder before it lets the user on.
    w.model.customInstallEnabled = true;
    EXPECT_EQ(w.states.Next(w.model), StateCustomInstall);
    EXPECT_FALSE(CanGoNext(w.model, w.states));
    CustomHost custom(true);
    w.model.SelectHost(&custom);
    EXPECT_FALSE(CanGoNext(w.model, w.states)); // the folder is still empty
    custom.SetPath(PluginFolder, sandbox.root() + QStringLiteral("/custom"));
    EXPECT_TRUE(CanGoNext(w.model, w.states));
    EXPECT_EQ(w.states.Next(w.model), StateShortcuts);
    // Going forwards from the custom page remembers the folder.
    EXPECT_EQ(w.registry.read(RegistryRoot::User, QStringLiteral("Software\\Quarrow\\Installer"),
                              QStringLiteral("Plugins64")),
              sandbox.root() + QStringLiteral("/custom"));
    EXPECT_EQ(w.states.Next(w.model), StateInstall);
    EXPECT_EQ(w.states.Previous(w.model), StateInstall); // no way back during the installation
    // Setting the request is enough to leave the installation page, with no call to Next. The
    // following step to the end clears it again.
    w.model.SetAdvanceRequested(true);
    EXPECT_EQ(w.states.GetState(), StateComplete);
    EXPECT_EQ(w.states.Next(w.model), StateEnd);
    EXPECT_FALSE(w.model.advanceRequested());
}

TEST(InstallStateControllerTest, HostPageAndCustomRequest)
{
    SetupSandbox sandbox;
    sandbox.seedHost(QStringLiteral("60.0"), sandbox.hostPlugins());
    Wizard w(sandbox);
    w.states.Next(w.model);
    w.model.SetLicenseAccepted(true);
    EXPECT_EQ(w.states.Next(w.model), StateChooseHost);
    EXPECT_FALSE(CanGoNext(w.model, w.states));
    EXPECT_TRUE(CustomInstallButtonEnabled(w.model, w.states));
    IQuarrowHost* host = w.model.GetPresentHosts().first();
    const int before = w.recorder.selections;
    w.model.SelectHost(host);
    w.model.SelectHost(host);      // already selected: nobody is told
    w.model.DeselectHost(nullptr); // not selected: nobody is told
    EXPECT_EQ(w.recorder.selections, before + 1);
    w.model.ClearSelectedHosts(); // told even when empty afterwards
    w.model.ClearSelectedHosts();
    // One notice for the first selection and one for each of the two clearings, the second of
    // which had nothing to clear.
    EXPECT_EQ(w.recorder.selections, before + 3);

    // Nothing is selected at this point, so the request alone opens the way to the custom page.
    w.model.SetCustomInstallRequested(true);
    EXPECT_EQ(w.states.Next(w.model), StateCustomInstall);
    EXPECT_EQ(w.states.Previous(w.model), StateChooseHost);
    EXPECT_FALSE(w.model.customInstallRequested()); // going back clears it
    w.model.SelectHost(host);
    EXPECT_EQ(w.states.Next(w.model), StateShortcuts);
    // Set while the shortcuts page is shown, the request puts the custom page back into the way:
    // going back stops there first and then at the host page.
    w.model.SetCustomInstallRequested(true);
    EXPECT_EQ(w.states.Previous(w.model), StateCustomInstall);
    EXPECT_EQ(w.states.Previous(w.model), StateChooseHost);
}

TEST(InstallStateControllerTest, RunningProgramHoldsTheInstallation)
{
    SetupSandbox sandbox;
    Wizard w(sandbox);
    // ServerPath names a program that runs: the test itself.
    w.registry.write(RegistryRoot::Machine, QStringLiteral("Software\\Quarrow\\Lumetra 6"),
                     QStringLiteral("ServerPath"), QStringLiteral("/anywhere/setup_tests"));
    // The folder /anywhere is not where the test lies, so the file name is what the running
    // program is matched by.
    const RunningHosts running = w.model.GetRunningHosts();
    ASSERT_EQ(running.hosts.size(), 1);
    EXPECT_EQ(running.hosts.last()->GetInfo(HostKind), QStringLiteral("Lumetra 6"));
    w.states.Next(w.model);
    w.model.SetLicenseAccepted(true);
    EXPECT_EQ(w.states.Next(w.model), StateShortcuts);
    EXPECT_EQ(w.states.Next(w.model), StateHostRunning);
    EXPECT_FALSE(CanGoNext(w.model, w.states));
    EXPECT_EQ(w.states.Next(w.model), StateHostRunning);
    // The value now names a program that does not run, and the same call goes through: the check
    // is made anew at each attempt.
    w.registry.write(RegistryRoot::Machine, QStringLiteral("Software\\Quarrow\\Lumetra 6"),
                     QStringLiteral("ServerPath"), QStringLiteral("/anywhere/not-running-program"));
    EXPECT_EQ(w.states.Next(w.model), StateInstall);
}

TEST(InstallStateControllerTest, ModelInfoAndOnlineHelpSetting)
{
    SetupSandbox sandbox;
    RegistryStore registry(sandbox.env());
    InstallModel model(registry);
    // The first value set stays: the second call leaves 0 in place.
    model.SetInfo(DesktopShortcut, QStringLiteral("0"));
    model.SetInfo(DesktopShortcut, QStringLiteral("true"));
    EXPECT_EQ(model.GetInfo(DesktopShortcut), QStringLiteral("0"));
    EXPECT_EQ(model.GetInfo(4), QString());
    EXPECT_TRUE(GetShowOnlineHelp(registry));
    // The text no does not count as a switch and the help stays on; the value stored by
    // SetShowOnlineHelp turns it off.
    registry.write(RegistryRoot::User, QStringLiteral("Software\\Quarrow\\Lumetra 6\\installation"),
                   QStringLiteral("show_support_url"), QStringLiteral("no"));
    EXPECT_TRUE(GetShowOnlineHelp(registry));
    SetShowOnlineHelp(registry, false);
    EXPECT_FALSE(GetShowOnlineHelp(registry));
}

} // namespace
