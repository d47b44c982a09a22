/*
 * Works out which wizard page follows or precedes the current one, guards the change and keeps the
 * model's host choices in step with it. Next and Previous compute a target from the state and the
 * model, then pass it to ChangeState, which may refuse it and otherwise calls the listeners before
 * and after the move. InstallModelController hears of page changes only once it is registered
 * through AddListener; it also turns an advance request in the model into a step forward.
 */
#include "setup/engine/InstallStateController.h"

#include "setup/engine/SetupContext.h"

int InstallStateController::NextState(int state, const InstallModel& model, bool canWrite)
{
    const bool hosts = !model.GetPresentHosts().isEmpty();
    switch (state) {
    case StateStart: return canWrite ? StateLicense : StateNotAdmin;
    case StateLicense:
        return hosts ? StateChooseHost : model.customInstallEnabled ? StateCustomInstall : StateShortcuts;
    case StateCustomInstall: return StateShortcuts;
    // The result must be in installFailed before Next is called here, since that flag alone picks
    // the closing page.
    case StateInstall: return model.installFailed ? StateError : StateComplete;
    case StateComplete: return StateEnd;
    case StateChooseHost: return model.customInstallRequested() ? StateCustomInstall : StateShortcuts;
    case StateError: return StateEnd;
    case StateNotAdmin: return StateEnd;
    case StateShortcuts: return model.AnyHostRunning() ? StateHostRunning : StateInstall;
    case StateHostRunning: return StateInstall;
    default: return state;
    }
}

int InstallStateController::PreviousState(int state, const InstallModel& model)
{
    const bool hosts = !model.GetPresentHosts().isEmpty();
    switch (state) {
    case StateLicense: return StateEnd;
    case StateCustomInstall: return hosts ? StateChooseHost : StateLicense;
    case StateComplete: return hosts ? StateChooseHost : StateCustomInstall;
    case StateChooseHost: return StateLicense;
    case StateError: return hosts ? StateChooseHost : StateCustomInstall;
    case StateNotAdmin: return StateEnd;
    case StateShortcuts:
        return !hosts ? StateLicense : model.customInstallRequested() ? StateCustomInstall : StateChooseHost;
    case StateHostRunning: return StateChooseHost;
    default: return state;
    }
}

int InstallStateController::Next(InstallModel& model)
{
    return ChangeState(model, NextState(m_state, model, m_canWrite));
}

int InstallStateController::Previous(InstallModel& model)
{
    return ChangeState(model, PreviousState(m_state, model));
}

void InstallStateController::AddListener(IStateChangeNotify* listener)
{
    // The list holds plain pointers and deletes none, so a listener must outlive the page changes;
    // a duplicate would be called twice per change.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

// Returns the state in force afterwards, so a refused change shows as the old state.
int InstallStateController::ChangeState(InstallModel& model, int newState)
{
    bool allowed =
        model.licenseAccepted() || newState == StateLicense || newState == StateEnd || newState == StateNotAdmin;
    if (newState == StateCustomInstall)
        allowed = allowed && (model.customInstallRequested() || model.GetPresentHosts().isEmpty());
    else if (newState == 0)
        allowed = false;
    // Asks again at the moment of leaving: if a host still runs, the state stays 12 and no
    // listener is called.
    if (m_state == StateHostRunning && newState == StateInstall)
        allowed = !model.AnyHostRunning();
    if (!allowed || newState == m_state)
        return m_state;
    const int old = m_state;
    for (int i = 0; i < m_listeners.size(); ++i)
        m_listeners.at(i)->OnStateChanging(old, newState);
    // Set between the two loops: GetState still gives the old page in OnStateChanging and the new
    // one in OnStateChanged.
    m_state = newState;
    for (int i = 0; i < m_listeners.size(); ++i)
        m_listeners.at(i)->OnStateChanged(old, newState);
    return m_state;
}

// Next does not consult this, and ChangeState does not check for an empty host selection, so the
// caller has to ask here first.
bool CanGoNext(const InstallModel& model, const InstallStateController& controller)
{
    switch (controller.GetState()) {
    case StateLicense: return model.licenseAccepted();
    case StateChooseHost: return !model.GetSelectedHosts().isEmpty();
    case StateCustomInstall: {
        const auto hosts = model.GetSelectedHosts();
        if (hosts.isEmpty())
            return false;
        // One selected host without a plug-in folder is enough to block the step.
        for (IQuarrowHost* host : hosts) {
            if (host->GetPath(PluginFolder).isEmpty())
                return false;
        }
        return true;
    }
    case StateInstall: return false;
    case StateHostRunning: return !model.AnyHostRunning();
    default: return true;
    }
}

bool CustomInstallButtonEnabled(const InstallModel& model, const InstallStateController& controller)
{
    return controller.GetState() == StateChooseHost && model.GetSelectedHosts().isEmpty();
}

void InstallModelController::OnAdvanceRequestedChanged()
{
    if (m_model.advanceRequested())
        m_controller.Next(m_model);
}

void InstallModelController::OnStateChanging(int from, int to)
{
    // Going forward stores the chosen folders, one value per bitness, so of two 64-bit hosts the
    // later one's folder remains. Going back drops the selection and the custom request.
    if (from == StateCustomInstall) {
        if (to == StateInstall || to == StateShortcuts || to == StateHostRunning) {
            for (IQuarrowHost* host : m_model.GetSelectedHosts())
                m_registry.write(RegistryRoot::User, SetupContext::installerKey(),
                                 host->Is64Bit() ? QStringLiteral("Plugins64") : QStringLiteral("Plugins32"),
                                 host->GetPath(PluginFolder));
        } else {
            m_model.ClearSelectedHosts();
            m_model.SetCustomInstallRequested(false);
        }
    } else if (from == StateComplete) {
        if (m_model.customInstallRequested())
            m_model.ClearSelectedHosts();
        m_model.SetAdvanceRequested(false);
        m_model.SetCustomInstallRequested(false);
    }
}

void InstallModelController::OnStateChanged(int from, int to)
{
    if (to != StateChooseHost)
        return;
    // Must be tested before the request is reset below, or folders from a custom install would
    // stay selected on the host page.
    if (m_model.customInstallRequested())
        m_model.ClearSelectedHosts();
    // A failure left set would send the next attempt from StateInstall to StateError even if it
    // succeeded.
    m_model.installFailed = false;
    m_model.SetAdvanceRequested(false);
    if (from != StateShortcuts)
        m_model.SetCustomInstallRequested(false);
}
