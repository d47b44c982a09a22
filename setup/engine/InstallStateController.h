#pragma once

#include "setup/engine/InstallModel.h"

#include <QList>

enum PageState {
    StateStart = 0,
    StateLicense = 2,
    StateCustomInstall = 4,
    StateInstall = 5,
    StateComplete = 6,
    StateChooseHost = 7,
    StateEnd = 8,
    StateError = 9,
    StateNotAdmin = 10,
    StateShortcuts = 11,
    StateHostRunning = 12,
};

class IStateChangeNotify
{
public:
    virtual ~IStateChangeNotify() = default;
    virtual void OnStateChanging(int /*from*/, int /*to*/) { }
    virtual void OnStateChanged(int /*from*/, int /*to*/) { }
};

// The wizard's page sequence and the rules that allow a page change.
class InstallStateController
{
public:
    // The installer needs raised rights to write the machine folders; an
    // install into a root of one's own does not.
    explicit InstallStateController(bool canWriteMachineFolders = true)
        : m_canWrite(canWriteMachineFolders)
    {
    }

    int Next(InstallModel& model);
    int Previous(InstallModel& model);
    int GetState() const { return m_state; }
    void AddListener(IStateChangeNotify* listener);

    static int NextState(int state, const InstallModel& model, bool canWrite);
    static int PreviousState(int state, const InstallModel& model);

private:
    int ChangeState(InstallModel& model, int newState);

    QList<IStateChangeNotify*> m_listeners;
    int m_state = StateStart;
    bool m_canWrite;
};

bool CanGoNext(const InstallModel& model, const InstallStateController& controller);
bool CustomInstallButtonEnabled(const InstallModel& model, const InstallStateController& controller);

// Couples the model with the page sequence.
class InstallModelController : public IInstallModelChangedNotify, public IStateChangeNotify
{
public:
    InstallModelController(InstallModel& model, InstallStateController& controller, RegistryStore& registry)
        : m_model(model)
        , m_controller(controller)
        , m_registry(registry)
    {
    }

    void OnAdvanceRequestedChanged() override;
    void OnStateChanging(int from, int to) override;
    void OnStateChanged(int from, int to) override;

private:
    InstallModel& m_model;
    InstallStateController& m_controller;
    RegistryStore& m_registry;
};
